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

// The leaf name of the team's executable.
std::string executable_name();

} // namespace be::app

#endif
