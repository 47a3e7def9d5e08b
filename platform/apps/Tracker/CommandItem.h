// A menu item for one of the Tracker's commands (TrackerDefs.h).
#ifndef TRACKER_COMMAND_ITEM_H
#define TRACKER_COMMAND_ITEM_H

#include <SupportDefs.h>

class BMenuItem;

namespace tracker {

BMenuItem* command_item(const char* label, uint32 what, char shortcut = 0);

} // namespace tracker

#endif
