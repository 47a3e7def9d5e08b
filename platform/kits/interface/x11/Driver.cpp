// The X11 driver's table, all libbe asks of this module.
#include "interface/DisplayDriver.h"

#include "interface/x11/Fonts.h"
#include "interface/x11/X11Connection.h"

extern "C" const be::interface::DisplayDriver* be_display_driver()
{
	using namespace be::interface;
	static const DisplayDriver driver = {
		x11::OpenConnection,
		x11::QueryScreen,
		x11::RingBell,
		x11::MeasureString,
		x11::MeasureFont,
		x11::WarmFont,
	};
	return &driver;
}
