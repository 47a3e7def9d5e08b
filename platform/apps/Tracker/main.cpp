// Tracker: the platform's file manager. `Tracker [folder...]` opens a
// window on each folder in the running Tracker, starting one first when
// none runs; the command itself returns at once, with status 1 when an
// argument was no folder.
#include "CommandLine.h"
#include "EntryTransfer.h"
#include "TrackerApplication.h"

int main(int argc, char** argv)
{
	tracker::close_inherited_descriptors();
	tracker::Arguments arguments = tracker::check_arguments(argc, argv);
	int status = arguments.allFolders ? 0 : 1;
	if (tracker::hand_over(arguments) == B_OK)
		return status;
	tracker::detach(status);
	auto* application = new tracker::TrackerApplication(true);
	tracker::report_started();
	if (application->InitCheck() == B_OK)
		application->Run();
	tracker::wait_for_transfers();
	delete application;
	return 0;
}
