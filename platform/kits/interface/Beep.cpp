/*
 * Rings the display's bell and returns the status it reports.
 */
#include <InterfaceDefs.h>

#include "interface/DisplayBackend.h"

status_t beep()
{
	return be::interface::RingBell();
}
