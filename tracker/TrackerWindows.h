// TrackerWindows.h - the scripting requests the program sends the Tracker,
// and the walk over its windows that finds the one showing a folder.
//
// Every request names its object by a stack of specifiers, innermost
// first: the Path of the Poses of Window i, the count of Entry of the
// Poses of Window i, and so on. Replies are read for "result" alone.
#ifndef TRACKER_WINDOWS_H
#define TRACKER_WINDOWS_H

#include <Entry.h>
#include <Message.h>
#include <Messenger.h>

#include <functional>

#define TRACKER_SIGNATURE "application/x-vnd.Be-TRAK"

// The Tracker's command to clean up all icons of a window.
enum { TRACKER_CLEAN_UP = 'Tcla' };

// A messenger to whichever Tracker runs; made anew for every operation.
BMessenger TrackerMessenger();

// The requests on window `index`, built into an emptied message.
void MakeWindowPathQuery(BMessage* request, int32 index);
void MakePoseCountQuery(BMessage* request, int32 index);
void MakeCleanUpRequest(BMessage* request, int32 index);
void MakeTrashRequest(BMessage* request, const entry_ref* ref);

// Sends a request and waits for the reply for as long as the Tracker takes.
status_t SendToTracker(const BMessenger& tracker, BMessage* request, BMessage* reply);

enum window_walk_result {
	WINDOW_FOUND,
	WINDOW_NOT_FOUND,
	WINDOW_SEND_FAILED
};

// Called for a window whose path query came back without "result", with
// its index and the lookup's status; answers whether the walk goes on.
typedef std::function<bool(int32 index, status_t status)> missing_path_hook;

// Asks windows 1 to `highest` for their folder until one shows `folder`.
// WINDOW_FOUND sets *index and *shown (the ref the Tracker answered);
// WINDOW_SEND_FAILED sets *send_status.
window_walk_result WalkTrackerWindows(const BMessenger& tracker, const entry_ref* folder,
	int32 highest, const missing_path_hook& on_missing_path, int32* index, entry_ref* shown,
	status_t* send_status);

#endif // TRACKER_WINDOWS_H
