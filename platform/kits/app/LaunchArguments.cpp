#include "app/LaunchArguments.h"

#include "kernel/ProcFiles.h"

#include <AppDefs.h>

#include <limits.h>
#include <stdio.h>
#include <unistd.h>


namespace be::app {

std::vector<std::string> launch_arguments()
{
	std::string all;
	be::kernel::read_file("/proc/self/cmdline", &all);
	std::vector<std::string> arguments;
	size_t start = 0;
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

std::string executable_name()
{
	char path[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
		return "application";
	std::string full(path, size_t(length));
	return full.substr(full.rfind('/') + 1);
}

} // namespace be::app
