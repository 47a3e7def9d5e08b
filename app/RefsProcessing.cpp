// Folders handed to the application, to be shaped as a template.
#include "Nookwrangler.h"

#include <Path.h>

namespace {

// Until shaping exists, what arrived is written out: one line per folder.
void PrintRefs(const char* operation, const BMessage* msg)
{
	_debugPrintf("%s: not built yet\n", operation);
	entry_ref ref;
	for (int32 i = 0; msg->FindRef("refs", i, &ref) == B_OK; i++)
		_debugPrintf("refs %d: %s\n", int(i), BPath(&ref).Path());
	if (msg->FindRef("dir_ref", &ref) == B_OK)
		_debugPrintf("dir_ref: %s\n", BPath(&ref).Path());
}

} // namespace

void Nookwrangler::ProcessRefs(BMessage* msg)
{
	PrintRefs("ProcessRefs()", msg);
}
