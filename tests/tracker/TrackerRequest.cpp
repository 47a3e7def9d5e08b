// tracker_request: sends one request to the running Tracker, as the
// product builds it, and prints the reply's "error". For checks that run
// as another user, in a team of their own.
//
//   tracker_request trash PATH   the trash request (a 'sref' Entry of the
//                                Poses of Window 1)
//   tracker_request quit
//
// Waits up to 10 s for a Tracker to answer; exit status 2 when none does.
#include "TrackerRequests.h"

#include <Entry.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv)
{
	if (argc < 2)
		return 2;
	BMessenger tracker;
	for (int i = 0; i < 1000 && !tracker.IsValid(); i++) {
		tracker = BMessenger("application/x-vnd.Be-TRAK");
		if (!tracker.IsValid())
			snooze(10000);
	}
	if (!tracker.IsValid()) {
		fprintf(stderr, "tracker_request: no Tracker answers\n");
		return 2;
	}
	BMessage request;
	if (strcmp(argv[1], "trash") == 0 && argc == 3) {
		entry_ref ref;
		if (get_ref_for_path(argv[2], &ref) != B_OK)
			return 2;
		request = tracker_test::MakeTrashRequest(ref);
	} else if (strcmp(argv[1], "quit") == 0) {
		request.what = B_QUIT_REQUESTED;
	} else {
		return 2;
	}
	BMessage reply;
	status_t status = tracker.SendMessage(&request, &reply, 5000000, 20000000);
	if (status != B_OK)
		return 2;
	int32 error = 0;
	reply.FindInt32("error", &error);
	printf("%d\n", int(error));
	return 0;
}
