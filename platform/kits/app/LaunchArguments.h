// The team's command line, read without main's help.
#ifndef APP_LAUNCH_ARGUMENTS_H
#define APP_LAUNCH_ARGUMENTS_H

#include <Message.h>

#include <memory>
#include <string>
#include <vector>

namespace be::app {

// The arguments the team was started with, from /proc/self/cmdline.
std::vector<std::string> launch_arguments();

// B_ARGV_RECEIVED with "argc", "argv" and "cwd", or null when the team
// got no arguments beyond its name.
std::unique_ptr<BMessage> argv_message(const std::vector<std::string>& arguments);

// What a launch with these arguments delivers. When every argument after
// the program's name names an existing entry (relative ones against the
// working folder) and the flags lack B_ARGV_ONLY, B_REFS_RECEIVED with
// those entries as "refs", the way a desktop or a script opens things with
// an application; otherwise argv_message's B_ARGV_RECEIVED.
std::unique_ptr<BMessage> launch_message(const std::vector<std::string>& arguments,
	uint32 flags);

// launch_message for the team's own command line and executable.
std::unique_ptr<BMessage> own_launch_message(const std::vector<std::string>& arguments);

// The launch flags the team's own executable gives itself.
uint32 own_launch_flags();

// The leaf name of the team's executable.
std::string executable_name();

} // namespace be::app

#endif
