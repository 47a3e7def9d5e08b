// Window 0 of the Tracker's scripting: where a file manager shows the
// progress of long copies. It is never shown and has no icon view, so a
// request for its "Poses" is refused.
#ifndef TRACKER_STATUS_WINDOW_H
#define TRACKER_STATUS_WINDOW_H

#include "TrackerWindow.h"

namespace tracker {

class StatusWindow : public TrackerWindow {
public:
	StatusWindow();

	virtual bool QuitRequested();
};

} // namespace tracker

#endif
