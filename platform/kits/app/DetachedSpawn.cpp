#include "app/DetachedSpawn.h"

#include <errno.h>
#include <fcntl.h>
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

// What the two children leave for the caller: with vfork they share its
// memory and write here directly.
struct SpawnOutcome {
	volatile pid_t grandchild = -1;
	volatile int error = 0;
};

// The children make async-signal-safe calls only. Signals stay blocked
// until the program's dispositions are back to their defaults, so no
// handler of the caller ever runs on the shared stack.
[[noreturn]] void run_grandchild(const char* path, char** argv, char** envp, int keep,
	SpawnOutcome* outcome)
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
	outcome->error = errno;
	_exit(127);
}

// Resumes once the grandchild has exec'd (or failed to).
[[noreturn]] void run_child(const char* path, char** argv, char** envp, int keep,
	SpawnOutcome* outcome)
{
	setsid();
	pid_t grandchild = vfork();
	if (grandchild == 0)
		run_grandchild(path, argv, envp, keep, outcome);
	if (grandchild < 0)
		outcome->error = errno;
	outcome->grandchild = grandchild;
	_exit(0);
}

} // namespace

status_t spawn_detached(const SpawnRequest& request, team_id* team)
{
	std::vector<std::string> arguments = request.arguments;
	std::vector<std::string> environment = merged_environment(request.environment);
	std::vector<char*> argv = pointers(arguments);
	std::vector<char*> envp = pointers(environment);
	SpawnOutcome outcome;
	sigset_t all, previous;
	sigfillset(&all);
	pthread_sigmask(SIG_SETMASK, &all, &previous);
	// vfork rather than fork: the caller's memory is not copied and its
	// fork handlers do not run, so a launch costs little more than the exec.
	pid_t child = vfork();
	if (child == 0)
		run_child(request.path.c_str(), argv.data(), envp.data(), request.keepDescriptor, &outcome);
	int forkError = errno;
	pthread_sigmask(SIG_SETMASK, &previous, nullptr);
	if (child < 0)
		return errno_to_status(forkError);
	while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
	}
	if (outcome.error != 0)
		return errno_to_status(outcome.error);
	if (outcome.grandchild <= 0)
		return B_LAUNCH_FAILED;
	*team = team_id(outcome.grandchild);
	return B_OK;
}

} // namespace be::app
