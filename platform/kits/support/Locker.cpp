// BLocker: a plain mutex plus the owner and a recursion count. Only the
// owner touches fCount, so the mutex itself needs no recursion support.
#include <Locker.h>

#include <errno.h>
#include <pthread.h>
#include <string.h>
#include <time.h>

struct BLocker::Mutex {
	pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
	~Mutex() { pthread_mutex_destroy(&mutex); }
};

namespace {

// Turns a relative timeout in microseconds into an absolute time. At system time 5000000, a
// timeout of 1500000 gives 6500000, hence 6 seconds and 500000000 nanoseconds.
struct timespec MonotonicDeadline(bigtime_t timeout)
{
	bigtime_t deadline = system_time() + timeout;
	struct timespec when;
	when.tv_sec = time_t(deadline / 1000000);
	when.tv_nsec = long(deadline % 1000000) * 1000;
	return when;
}

// Waits on the monotonic clock, as BeOS timeouts do. ThreadSanitizer (GCC
// 12) does not know pthread_mutex_clocklock and would not see the lock
// taken, so its builds wait on the realtime clock.
int TimedLock(pthread_mutex_t* mutex, bigtime_t timeout)
{
#if defined(__SANITIZE_THREAD__)
	struct timespec now;
	clock_gettime(CLOCK_REALTIME, &now);
	bigtime_t deadline = bigtime_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000 + timeout;
	struct timespec when = { time_t(deadline / 1000000), long(deadline % 1000000) * 1000 };
	return pthread_mutex_timedlock(mutex, &when);
#else
	struct timespec deadline = MonotonicDeadline(timeout);
	return pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &deadline);
#endif
}

} // namespace

BLocker::BLocker()
	: BLocker("some BLocker", true)
{
}

BLocker::BLocker(const char* name)
	: BLocker(name, true)
{
}

BLocker::BLocker(bool benaphoreStyle)
	: BLocker("some BLocker", benaphoreStyle)
{
}

// The style flag is ignored, so both styles behave alike. An owner of -1 means unlocked, which
// LockingThread() relies on when it treats negative owners as none.
BLocker::BLocker(const char* name, bool)
	: fMutex(new Mutex), fOwner(-1), fCount(0), fRequests(0)
{
	strncpy(fName, name != NULL ? name : "", sizeof(fName) - 1);
	// strncpy() adds no terminator when the name fills the buffer.
	fName[sizeof(fName) - 1] = '\0';
}

BLocker::~BLocker()
{
	delete fMutex;
}

status_t BLocker::InitCheck() const
{
	return fMutex != NULL ? B_OK : B_NO_INIT;
}

bool BLocker::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLocker::LockWithTimeout(bigtime_t timeout)
{
	thread_id self = find_thread(NULL);
	// A relaxed load is enough: only this thread ever stores its own ID here, so another thread's
	// change can never make the test true. Nested locks just raise fCount and do not count as
	// requests.
	if (__atomic_load_n(&fOwner, __ATOMIC_RELAXED) == self) {
		fCount = fCount + 1;
		return B_OK;
	}
	// Counts waiting threads as well as the holder; a failed attempt takes its request back below.
	__atomic_add_fetch(&fRequests, 1, __ATOMIC_RELAXED);
	int error;
	if (timeout == B_INFINITE_TIMEOUT) {
		error = pthread_mutex_lock(&fMutex->mutex);
	} else if (timeout <= 0) {
		error = pthread_mutex_trylock(&fMutex->mutex);
		// A lock that is taken when the caller will not wait is reported as B_TIMED_OUT, the same
		// as a wait that ran out, and not as B_BUSY.
		if (error == EBUSY)
			error = ETIMEDOUT;
	} else {
		error = TimedLock(&fMutex->mutex, timeout);
	}
	if (error != 0) {
		__atomic_sub_fetch(&fRequests, 1, __ATOMIC_RELAXED);
		return error == ETIMEDOUT ? B_TIMED_OUT : errno_to_status(error);
	}
	__atomic_store_n(&fOwner, self, __ATOMIC_RELAXED);
	fCount = 1;
	return B_OK;
}

void BLocker::Unlock()
{
	// A call from a thread that does not hold the lock does nothing.
	if (!IsLocked())
		return;
	fCount = fCount - 1;
	if (fCount > 0)
		return;
	// The owner has to be cleared while the mutex is still held. After the unlock another thread
	// could have stored its ID already, and this would wipe it out.
	__atomic_store_n(&fOwner, -1, __ATOMIC_RELAXED);
	__atomic_sub_fetch(&fRequests, 1, __ATOMIC_RELAXED);
	pthread_mutex_unlock(&fMutex->mutex);
}

thread_id BLocker::LockingThread() const
{
	thread_id owner = __atomic_load_n(&fOwner, __ATOMIC_RELAXED);
	return owner >= 0 ? owner : B_ERROR;
}

bool BLocker::IsLocked() const
{
	return __atomic_load_n(&fOwner, __ATOMIC_RELAXED) == find_thread(NULL);
}

int32 BLocker::CountLocks() const
{
	return fCount;
}

int32 BLocker::CountLockRequests() const
{
	return __atomic_load_n(&fRequests, __ATOMIC_RELAXED);
}
