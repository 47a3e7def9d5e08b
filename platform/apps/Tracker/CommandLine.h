// What `Tracker [folder...]` does before any window: checks the folders
// (one line on standard error for each that is none), then hands them to
// the running Tracker, or starts one that outlives the command. Either way
// the command returns at once.
#ifndef TRACKER_COMMAND_LINE_H
#define TRACKER_COMMAND_LINE_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace tracker {

struct Arguments {
	std::vector<std::string> folders;  // absolute paths
	bool allFolders = true;            // no argument was left out
};

// Closes what the command inherited beyond its standard streams: the
// Tracker it may become runs for long, and must not keep its caller's
// pipes and files open.
void close_inherited_descriptors();

Arguments check_arguments(int argc, char** argv);

// B_OK once the running Tracker has the folders; B_NAME_NOT_FOUND when
// none runs or the one registered took nothing (it is quitting): the
// command then starts as the new Tracker.
status_t hand_over(const Arguments& arguments);

// Forks the Tracker off into a session of its own, its standard streams
// on /dev/null. Returns true in the new Tracker, which then runs; the command itself waits until the new team
// has registered (or given way to another) and exits with status.
bool detach(int status);

// Tells the command that started this team that it may end.
void report_started();

} // namespace tracker

#endif
