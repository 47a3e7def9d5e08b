// Wait - bounded waits for tests.
//
// Every wait a test makes ends after a timeout, so that a hang fails the
// test in seconds, saying what it waited for, instead of running into
// ctest's limit. The default is generous for a loaded machine.
#ifndef TESTLIB_WAIT_H
#define TESTLIB_WAIT_H

#include <sys/types.h>

#include <chrono>
#include <functional>

namespace testlib {

constexpr std::chrono::milliseconds kWaitTimeout{15000};

// Asks done() until it is true (then true) or the time is up (then false).
// It is asked often at first, then every 20 ms.
bool WaitUntil(const std::function<bool()>& done,
	std::chrono::milliseconds timeout = kWaitTimeout);

// Waits for the child to end: true with waitpid's status in *status, or
// false when it still runs at the timeout (it is left running).
bool WaitForExit(pid_t child, int* status, std::chrono::milliseconds timeout = kWaitTimeout);

// WaitForExit, and a child still running at the timeout is killed (SIGKILL)
// and reaped: false then, with *status its death.
bool ReapWithin(pid_t child, int* status, std::chrono::milliseconds timeout = kWaitTimeout);

// Waits until the descriptor has something to read (or its end); false
// at the deadline.
bool ReadableBy(int fd, std::chrono::steady_clock::time_point deadline);

} // namespace testlib

#endif
