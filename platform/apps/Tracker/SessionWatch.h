// Ends the Tracker once nobody can reach it any more: when its
// registration is gone from the runtime folder (the session ended and the
// folder went with it), no command, roster or script will find it again,
// and a Tracker left behind would run for ever.
#ifndef TRACKER_SESSION_WATCH_H
#define TRACKER_SESSION_WATCH_H

#include <Messenger.h>
#include <OS.h>

#include <condition_variable>
#include <mutex>

namespace tracker {

class SessionWatch {
public:
	// Watches on a thread of its own; application gets B_QUIT_REQUESTED
	// when the registration goes. The watch ends with the object.
	explicit SessionWatch(BMessenger application);
	~SessionWatch();

	SessionWatch(const SessionWatch&) = delete;
	SessionWatch& operator=(const SessionWatch&) = delete;

private:
	static int32 _Run(void* data);
	// Waits the interval; false once the watch is to end.
	bool _Wait();

	BMessenger fApplication;
	thread_id fThread;
	std::mutex fLock;
	std::condition_variable fWake;
	bool fEnding = false;
};

} // namespace tracker

#endif
