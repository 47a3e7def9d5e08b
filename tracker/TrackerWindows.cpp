// The scripting requests to the Tracker and the walk over its windows.
#include "TrackerWindows.h"

#include <AppDefs.h>
#include <OS.h>

namespace {

// Properties are added innermost first; the Tracker resolves the last
// one added, the window, first.
void MakeWindowRequest(BMessage* request, uint32 what, const char* property, int32 index)
{
	request->MakeEmpty();
	request->what = what;
	if (property != NULL)
		request->AddSpecifier(property);
	request->AddSpecifier("Poses");
	request->AddSpecifier("Window", index);
}

} // namespace

BMessenger TrackerMessenger()
{
	return BMessenger(TRACKER_SIGNATURE, -1, NULL);
}

void MakeWindowPathQuery(BMessage* request, int32 index)
{
	MakeWindowRequest(request, B_GET_PROPERTY, "Path", index);
}

void MakePoseCountQuery(BMessage* request, int32 index)
{
	MakeWindowRequest(request, B_COUNT_PROPERTIES, "Entry", index);
}

void MakeCleanUpRequest(BMessage* request, int32 index)
{
	MakeWindowRequest(request, TRACKER_CLEAN_UP, NULL, index);
}

// The entry is named by its ref, so window 1 serves whatever window (if
// any) shows it.
void MakeTrashRequest(BMessage* request, const entry_ref* ref)
{
	request->MakeEmpty();
	request->what = B_DELETE_PROPERTY;
	BMessage entry_specifier('sref');
	entry_specifier.AddRef("refs", ref);
	entry_specifier.AddString("property", "Entry");
	request->AddSpecifier(&entry_specifier);
	request->AddSpecifier("Poses");
	request->AddSpecifier("Window", 1);
}

status_t SendToTracker(const BMessenger& tracker, BMessage* request, BMessage* reply)
{
	return tracker.SendMessage(request, reply, B_INFINITE_TIMEOUT, B_INFINITE_TIMEOUT);
}

window_walk_result WalkTrackerWindows(const BMessenger& tracker, const entry_ref* folder,
	int32 highest, const missing_path_hook& on_missing_path, int32* index, entry_ref* shown,
	status_t* send_status)
{
	BMessage request;
	BMessage reply;
	for (int32 i = 1; i <= highest; i++) {
		MakeWindowPathQuery(&request, i);
		reply.MakeEmpty();
		status_t status = SendToTracker(tracker, &request, &reply);
		if (status != B_OK) {
			*send_status = status;
			return WINDOW_SEND_FAILED;
		}
		entry_ref window_ref;
		status = reply.FindRef("result", &window_ref);
		if (status != B_OK) {
			if (!on_missing_path(i, status))
				return WINDOW_NOT_FOUND;
			continue;
		}
		if (window_ref == *folder) {
			*index = i;
			*shown = window_ref;
			return WINDOW_FOUND;
		}
	}
	return WINDOW_NOT_FOUND;
}
