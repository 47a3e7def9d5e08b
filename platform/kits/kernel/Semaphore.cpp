// Semaphores of the caller's team. Waiters queue in order and are served
// first come, first served, as BeOS's were: a release hands units to the
// head of the queue, so a thread that asks for many units is not starved
// by a stream of small requests.
#include <OS.h>

#include <pthread.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "kernel/SpawnedThread.h"
#include "kernel/ThreadSelf.h"

namespace {

struct Waiter {
	int32 count;
	bool granted = false;
};

struct Semaphore {
	sem_id id;
	char name[B_OS_NAME_LENGTH] = "";
	std::mutex lock;
	std::condition_variable changed;
	// Under lock:
	int32 count;
	bool deleted = false;
	thread_id latestHolder = -1;
	std::deque<Waiter*> queue;

	// Hands units to the waiters at the head while they can be served.
	void Grant()
	{
		bool woke = false;
		while (!queue.empty() && queue.front()->count <= count) {
			count -= queue.front()->count;
			queue.front()->granted = true;
			queue.pop_front();
			woke = true;
		}
		if (woke)
			changed.notify_all();
	}

	int32 Waited() const
	{
		int32 total = 0;
		for (const Waiter* waiter : queue)
			total += waiter->count;
		return total;
	}
};

struct SemaphoreTable {
	std::mutex lock;
	sem_id nextId = 1;
	std::unordered_map<sem_id, std::shared_ptr<Semaphore>> semaphores;
};

SemaphoreTable& TheTable()
{
	static SemaphoreTable* table = new SemaphoreTable;  // used until the end
	return *table;
}

// The table's lock is held across fork(), so that a child that makes or
// deletes semaphores never finds it held by a thread it does not have.
// The table is made here, before any thread can be making it.
struct ForkGuard {
	ForkGuard()
	{
		TheTable();
		pthread_atfork([] { TheTable().lock.lock(); }, [] { TheTable().lock.unlock(); },
			[] { TheTable().lock.unlock(); });
	}
} gForkGuard;

std::shared_ptr<Semaphore> Find(sem_id id)
{
	SemaphoreTable& table = TheTable();
	std::lock_guard<std::mutex> guard(table.lock);
	auto found = table.semaphores.find(id);
	return found != table.semaphores.end() ? found->second : nullptr;
}

using Clock = std::chrono::steady_clock;

// steady_clock and system_time() are both CLOCK_MONOTONIC.
Clock::time_point Deadline(uint32 flags, bigtime_t timeout)
{
	bigtime_t absolute = (flags & B_ABSOLUTE_TIMEOUT) != 0 ? timeout : system_time() + timeout;
	return Clock::time_point(std::chrono::microseconds(absolute));
}

// Lets get_thread_info() show what a thread of the kits waits for.
struct WaitingOn {
	be::kernel::SpawnedThread* thread = be::kernel::current_spawned_thread();
	WaitingOn(sem_id sem)
	{
		if (thread != NULL)
			__atomic_store_n(&thread->waitingOn, sem, __ATOMIC_RELEASE);
	}
	~WaitingOn()
	{
		if (thread != NULL)
			__atomic_store_n(&thread->waitingOn, -1, __ATOMIC_RELEASE);
	}
};

} // namespace

extern "C" sem_id create_sem(int32 count, const char* name)
{
	if (count < 0)
		return B_BAD_VALUE;
	auto semaphore = std::make_shared<Semaphore>();
	semaphore->count = count;
	strncpy(semaphore->name, name != NULL ? name : "unnamed semaphore",
		sizeof(semaphore->name) - 1);
	SemaphoreTable& table = TheTable();
	std::lock_guard<std::mutex> guard(table.lock);
	if (table.nextId <= 0)
		return B_NO_MORE_SEMS;
	semaphore->id = table.nextId++;
	table.semaphores[semaphore->id] = semaphore;
	return semaphore->id;
}

extern "C" status_t delete_sem(sem_id id)
{
	std::shared_ptr<Semaphore> semaphore;
	{
		SemaphoreTable& table = TheTable();
		std::lock_guard<std::mutex> guard(table.lock);
		auto found = table.semaphores.find(id);
		if (found == table.semaphores.end())
			return B_BAD_SEM_ID;
		semaphore = found->second;
		table.semaphores.erase(found);
	}
	std::lock_guard<std::mutex> guard(semaphore->lock);
	semaphore->deleted = true;
	semaphore->queue.clear();
	semaphore->changed.notify_all();
	return B_OK;
}

extern "C" status_t acquire_sem(sem_id id)
{
	return acquire_sem_etc(id, 1, 0, 0);
}

extern "C" status_t acquire_sem_etc(sem_id id, int32 count, uint32 flags, bigtime_t timeout)
{
	if (count <= 0)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> semaphore = Find(id);
	if (semaphore == nullptr)
		return B_BAD_SEM_ID;
	bool timed = (flags & (B_RELATIVE_TIMEOUT | B_ABSOLUTE_TIMEOUT)) != 0
		&& timeout != B_INFINITE_TIMEOUT;
	std::unique_lock<std::mutex> lock(semaphore->lock);
	if (semaphore->queue.empty() && semaphore->count >= count) {
		semaphore->count -= count;
		semaphore->latestHolder = be::kernel::current_thread_id();
		return B_OK;
	}
	if (timed && (flags & B_RELATIVE_TIMEOUT) != 0 && timeout <= 0)
		return B_WOULD_BLOCK;
	Waiter waiter{count};
	semaphore->queue.push_back(&waiter);
	WaitingOn waitingOn(id);
	auto served = [&] { return waiter.granted || semaphore->deleted; };
	if (!timed)
		semaphore->changed.wait(lock, served);
	else if (!semaphore->changed.wait_until(lock, Deadline(flags, timeout), served)) {
		semaphore->queue.erase(
			std::find(semaphore->queue.begin(), semaphore->queue.end(), &waiter));
		// Units this waiter held back may now serve those behind it.
		semaphore->Grant();
		return B_TIMED_OUT;
	}
	if (!waiter.granted)
		return B_BAD_SEM_ID;
	semaphore->latestHolder = be::kernel::current_thread_id();
	return B_OK;
}

extern "C" status_t release_sem(sem_id id)
{
	return release_sem_etc(id, 1, 0);
}

extern "C" status_t release_sem_etc(sem_id id, int32 count, uint32 flags)
{
	if (count <= 0)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> semaphore = Find(id);
	if (semaphore == nullptr)
		return B_BAD_SEM_ID;
	std::lock_guard<std::mutex> guard(semaphore->lock);
	semaphore->count += count;
	semaphore->Grant();
	return B_OK;
}

extern "C" status_t get_sem_count(sem_id id, int32* count)
{
	if (count == NULL)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> semaphore = Find(id);
	if (semaphore == nullptr)
		return B_BAD_SEM_ID;
	std::lock_guard<std::mutex> guard(semaphore->lock);
	*count = semaphore->queue.empty() ? semaphore->count : -semaphore->Waited();
	return B_OK;
}

extern "C" status_t get_sem_info(sem_id id, sem_info* info)
{
	if (info == NULL)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> semaphore = Find(id);
	if (semaphore == nullptr)
		return B_BAD_SEM_ID;
	std::lock_guard<std::mutex> guard(semaphore->lock);
	memset(info, 0, sizeof(*info));
	info->sem = id;
	info->team = getpid();
	memcpy(info->name, semaphore->name, sizeof(info->name));
	info->count = semaphore->queue.empty() ? semaphore->count : -semaphore->Waited();
	info->latest_holder = semaphore->latestHolder;
	return B_OK;
}
