/*
 * Checks the recursive lock and its scope guard, both within one thread and between threads.
 * Ownership belongs to a thread: the owner may lock again and must unlock as many times, while
 * others wait or time out. Guard tests count locks and unlocks to show that the destructor
 * releases only what the guard still holds.
 */
#include <Autolock.h>
#include <Locker.h>
#include <OS.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(BLockerTest, RecursiveLockingByOneThread)
{
	BLocker locker("test locker");
	EXPECT_EQ(locker.InitCheck(), B_OK);
	EXPECT_FALSE(locker.IsLocked());
	EXPECT_EQ(locker.LockingThread(), B_ERROR);
	ASSERT_TRUE(locker.Lock());
	ASSERT_TRUE(locker.Lock());
	EXPECT_EQ(locker.CountLocks(), 2);
	EXPECT_TRUE(locker.IsLocked());
	EXPECT_EQ(locker.LockingThread(), find_thread(NULL));
	// Two locks need two unlocks, so the first only lowers the count and the thread remains the
	// owner.
	locker.Unlock();
	EXPECT_TRUE(locker.IsLocked());
	EXPECT_EQ(locker.CountLocks(), 1);
	locker.Unlock();
	EXPECT_FALSE(locker.IsLocked());
	EXPECT_EQ(locker.LockingThread(), B_ERROR);
}

TEST(BLockerTest, OtherThreadTimesOutThenGetsTheLock)
{
	BLocker locker;
	ASSERT_TRUE(locker.Lock());
	std::atomic<status_t> timedOut{B_ERROR};
	std::atomic<bool> sawOwner{true};
	// Joining at once keeps the lock held by this thread for the whole wait, so the attempt can
	// only time out.
	std::thread([&] {
		sawOwner = locker.IsLocked();
		bigtime_t start = system_time();
		timedOut = locker.LockWithTimeout(30000);
		// Returning before the 30000 microseconds are up is recorded as B_ERROR, so the one check
		// after the join covers both result and duration.
		if (system_time() - start < 30000)
			timedOut = B_ERROR;
	}).join();
	EXPECT_EQ(timedOut.load(), B_TIMED_OUT);
	EXPECT_FALSE(sawOwner.load());
	EXPECT_EQ(locker.CountLocks(), 1);

	std::atomic<status_t> acquired{B_ERROR};
	std::atomic<thread_id> owner{-1};
	// The unlock below may come before or after this thread starts waiting; either way it gets the
	// lock. The five-second limit keeps a failure from hanging the test.
	std::thread waiter([&] {
		acquired = locker.LockWithTimeout(5000000);
		owner = locker.LockingThread();
		locker.Unlock();
	});
	locker.Unlock();
	waiter.join();
	EXPECT_EQ(acquired.load(), B_OK);
	EXPECT_NE(owner.load(), find_thread(NULL));
	EXPECT_FALSE(locker.IsLocked());
}

TEST(BLockerTest, ZeroTimeoutOnlyTries)
{
	BLocker locker;
	ASSERT_TRUE(locker.Lock());
	status_t result = B_ERROR;
	std::thread([&] { result = locker.LockWithTimeout(0); }).join();
	EXPECT_EQ(result, B_TIMED_OUT);
	// The owner itself always gets in again.
	EXPECT_EQ(locker.LockWithTimeout(0), B_OK);
	locker.Unlock();
	locker.Unlock();
}

TEST(BLockerTest, ExcludesOtherThreads)
{
	BLocker locker;
	// Deliberately a plain integer: only the lock keeps the three threads' 20000 increments each
	// from being lost.
	int64 counter = 0;
	auto work = [&] {
		for (int i = 0; i < 20000; i++) {
			BAutolock lock(locker);
			counter++;
		}
	};
	std::thread a(work), b(work), c(work);
	a.join();
	b.join();
	c.join();
	EXPECT_EQ(counter, 60000);
}

// Anything with bool Lock() and void Unlock() works as a looper does.
struct FakeLooper {
	bool lockable = true;
	int locks = 0;
	bool Lock()
	{
		if (lockable)
			locks++;
		return lockable;
	}
	void Unlock() { locks--; }
};

TEST(BAutolockTest, ReleasesAtScopeEndAndOnlyWhenLocked)
{
	BLocker locker;
	{
		BAutolock lock(&locker);
		EXPECT_TRUE(lock.IsLocked());
		EXPECT_TRUE(locker.IsLocked());
	}
	EXPECT_FALSE(locker.IsLocked());
	{
		BAutolock lock(locker);
		// After this early release the destructor must not unlock a second time.
		lock.Unlock();
		EXPECT_FALSE(locker.IsLocked());
	}
	EXPECT_FALSE(locker.IsLocked());

	FakeLooper looper;
	{
		BAutolock lock(&looper);
		EXPECT_TRUE(lock.IsLocked());
		EXPECT_EQ(looper.locks, 1);
	}
	EXPECT_EQ(looper.locks, 0);
	looper.lockable = false;
	{
		// Lock fails here, so an unlock by the destructor would take the count to -1.
		BAutolock lock(&looper);
		EXPECT_FALSE(lock.IsLocked());
	}
	EXPECT_EQ(looper.locks, 0);
	// The cast picks the BLocker pointer constructor; a null locker gives a guard that holds
	// nothing.
	BAutolock none(static_cast<BLocker*>(NULL));
	EXPECT_FALSE(none.IsLocked());
}

} // namespace
