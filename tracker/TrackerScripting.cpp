// What the program asks of the Tracker's windows: whether one shows a
// folder, to move an entry into the Trash, to clean up a window's icons.
//
// None of these tells the user anything; failures are debug lines, and
// the shape operation checks the effects on disk instead of the replies.
#include "Nookwrangler.h"

#include "TrackerWindows.h"

#include <string.h>

namespace {

// The walks differ in how far they look: a window past 499 is not taken
// as showing the folder, while the clean-up still finds it up to 999.
const int32 kOpenWindowsHighest = 499;
const int32 kCleanUpWindowsHighest = 999;

} // namespace

bool Nookwrangler::IsFolderOpen(const entry_ref* ref) const
{
	BMessenger tracker = TrackerMessenger();
	if (!tracker.IsValid()) {
		_debugPrintf("Error: invalid BMessenger.\n");
		return false;
	}

	// The walk stops at the first window that shows no folder: past the
	// last window, or a window of another kind.
	int32 index;
	entry_ref shown;
	status_t send_status;
	switch (WalkTrackerWindows(tracker, ref, kOpenWindowsHighest,
			[](int32, status_t) { return false; }, &index, &shown, &send_status)) {
		case WINDOW_FOUND:
			return true;
		case WINDOW_SEND_FAILED:
			_debugPrintf("%s: %s\n", "Error sending message to Tracker: ", strerror(send_status));
			return false;
		case WINDOW_NOT_FOUND:
			break;
	}
	return false;
}

status_t Nookwrangler::MoveRefToTrash(const entry_ref* ref)
{
	BMessenger tracker = TrackerMessenger();
	if (!tracker.IsValid()) {
		_debugPrintf("Tracker BMessenger not valid.\n");
		return B_ERROR;
	}
	BMessage request;
	MakeTrashRequest(&request, ref);
	BMessage reply;
	return SendToTracker(tracker, &request, &reply);
}

void Nookwrangler::CleanUpWindow(entry_ref* ref)
{
	_debugPrintf("CleanUpWindow()\n");
	// Not tested for validity: a Tracker that is not there shows up as
	// the first send failing.
	BMessenger tracker = TrackerMessenger();

	int32 index;
	entry_ref shown;
	status_t send_status;
	window_walk_result found = WalkTrackerWindows(tracker, ref, kCleanUpWindowsHighest,
		[](int32, status_t status) {
			_debugPrintf("%s: %s\n", "Error -- no windowRef ", strerror(status));
			return true;
		},
		&index, &shown, &send_status);
	if (found == WINDOW_SEND_FAILED) {
		_debugPrintf("%s: %s\n", "Error: Invalid Reply From Tracker!\n", strerror(send_status));
		return;
	}
	if (found != WINDOW_FOUND)
		return;

	BMessage request;
	MakeCleanUpRequest(&request, index);
	BMessage reply;
	if (SendToTracker(tracker, &request, &reply) != B_OK)
		_debugPrintf("Error: Invalid Reply From Tracker!\n");
}
