// The command line that has the Tracker open a folder window.
//
// The Tracker executable lives in the system folder; it is looked up here
// and nowhere else, so that the program names it in one place.
#include "Nookwrangler.h"

#include <Path.h>

BString Nookwrangler::TrackerCommand(const char* folder_path)
{
	BString tracker;
	BPath system_path;
	if (find_directory(B_BEOS_SYSTEM_DIRECTORY, &system_path, false) == B_OK
		&& system_path.Append("Tracker") == B_OK)
		tracker = system_path.Path();
	else
		tracker = "/boot/beos/system/Tracker";
	const BString quoted_tracker = QuotedPath(tracker.String());
	const BString quoted_folder = QuotedPath(folder_path);
	// A quoted path is never empty: an empty one could not be quoted. No
	// command at all then, rather than one with a word missing; an empty
	// line runs nothing.
	if (quoted_tracker.Length() == 0 || quoted_folder.Length() == 0)
		return BString();
	BString command(quoted_tracker);
	command << " " << quoted_folder;
	return command;
}
