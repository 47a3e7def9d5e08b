// What every window of the Tracker is: a window in the Tracker's own list
// (WindowList) from the moment it is made until it quits.
#ifndef TRACKER_TRACKER_WINDOW_H
#define TRACKER_TRACKER_WINDOW_H

#include <Node.h>
#include <Window.h>

namespace tracker {

class TrackerWindow : public BWindow {
public:
	TrackerWindow(BRect frame, const char* title, window_type type, uint32 flags,
		const node_ref* folder);
	virtual ~TrackerWindow();

	virtual void Quit();

	// Runs the window's thread without showing it, for the windows that
	// answer scripting but never appear.
	void RunHidden();
};

} // namespace tracker

#endif
