// The Tracker's add-on entry. It runs on a thread of the Tracker and only
// hands the selection over: the application does the work in its own team.
#include "Nookwrangler.h"

#include <Roster.h>

extern "C" __attribute__((visibility("default"))) void process_refs(entry_ref dir_ref,
	BMessage* msg, void* reserved)
{
	msg->PrintToStream();
	msg->AddRef("dir_ref", &dir_ref);
	be_roster->Launch(NOOKWRANGLER_SIGNATURE, msg);
}
