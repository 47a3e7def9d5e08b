// Waiting until the Tracker has opened a folder's window and shows all of
// its entries, watched from outside in three stages: the window's thread,
// the window answering for the folder, and its count of icons.
//
// Each stage polls a fixed number of times with a fixed pause; the wait
// ends early on success and never tells the user anything.
#include "Nookwrangler.h"

#include "TrackerWindows.h"

#include <OS.h>

#include <string.h>

namespace {

const char* const kStarsLine = "**************************************\n";

const int32 kThreadPasses = 250;
const int32 kWindowTries = 250;
const int32 kCountTries = 200;
const bigtime_t kThreadPause = 20000;
const bigtime_t kWindowPause = 20000;
const bigtime_t kCountPause = 100000;
const bigtime_t kGiveUpPause = 1000000;
const int32 kContentsWindowsHighest = 999;

// Whether the Tracker runs a thread of that name; every thread seen is
// written out. Window threads are named "w>" and the window's title.
bool TrackerHasThread(team_id team, const char* wanted)
{
	int32 cookie = 0;
	thread_info info;
	while (get_next_thread_info(team, &cookie, &info) == B_OK) {
		_debugPrintf("thread: %s\n", info.name);
		if (strcmp(info.name, wanted) == 0) {
			_debugPrintf("got thread %s\n", info.name);
			return true;
		}
	}
	return false;
}

// Polls the window's icon count until it equals the folder's entry count.
void WaitForAllIcons(const BMessenger& tracker, int32 index, BDirectory* folder)
{
	BMessage request;
	MakePoseCountQuery(&request, index);
	const int32 dir_entry_count = folder->CountEntries();
	int32 window_poses_count = 0;
	BMessage reply;
	for (int32 attempt = 0; attempt < kCountTries; attempt++) {
		_debugPrintf("%s", kStarsLine);
		_debugPrintf("try match (%d)\n", int(attempt));
		reply.MakeEmpty();
		if (SendToTracker(tracker, &request, &reply) != B_OK)
			_debugPrintf("Error: Invalid Reply From Tracker!\n");
		if (reply.FindInt32("result", &window_poses_count) == B_OK
			&& window_poses_count == dir_entry_count) {
			_debugPrintf(" woohoo !\n");
			return;
		}
		_debugPrintf("dir_entry_count: %ld\n", long(dir_entry_count));
		_debugPrintf("window_poses_count: %ld\n", long(window_poses_count));
		snooze(kCountPause);
	}
	_debugPrintf("Error: BDir entries and BWindow poses did not match up.\n");
	snooze(kGiveUpPause);
}

} // namespace

void Nookwrangler::WaitForOpeningFolder(const entry_ref* ref)
{
	_debugPrintf("WaitForOpeningFolder()\n");
	BMessenger tracker = TrackerMessenger();
	_debugPrintf("## snooze loop for thread ##\n");

	// A Tracker that is not running leaves the messenger invalid with no
	// team at all (-1) rather than B_NAME_NOT_FOUND; either way there is
	// nobody to wait for, and the stages below would only run out.
	const team_id team = tracker.Team();
	if (!tracker.IsValid() || team < 0) {
		_debugPrintf("Error: Could not set up BMessenger to Tracker!\n");
		snooze(kGiveUpPause);
		return;
	}

	// A name too long for a thread name never matches, since the thread's
	// name is cut; the window stage below still finds the window.
	BString wanted("w>");
	wanted << ref->name;
	for (int32 pass = 0; pass < kThreadPasses; pass++) {
		_debugPrintf("%s", kStarsLine);
		if (TrackerHasThread(team, wanted.String()))
			break;
		snooze(kThreadPause);
	}

	_debugPrintf("## snooze loop for Tracker window ##\n");
	bool window_open = false;
	for (int32 attempt = 0; attempt < kWindowTries && !window_open; attempt++) {
		_debugPrintf("%s", kStarsLine);
		_debugPrintf("window snooze (%d)\n", int(attempt));
		window_open = IsFolderOpen(ref);
		if (window_open)
			_debugPrintf("Tracker window is open.\n");
		else
			snooze(kWindowPause);
	}
	if (!window_open) {
		_debugPrintf("Error: Tracker window did not open even though we snoozed quite some "
			"time!\n");
		snooze(kGiveUpPause);
		return;
	}

	_debugPrintf("## snooze loop for window contents ##\n");
	int32 index;
	entry_ref shown;
	status_t send_status;
	window_walk_result found = WalkTrackerWindows(tracker, ref, kContentsWindowsHighest,
		[](int32 i, status_t status) {
			_debugPrintf("(%ld) Error -- no windowRef: %s)\n", long(i), strerror(status));
			return true;
		},
		&index, &shown, &send_status);
	if (found == WINDOW_SEND_FAILED) {
		_debugPrintf("%s: %s\n", "Error: Invalid Reply From Tracker!\n", strerror(send_status));
		return;
	}
	if (found != WINDOW_FOUND) {
		_debugPrintf("Error: BDir entries and BWindow poses did not match up.\n");
		snooze(kGiveUpPause);
		return;
	}
	_debugPrintf("That's the window! (win_count: %ld)\n", long(index));
	BDirectory folder(&shown);
	WaitForAllIcons(tracker, index, &folder);
}
