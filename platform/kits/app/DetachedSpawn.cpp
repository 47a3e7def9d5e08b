#include "app/DetachedSpawn.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace be::app {
namespace {

std::vector<std::string> merged_environment(const std::vector<std::string>& added)
{
	std::vector<std::string> result;
	for (char** variable = environ; variable != nullptr && *variable != nullptr; variable++) {
		const char* equals = strchr(*variable, '=');
		size_t nameLength = equals != nullptr ? size_t(equals - *variable) + 1 : strlen(*variable);
		bool replaced = false;
		for (const std::string& entry : added)
			replaced = replaced || entry.compare(0, nameLength, *variable, nameLength) == 0;
		if (!replaced)
			result.emplace_back(*variable);
	}
	result.insert(result.end(), added.begin(), added.end());
	return result;
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
	std::vector<char*> result;
	for (std::string& string : strings)
		result.push_back(string.data());
	result.push_back(nullptr);
	return result;
}

// What the two children tell the caller, through a pipe whose write end
// closes with the grandchild's exec: the child writes the grandchild's
// pid, the grandchild errno when its exec fails. (Not through the
// caller's memory: vfork shares it, but a sanitizer makes a fork of it.)
struct SpawnReport {
	int32 kind;  // kGrandchild or kExecError
	int32 value;
};

constexpr int32 kGrandchild = 1;
constexpr int32 kExecError = 2;
// Only a fork made meanwhile by another thread of the caller could keep
// the pipe open past the exec; its report is complete by then anyway.
constexpr int kReportTimeout = 10000;

void report(int fd, int32 kind, int32 value)
{
	SpawnReport message = { kind, value };
	[[maybe_unused]] ssize_t written = write(fd, &message, sizeof(message));
}

// The children make async-signal-safe calls only. Signals stay blocked
// until the program's dispositions are back to their defaults, so no
// handler of the caller ever runs on the shared stack.
[[noreturn]] void run_grandchild(const char* path, char** argv, char** envp, int keep,
	int reportFd)
{
	for (int signal = 1; signal < NSIG; signal++) {
		if (signal != SIGKILL && signal != SIGSTOP)
			::signal(signal, SIG_DFL);
	}
	sigset_t none;
	sigemptyset(&none);
	sigprocmask(SIG_SETMASK, &none, nullptr);
	if (keep >= 0)
		fcntl(keep, F_SETFD, 0);
	execve(path, argv, envp);
	report(reportFd, kExecError, errno);
	_exit(127);
}

// Resumes once the grandchild has exec'd (or failed to).
[[noreturn]] void run_child(const char* path, char** argv, char** envp, int keep, int reportFd)
{
	setsid();
	pid_t grandchild = vfork();
	if (grandchild == 0)
		run_grandchild(path, argv, envp, keep, reportFd);
	if (grandchild < 0)
		report(reportFd, kExecError, errno);
	else
		report(reportFd, kGrandchild, grandchild);
	_exit(0);
}

// Reads the children's reports until every write end is gone.
status_t read_outcome(int fd, team_id* team)
{
	pid_t grandchild = -1;
	int error = 0;
	SpawnReport message;
	struct pollfd entry = { fd, POLLIN, 0 };
	while (poll(&entry, 1, kReportTimeout) > 0
		&& read(fd, &message, sizeof(message)) == ssize_t(sizeof(message))) {
		if (message.kind == kGrandchild)
			grandchild = pid_t(message.value);
		else if (message.kind == kExecError)
			error = int(message.value);
	}
	if (error != 0)
		return errno_to_status(error);
	if (grandchild <= 0)
		return B_LAUNCH_FAILED;
	*team = team_id(grandchild);
	return B_OK;
}

} // namespace

status_t spawn_detached(const SpawnRequest& request, team_id* team)
{
	std::vector<std::string> arguments = request.arguments;
	std::vector<std::string> environment = merged_environment(request.environment);
	std::vector<char*> argv = pointers(arguments);
	std::vector<char*> envp = pointers(environment);
	int reports[2];
	if (pipe2(reports, O_CLOEXEC) != 0)
		return errno_to_status(errno);
	sigset_t all, previous;
	sigfillset(&all);
	pthread_sigmask(SIG_SETMASK, &all, &previous);
	// vfork rather than fork: the caller's memory is not copied and its
	// fork handlers do not run, so a launch costs little more than the exec.
	// ASan's vfork cannot be nested (the child's vfork overwrites where the
	// caller's returns to), so its builds fork the child in between.
#if defined(__SANITIZE_ADDRESS__)
	pid_t child = fork();
#else
	pid_t child = vfork();
#endif
	if (child == 0)
		run_child(request.path.c_str(), argv.data(), envp.data(), request.keepDescriptor, reports[1]);
	int forkError = errno;
	pthread_sigmask(SIG_SETMASK, &previous, nullptr);
	close(reports[1]);
	if (child < 0) {
		close(reports[0]);
		return errno_to_status(forkError);
	}
	while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
	}
	status_t status = read_outcome(reports[0], team);
	close(reports[0]);
	return status;
}

} // namespace be::app
