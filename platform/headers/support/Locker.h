// Locker.h - BLocker, a recursive lock owned by one thread at a time.
#ifndef _B_LOCKER_H
#define _B_LOCKER_H

#include <OS.h>
#include <SupportDefs.h>

class BLocker {
public:
	BLocker();
	BLocker(const char* name);
	BLocker(bool benaphoreStyle);
	BLocker(const char* name, bool benaphoreStyle);
	virtual ~BLocker();

	status_t InitCheck() const;

	// The owner may lock again; each Lock needs its Unlock.
	bool Lock();
	// B_OK, or B_TIMED_OUT when the lock did not come within timeout
	// (B_INFINITE_TIMEOUT waits for ever).
	status_t LockWithTimeout(bigtime_t timeout);
	void Unlock();

	// The owning thread, or B_ERROR when nobody holds the lock.
	thread_id LockingThread() const;
	// Whether the calling thread holds the lock.
	bool IsLocked() const;
	// How many times the owner has locked it.
	int32 CountLocks() const;
	// Threads holding or waiting for the lock.
	int32 CountLockRequests() const;

	BLocker(const BLocker&) = delete;
	BLocker& operator=(const BLocker&) = delete;

private:
	struct Mutex;

	Mutex* fMutex;
	vint32 fOwner;
	vint32 fCount;
	vint32 fRequests;
	char fName[B_OS_NAME_LENGTH];
};

#endif // _B_LOCKER_H
