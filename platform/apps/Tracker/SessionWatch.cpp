#include "SessionWatch.h"

#include "TrackerDefs.h"

#include <Application.h>
#include <Roster.h>

#include <unistd.h>

namespace tracker {

namespace {

constexpr bigtime_t kInterval = 2000000;

} // namespace

void SessionWatch::Start()
{
	thread_id thread = spawn_thread(_Run, "session watch", B_LOW_PRIORITY, nullptr);
	if (thread >= 0)
		resume_thread(thread);
}

int32 SessionWatch::_Run(void*)
{
	for (;;) {
		snooze(kInterval);
		app_info info;
		if (be_roster->GetAppInfo(kTrackerSignature, &info) != B_OK || info.team != getpid()) {
			be_app_messenger.SendMessage(B_QUIT_REQUESTED);
			return B_OK;
		}
	}
}

} // namespace tracker
