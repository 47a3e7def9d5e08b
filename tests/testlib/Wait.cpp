/*
 * Bounds waits by a timeout, for conditions, child processes and descriptors. ReapWithin rests on
 * WaitForExit, which polls through WaitUntil; ReadableBy sleeps in poll instead.
 */
#include "Wait.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <thread>

namespace testlib {

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
	auto deadline = std::chrono::steady_clock::now() + timeout;
	std::chrono::microseconds pause{200};
	while (!done()) {
		// The condition is asked before the clock, so even a zero timeout checks once.
		if (std::chrono::steady_clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(pause);
		// The pauses run 200, 400 and so on to 12800 microseconds, then stay at 20 ms.
		pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
	}
	return true;
}

bool WaitForExit(pid_t child, int* status, std::chrono::milliseconds timeout)
{
	return WaitUntil([&] {
		pid_t result = waitpid(child, status, WNOHANG);
		if (result < 0 && errno == ECHILD)
			*status = -1;  // reaped elsewhere: no status to tell
		return result == child || (result < 0 && errno != EINTR);
	}, timeout);
}

bool ReapWithin(pid_t child, int* status, std::chrono::milliseconds timeout)
{
	if (WaitForExit(child, status, timeout))
		return true;
	kill(child, SIGKILL);
	waitpid(child, status, 0);
	return false;
}

bool ReadableBy(int fd, std::chrono::steady_clock::time_point deadline)
{
	for (;;) {
		// Rounding up turns 0.3 ms into 1, so the wait does not end early.
		auto left = std::chrono::ceil<std::chrono::milliseconds>(
			deadline - std::chrono::steady_clock::now());
		if (left.count() <= 0)
			return false;
		pollfd ready = { fd, POLLIN, 0 };
		int polled = poll(&ready, 1, int(left.count()));
		if (polled > 0)
			return true;
		// After a signal the loop goes round with the time that is left.
		if (polled == 0 || errno != EINTR)
			return false;
	}
}

} // namespace testlib
