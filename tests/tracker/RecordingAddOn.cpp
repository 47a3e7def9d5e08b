// A Tracker add-on for the tests: writes what process_refs was given into
// "add-on record" beside the folder it was called from.
#include <Entry.h>
#include <Message.h>
#include <Path.h>

#include <stdio.h>

extern "C" __attribute__((visibility("default"))) void process_refs(entry_ref dir,
	BMessage* message, void*)
{
	BPath folder(&dir);
	BPath parent;
	if (folder.InitCheck() != B_OK || folder.GetParent(&parent) != B_OK
		|| parent.Append("add-on record") != B_OK)
		return;
	FILE* record = fopen(parent.Path(), "w");
	if (record == nullptr)
		return;
	fprintf(record, "dir %s\nwhat %s\n", folder.Path(),
		message->what == B_REFS_RECEIVED ? "B_REFS_RECEIVED" : "other");
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
		fprintf(record, "ref %s\n", BPath(&ref).Path());
	fclose(record);
}
