// Files the Tracker has no window for are handed to the desktop's opener.
#ifndef TRACKER_DESKTOP_OPENER_H
#define TRACKER_DESKTOP_OPENER_H

#include <SupportDefs.h>

namespace tracker {

// Starts xdg-open on the path without waiting for it; B_ENTRY_NOT_FOUND
// when there is no xdg-open on PATH.
status_t open_with_desktop(const char* path);

} // namespace tracker

#endif
