// Time: system_time() is CLOCK_MONOTONIC, so timeouts built on it never
// jump with the wall clock.
#include <OS.h>

#include <errno.h>
#include <time.h>

namespace {

struct timespec ToTimespec(bigtime_t microseconds)
{
	struct timespec when;
	when.tv_sec = time_t(microseconds / 1000000);
	when.tv_nsec = long(microseconds % 1000000) * 1000;
	return when;
}

bigtime_t Now(clockid_t clock)
{
	struct timespec now;
	clock_gettime(clock, &now);
	return bigtime_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

} // namespace

extern "C" bigtime_t system_time(void)
{
	return Now(CLOCK_MONOTONIC);
}

extern "C" status_t snooze_until(bigtime_t time, int timeBase)
{
	if (timeBase != B_SYSTEM_TIMEBASE)
		return B_BAD_VALUE;
	if (time < 0)
		time = 0;
	struct timespec when = ToTimespec(time);
	// A signal (suspend_thread's, for one) must not cut the sleep short.
	int error;
	do {
		error = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, NULL);
	} while (error == EINTR);
	return errno_to_status(error);
}

extern "C" status_t snooze(bigtime_t microseconds)
{
	if (microseconds <= 0)
		return B_OK;
	return snooze_until(system_time() + microseconds, B_SYSTEM_TIMEBASE);
}

extern "C" uint32 real_time_clock(void)
{
	return uint32(time(NULL));
}

extern "C" bigtime_t real_time_clock_usecs(void)
{
	return Now(CLOCK_REALTIME);
}
