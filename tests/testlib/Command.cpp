/*
 * Runs a shell command under one deadline that covers both reading its output and waiting for its
 * exit. RunCommand forks, ReadAll drains the pipe, and only then does WaitForExit ask for the
 * status: waiting first could hang on a child blocked by a full pipe. CommandOutput and
 * CommandStatus each pass on one part of the result.
 */
#include "Command.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace testlib {

namespace {

using Clock = std::chrono::steady_clock;

// Reads until end of file or the deadline; false at the deadline.
bool ReadAll(int fd, Clock::time_point deadline, std::string* output)
{
	char buffer[65536];
	while (ReadableBy(fd, deadline)) {
		ssize_t got = read(fd, buffer, sizeof(buffer));
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			return true;
		output->append(buffer, size_t(got));
	}
	return false;
}

int ExitStatus(int status)
{
	if (WIFEXITED(status))
		return WEXITSTATUS(status);
	return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

} // namespace

CommandResult RunCommand(const std::string& command, std::chrono::milliseconds timeout)
{
	CommandResult result;
	Clock::time_point deadline = Clock::now() + timeout;
	int fds[2];
	if (pipe2(fds, O_CLOEXEC) != 0)
		return result;
	pid_t child = fork();
	if (child == 0) {
		// The group takes the child's pid as its id, so kill(-child) below also reaches what the
		// shell started.
		setpgid(0, 0);
		dup2(fds[1], STDOUT_FILENO);
		execl("/bin/sh", "sh", "-c", command.c_str(), (char*)nullptr);
		_exit(127);
	}
	close(fds[1]);
	if (child < 0) {
		close(fds[0]);
		return result;
	}
	setpgid(child, child);  // whichever of the two runs first
	// End of file needs every holder of the write end to let go, so a background process that
	// keeps standard output open delays it.
	bool ended = ReadAll(fds[0], deadline, &result.output);
	close(fds[0]);
	int status = 0;
	auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
	// With no time left the wait is zero, and WaitForExit still asks once.
	if (ended && WaitForExit(child, &status, std::max(left, std::chrono::milliseconds(0)))) {
		result.status = ExitStatus(status);
		return result;
	}
	kill(-child, SIGKILL);
	waitpid(child, nullptr, 0);
	result.timedOut = true;
	ADD_FAILURE() << "`" << command << "` did not end within " << timeout.count() << " ms";
	return result;
}

std::string CommandOutput(const std::string& command, std::chrono::milliseconds timeout)
{
	return RunCommand(command, timeout).output;
}

int CommandStatus(const std::string& command, std::chrono::milliseconds timeout)
{
	return RunCommand(command, timeout).status;
}

} // namespace testlib
