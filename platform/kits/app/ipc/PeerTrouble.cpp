/*
 * Rate-limits debug lines with one budget shared by all threads: each call refills it for the time
 * passed, then either spends a line and prints, or only counts itself as left out.
 */
#include "app/ipc/PeerTrouble.h"

#include "app/ipc/Socket.h"

#include <stdarg.h>
#include <stdio.h>
#include <unistd.h>

#include <mutex>

namespace be::ipc {

namespace {

constexpr double kBurst = 20;
constexpr double kLinesPerSecond = 1;

struct Budget {
	std::mutex lock;
	double lines = kBurst;
	bigtime_t refilled = MonotonicMicroseconds();
	unsigned long leftOut = 0;
};

Budget& TheBudget()
{
	static Budget* budget = new Budget;  // used by threads until the very end
	return *budget;
}

} // namespace

void report_peer_trouble(const char* format, ...)
{
	Budget& budget = TheBudget();
	unsigned long leftOut;
	{
		std::lock_guard<std::mutex> guard(budget.lock);
		bigtime_t now = MonotonicMicroseconds();
		// Fractions add up: from an empty budget, calls 0.25 s apart bring 0.25 each, so the
		// fourth one prints.
		budget.lines += double(now - budget.refilled) / 1000000 * kLinesPerSecond;
		if (budget.lines > kBurst)
			budget.lines = kBurst;
		budget.refilled = now;
		if (budget.lines < 1) {
			budget.leftOut++;
			return;
		}
		budget.lines -= 1;
		leftOut = budget.leftOut;
		budget.leftOut = 0;
	}
	// Formatting and printing happen outside the lock, so slow output does not hold up other
	// callers.
	char line[512];
	va_list arguments;
	va_start(arguments, format);
	vsnprintf(line, sizeof(line), format, arguments);
	va_end(arguments);
	if (leftOut > 0) {
		_debugPrintf("libbe: team %d: %lu more lines about misbehaving peers left out\n",
			int(getpid()), leftOut);
	}
	_debugPrintf("%s", line);
}

} // namespace be::ipc
