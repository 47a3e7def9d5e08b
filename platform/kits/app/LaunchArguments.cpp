/*
 * Turns a command line into the message an application gets at launch. If every argument names an
 * existing entry, and the flags do not demand plain arguments, that is B_REFS_RECEIVED; otherwise
 * it is B_ARGV_RECEIVED, or null when there is nothing beyond the program's name. The caller
 * supplies the flags to launch_message, while own_launch_message reads them from the running
 * executable.
 */
#include "app/LaunchArguments.h"

#include "app/AppLookup.h"
#include "kernel/ProcFiles.h"

#include <AppDefs.h>
#include <AppFileInfo.h>
#include <Entry.h>
#include <Roster.h>

#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>


namespace be::app {

std::vector<std::string> launch_arguments()
{
	std::string all;
	be::kernel::read_file("/proc/self/cmdline", &all);
	std::vector<std::string> arguments;
	size_t start = 0;
	// A NUL ends each argument: "app\0a\0" gives "app" (0 to 3) and "a" (4 to 5), then start is 6,
	// the size, and the loop stops without adding an empty last one. Empty arguments in between
	// are kept.
	while (start < all.size()) {
		size_t end = all.find('\0', start);
		if (end == std::string::npos)
			end = all.size();
		arguments.push_back(all.substr(start, end - start));
		start = end + 1;
	}
	return arguments;
}

std::unique_ptr<BMessage> argv_message(const std::vector<std::string>& arguments)
{
	if (arguments.size() < 2)
		return nullptr;
	auto message = std::make_unique<BMessage>(B_ARGV_RECEIVED);
	message->AddInt32("argc", int32(arguments.size()));
	for (const std::string& argument : arguments)
		message->AddString("argv", argument.c_str());
	char cwd[PATH_MAX];
	if (getcwd(cwd, sizeof(cwd)) != nullptr)
		message->AddString("cwd", cwd);
	return message;
}

namespace {

// B_REFS_RECEIVED with the arguments as "refs", or null unless every
// argument after the program's name names an existing entry.
std::unique_ptr<BMessage> refs_message(const std::vector<std::string>& arguments)
{
	if (arguments.size() < 2)
		return nullptr;
	auto refs = std::make_unique<BMessage>(B_REFS_RECEIVED);
	// Starts at 1 to skip the program's name. A single argument that is no entry gives up the
	// refs, so the whole line goes as argv instead.
	for (size_t i = 1; i < arguments.size(); i++) {
		// A link is handed on as the link: the application decides whether
		// it follows it.
		struct stat st;
		entry_ref ref;
		const char* path = arguments[i].c_str();
		if (arguments[i].empty() || lstat(path, &st) != 0 || get_ref_for_path(path, &ref) != B_OK)
			return nullptr;
		refs->AddRef("refs", &ref);
	}
	return refs;
}

} // namespace

std::unique_ptr<BMessage> launch_message(const std::vector<std::string>& arguments,
	uint32 flags)
{
	std::unique_ptr<BMessage> refs;
	if ((flags & B_ARGV_ONLY) == 0)
		refs = refs_message(arguments);
	return refs != nullptr ? std::move(refs) : argv_message(arguments);
}

std::unique_ptr<BMessage> own_launch_message(const std::vector<std::string>& arguments)
{
	// The executable's resources are read only for a line of entries.
	std::unique_ptr<BMessage> refs = refs_message(arguments);
	if (refs != nullptr && (own_launch_flags() & B_ARGV_ONLY) == 0)
		return refs;
	return argv_message(arguments);
}

uint32 own_launch_flags()
{
	char path[PATH_MAX];
	// readlink does not terminate the string, so one byte is held back for the NUL set below.
	const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	ExecutableIdentity identity;
	if (length <= 0)
		return B_MULTIPLE_LAUNCH;
	path[length] = '\0';
	if (read_executable_identity(path, &identity) != B_OK)
		return B_MULTIPLE_LAUNCH;
	return identity.flags;
}

std::string executable_name()
{
	char path[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
		return "application";
	std::string full(path, size_t(length));
	// For "/bin/hey" the last slash is at 4, so the name starts at 5. With no slash, npos + 1
	// wraps to 0 and the whole string is kept.
	return full.substr(full.rfind('/') + 1);
}

} // namespace be::app
