// Ends the Tracker once nobody can reach it any more: when its
// registration is gone from the runtime folder (the session ended and the
// folder went with it), no command, roster or script will find it again,
// and a Tracker left behind would run for ever.
#ifndef TRACKER_SESSION_WATCH_H
#define TRACKER_SESSION_WATCH_H

#include <OS.h>

namespace tracker {

class SessionWatch {
public:
	// Starts watching on a thread of its own; the application gets
	// B_QUIT_REQUESTED when the registration goes.
	static void Start();

private:
	static int32 _Run(void* data);
};

} // namespace tracker

#endif
