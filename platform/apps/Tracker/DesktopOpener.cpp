#include "DesktopOpener.h"

#include <Errors.h>

#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace tracker {

status_t open_with_desktop(const char* path)
{
	char opener[] = "xdg-open";
	char* arguments[] = {opener, const_cast<char*>(path), nullptr};
	pid_t child;
	int error = posix_spawnp(&child, opener, nullptr, nullptr, arguments, environ);
	if (error == ENOENT)
		return B_ENTRY_NOT_FOUND;
	if (error != 0)
		return errno_to_status(error);
	// Reaped when it ends, so that no opener lingers as a zombie.
	std::thread([child] { waitpid(child, nullptr, 0); }).detach();
	return B_OK;
}

} // namespace tracker
