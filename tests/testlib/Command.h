// Command - shell commands run by tests, bounded in time.
//
// RunCommand runs `sh -c COMMAND` in a process group of its own and
// collects its standard output (standard error passes through unless the
// command redirects it). When it has not ended at the timeout, the whole
// group is killed and the test fails, naming the command: a hung command
// fails in seconds instead of running into ctest's limit.
#ifndef TESTLIB_COMMAND_H
#define TESTLIB_COMMAND_H

#include "Wait.h"

#include <string>

namespace testlib {

struct CommandResult {
	int status = -1;        // the exit status; 128 + signal when killed by one
	std::string output;     // what it wrote to standard output
	bool timedOut = false;  // killed at the timeout
};

CommandResult RunCommand(const std::string& command,
	std::chrono::milliseconds timeout = kWaitTimeout);

// Its standard output (what came before the timeout).
std::string CommandOutput(const std::string& command,
	std::chrono::milliseconds timeout = kWaitTimeout);

// Its exit status, -1 when it did not end in time.
int CommandStatus(const std::string& command, std::chrono::milliseconds timeout = kWaitTimeout);

} // namespace testlib

#endif
