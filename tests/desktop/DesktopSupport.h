// Running commands with a given environment, and reading the files the
// desktop integration writes.
#ifndef DESKTOP_SUPPORT_H
#define DESKTOP_SUPPORT_H

#include <map>
#include <string>
#include <vector>

namespace desktop {

struct Run {
	int status = -1;      // waitpid's status, or -1 when it did not end in time
	std::string output;   // standard output and error together
};

// Runs argv in cwd (empty: the test's own) with these variables changed;
// a value "-" removes the variable.
Run RunCommand(const std::vector<std::string>& argv,
	const std::map<std::string, std::string>& environment = {}, const std::string& cwd = "");

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

// A key file (desktop entry and its relatives): group -> key -> raw value.
using KeyFile = std::map<std::string, std::map<std::string, std::string>>;
KeyFile ParseKeyFile(const std::string& text);

// The argument vector of an Exec value as a desktop environment makes it:
// the key file's escapes undone, the words split and unquoted, and %F
// replaced by the files, one argument each.
std::vector<std::string> ExpandDesktopExec(const std::string& value,
	const std::vector<std::string>& files);

// A command line as Nemo and Thunar make it: %F replaced by the files,
// each quoted as GLib's g_shell_quote does; run through the shell parser.
std::string ExpandShellCommand(const std::string& line, const std::vector<std::string>& files);

} // namespace desktop

#endif
