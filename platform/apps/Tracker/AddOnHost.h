// Tracker add-ons: the images in the user's and the system's add-ons
// folders + "/Tracker", listed by name in a window's Add-ons menu, each
// called with the window's folder and its selection.
#ifndef TRACKER_ADD_ON_HOST_H
#define TRACKER_ADD_ON_HOST_H

#include <Entry.h>
#include <SupportDefs.h>

class BHandler;
class BMenu;
class BMessage;

namespace tracker {

// One item per add-on (the user's first; a name the user's folder has
// hides the system's), each sending kLaunchAddOn with its "path".
void add_add_on_items(BMenu* menu, BHandler* target);

// Loads the add-on and calls its process_refs(folder, refs, NULL) on a
// thread of its own, which then unloads it; refs is taken over. A load
// failure or a missing process_refs is the result (nothing is called).
status_t launch_add_on(const char* path, const entry_ref& folder, BMessage* refs);

} // namespace tracker

#endif
