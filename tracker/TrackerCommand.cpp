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
	BString command = QuotedPath(tracker.String());
	command << " " << QuotedPath(folder_path);
	return command;
}
