/*
 * Wraps a command code in a new message that the item owns.
 */
#include "CommandItem.h"

#include <MenuItem.h>
#include <Message.h>

namespace tracker {

BMenuItem* command_item(const char* label, uint32 what, char shortcut)
{
	return new BMenuItem(label, new BMessage(what), shortcut);
}

} // namespace tracker
