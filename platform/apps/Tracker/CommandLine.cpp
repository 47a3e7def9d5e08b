#include "CommandLine.h"

#include "TrackerDefs.h"

// The name of the variable that carries a roster's launch channel, and
// the hand-over of a launch to the running instance.
#include "app/AppRegistration.h"
#include "app/LaunchHandover.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tracker {

namespace {

// How long the command waits for a new Tracker to register: long enough
// for a loaded machine, short enough never to look like a hang.
constexpr int kStartTimeoutMs = 10000;

int sStartedPipe = -1;

} // namespace

void close_inherited_descriptors()
{
	// Kept: the channel of a roster that started this team, which the
	// kit reads.
	int keep = -1;
	if (const char* handover = getenv(be::app::kLaunchHandoverVariable))
		keep = atoi(handover);
	if (keep > STDERR_FILENO) {
		close_range(STDERR_FILENO + 1, unsigned(keep) - 1, 0);
		close_range(unsigned(keep) + 1, ~0U, 0);
	} else {
		close_range(STDERR_FILENO + 1, ~0U, 0);
	}
}

Arguments check_arguments(int argc, char** argv)
{
	Arguments arguments;
	char cwd[PATH_MAX];
	bool haveCwd = getcwd(cwd, sizeof(cwd)) != nullptr;
	for (int i = 1; i < argc; i++) {
		std::string path = argv[i];
		if (!path.empty() && path[0] != '/' && haveCwd)
			path = std::string(cwd) + "/" + path;
		struct stat st;
		const char* problem = nullptr;
		if (path.empty() || stat(path.c_str(), &st) != 0)
			problem = errno == EACCES ? "permission denied" : "no such folder";
		else if (!S_ISDIR(st.st_mode))
			problem = "not a folder";
		if (problem != nullptr) {
			fprintf(stderr, "Tracker: \"%s\": %s\n", argv[i], problem);
			arguments.allFolders = false;
			continue;
		}
		arguments.folders.push_back(path);
	}
	return arguments;
}

status_t hand_over(const Arguments& arguments)
{
	// Even without folders the running Tracker is asked: one that is on
	// its way out takes nothing, and this team then starts as the new one.
	std::vector<const char*> args;
	for (const std::string& folder : arguments.folders)
		args.push_back(folder.c_str());
	team_id team;
	status_t status = be::app::hand_own_launch_over(kTrackerSignature, int32(args.size()),
		args.data(), &team);
	return status == B_ALREADY_RUNNING ? B_OK : B_NAME_NOT_FOUND;
}

bool detach(int status)
{
	int started[2];
	if (pipe2(started, O_CLOEXEC) != 0) {
		perror("Tracker: pipe");
		exit(1);
	}
	pid_t child = fork();
	if (child < 0) {
		perror("Tracker: fork");
		exit(1);
	}
	if (child > 0) {
		close(started[1]);
		waitpid(child, nullptr, 0);
		// A byte once the new team runs, or the end of the pipe when it
		// gave way to a Tracker that started meanwhile, or died.
		pollfd fd = {started[0], POLLIN, 0};
		char byte;
		if (poll(&fd, 1, kStartTimeoutMs) > 0)
			(void)!read(started[0], &byte, 1);
		exit(status);
	}
	close(started[0]);
	setsid();
	// The grandchild is nobody's child to wait for: its parent ends now.
	pid_t grandchild = fork();
	if (grandchild != 0)
		_exit(grandchild < 0 ? 1 : 0);
	// The command's streams are its caller's: a Tracker that kept them
	// would hold a pipe open long after the command returned, and whoever
	// reads the command's output would wait for its end as long as the
	// Tracker runs. Its arguments were checked, and reported, above.
	int null = open("/dev/null", O_RDWR | O_CLOEXEC);
	if (null >= 0) {
		dup2(null, STDIN_FILENO);
		dup2(null, STDOUT_FILENO);
		dup2(null, STDERR_FILENO);
		close(null);
	}
	sStartedPipe = started[1];
	return true;
}

void report_started()
{
	if (sStartedPipe < 0)
		return;
	(void)!write(sStartedPipe, "1", 1);
	close(sStartedPipe);
	sStartedPipe = -1;
	// Folders given as relative paths were taken with the launch
	// arguments; from now on the Tracker pins no folder of its caller's.
	(void)!chdir("/");
}

} // namespace tracker
