/*
 * Checks counts, timeouts, hand-off between threads, deletion under waiters and the order of
 * service. A negative count tells how many units are being waited for, and the threaded tests
 * build on that: they poll get_sem_count until their waiters have queued, then release or delete.
 * Without that wait the release could come first, and the test would pass without a thread having
 * blocked.
 */
#include <OS.h>

#include <gtest/gtest.h>

#include "Wait.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(SemaphoreTest, CountsAndNonBlockingTries)
{
	sem_id sem = create_sem(2, "pair");
	ASSERT_GT(sem, 0);
	int32 count = -99;
	EXPECT_EQ(get_sem_count(sem, &count), B_OK);
	EXPECT_EQ(count, 2);
	EXPECT_EQ(acquire_sem(sem), B_OK);
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_OK);
	// Two takes have brought the count from 2 to 0. A relative timeout of 0 then fails with
	// B_WOULD_BLOCK, not B_TIMED_OUT.
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);
	EXPECT_EQ(release_sem_etc(sem, 3, 0), B_OK);
	EXPECT_EQ(acquire_sem_etc(sem, 3, B_TIMEOUT, 0), B_OK);
	EXPECT_EQ(get_sem_count(sem, &count), B_OK);
	EXPECT_EQ(count, 0);
	sem_info info;
	ASSERT_EQ(get_sem_info(sem, &info), B_OK);
	EXPECT_STREQ(info.name, "pair");
	EXPECT_EQ(info.latest_holder, find_thread(NULL));
	EXPECT_EQ(acquire_sem_etc(sem, 0, 0, 0), B_BAD_VALUE);
	EXPECT_EQ(release_sem_etc(sem, -1, 0), B_BAD_VALUE);
	EXPECT_EQ(create_sem(-1, "negative"), B_BAD_VALUE);
	EXPECT_EQ(delete_sem(sem), B_OK);
}

TEST(SemaphoreTest, TimeoutsRelativeAndAbsolute)
{
	sem_id sem = create_sem(0, "empty");
	bigtime_t start = system_time();
	// Timeouts are in microseconds, so this waits 20 ms.
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 20000), B_TIMED_OUT);
	EXPECT_GE(system_time() - start, 20000);
	start = system_time();
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_ABSOLUTE_TIMEOUT, start + 20000), B_TIMED_OUT);
	EXPECT_GE(system_time(), start + 20000);
	// A deadline one second in the past counts as timed out.
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_ABSOLUTE_TIMEOUT, start - 1000000), B_TIMED_OUT);
	// A timed-out waiter leaves no trace in the count.
	int32 count = -99;
	EXPECT_EQ(get_sem_count(sem, &count), B_OK);
	EXPECT_EQ(count, 0);
	delete_sem(sem);
}

TEST(SemaphoreTest, ReleaseWakesAWaiterInAnotherThread)
{
	sem_id sem = create_sem(0, "handoff");
	std::atomic<status_t> result{B_ERROR};
	// The ten-second limit lets join() return even if the release fails to wake the thread.
	std::thread waiter([&] { result = acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 10000000); });
	int32 count = 0;
	ASSERT_TRUE(testlib::WaitUntil([&] { return get_sem_count(sem, &count) == B_OK && count != 0; }))
		<< "the waiter never queued";
	EXPECT_EQ(count, -1);
	EXPECT_EQ(release_sem(sem), B_OK);
	waiter.join();
	EXPECT_EQ(result.load(), B_OK);
	delete_sem(sem);
}

TEST(SemaphoreTest, DeletionWakesEveryWaiter)
{
	sem_id sem = create_sem(0, "doomed");
	std::atomic<int> started{0};
	// Each thread writes its own element and the joins come before the reads, so no lock is
	// needed. B_OK as the start value makes a result that was not stored fail the check.
	std::vector<status_t> results(3, B_OK);
	std::vector<std::thread> waiters;
	for (int i = 0; i < 3; i++) {
		waiters.emplace_back([&, i] {
			started++;
			// One waiter has no timeout and two have one, so that deletion is tried on both ways
			// of waiting.
			results[size_t(i)] = i == 0 ? acquire_sem(sem)
				: acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 10000000);
		});
	}
	int32 count = 0;
	ASSERT_TRUE(testlib::WaitUntil([&] { return get_sem_count(sem, &count) == B_OK && count <= -3; }))
		<< "the waiters never queued: count " << count;
	EXPECT_EQ(delete_sem(sem), B_OK);
	for (std::thread& waiter : waiters)
		waiter.join();
	for (status_t result : results)
		EXPECT_EQ(result, B_BAD_SEM_ID);
	EXPECT_EQ(acquire_sem(sem), B_BAD_SEM_ID);
	EXPECT_EQ(release_sem(sem), B_BAD_SEM_ID);
	EXPECT_EQ(delete_sem(sem), B_BAD_SEM_ID);
	EXPECT_EQ(get_sem_count(sem, &count), B_BAD_SEM_ID);
}

// A large request at the head of the queue is not overtaken by a small
// one that came later.
TEST(SemaphoreTest, WaitersAreServedInOrder)
{
	sem_id sem = create_sem(0, "fifo");
	std::vector<int> order;
	std::mutex orderLock;
	auto waiter = [&](int32 count, int tag) {
		// count and tag are copied because they end with the outer call; sem, order and orderLock
		// are used by reference and must outlive the thread.
		return std::thread([&, count, tag] {
			if (acquire_sem_etc(sem, count, 0, 0) == B_OK) {
				std::lock_guard<std::mutex> guard(orderLock);
				order.push_back(tag);
			}
		});
	};
	// Counts units, not threads: big's request for 3 gives -3, and small's for 1 makes it -4.
	auto waitForQueue = [&](int32 waited) {
		int32 count = 0;
		EXPECT_TRUE(testlib::WaitUntil(
			[&] { return get_sem_count(sem, &count) == B_OK && count <= -waited; }))
			<< "the queue never held " << waited << ": count " << count;
	};
	std::thread big = waiter(3, 1);
	waitForQueue(3);
	std::thread small = waiter(1, 2);
	waitForQueue(4);
	// Units are handed out inside release_sem_etc: the count shows at once
	// whether a waiter was served (and only a served one records itself).
	release_sem_etc(sem, 1, 0);
	int32 count = 0;
	ASSERT_EQ(get_sem_count(sem, &count), B_OK);
	// One unit is too few for big, and small may not overtake it, so 3 + 1 units are still waited
	// for.
	EXPECT_EQ(count, -4);
	{
		std::lock_guard<std::mutex> guard(orderLock);
		EXPECT_TRUE(order.empty());
	}
	release_sem_etc(sem, 2, 0);
	// Joining big before small is released makes tag 1 the first entry; otherwise the two threads
	// could record themselves in either order.
	big.join();
	ASSERT_EQ(get_sem_count(sem, &count), B_OK);
	EXPECT_EQ(count, -1);
	release_sem(sem);
	small.join();
	EXPECT_EQ(order, (std::vector<int>{1, 2}));
	delete_sem(sem);
}

} // namespace
