/*
 * Runs a low-priority thread that asks the roster every two seconds whether the Tracker's
 * signature still belongs to this team, and sends the application one quit request when it does
 * not. The destructor sets the flag under the lock, wakes the thread and joins it, so the thread
 * never outlives the members it reads.
 */
#include "SessionWatch.h"

#include "TrackerDefs.h"

#include <AppDefs.h>
#include <Roster.h>

#include <unistd.h>

#include <chrono>

namespace tracker {

namespace {

constexpr auto kInterval = std::chrono::seconds(2);

} // namespace

SessionWatch::SessionWatch(BMessenger application)
	:
	fApplication(application),
	fThread(spawn_thread(_Run, "session watch", B_LOW_PRIORITY, this))
{
	// A spawned thread stays suspended until it is resumed, so _Run starts only after the lock,
	// the condition and the flag, which are declared after fThread, have been constructed.
	if (fThread >= 0)
		resume_thread(fThread);
}

SessionWatch::~SessionWatch()
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fEnding = true;
	}
	fWake.notify_all();
	if (fThread >= 0) {
		status_t result;
		wait_for_thread(fThread, &result);
	}
}

bool SessionWatch::_Wait()
{
	std::unique_lock<std::mutex> lock(fLock);
	// wait_for gives back the predicate: a timeout yields true (look again), a set fEnding yields
	// false at once, even when it was set before the wait began.
	return !fWake.wait_for(lock, kInterval, [this] { return fEnding; });
}

int32 SessionWatch::_Run(void* data)
{
	SessionWatch* watch = static_cast<SessionWatch*>(data);
	while (watch->_Wait()) {
		app_info info;
		if (be_roster->GetAppInfo(kTrackerSignature, &info) != B_OK || info.team != getpid()) {
			// Answers would go nowhere: none is asked for.
			BMessage quit(B_QUIT_REQUESTED);
			watch->fApplication.SendMessage(&quit, watch->fApplication);
			return B_OK;
		}
	}
	return B_OK;
}

} // namespace tracker
