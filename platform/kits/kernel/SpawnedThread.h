// The threads the caller's team started with spawn_thread(): what their
// creator and their waiters need to know beyond what the kernel keeps.
#ifndef KERNEL_SPAWNED_THREAD_H
#define KERNEL_SPAWNED_THREAD_H

#include <OS.h>

#include <pthread.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace be::kernel {

struct SpawnedThread {
	enum class State { kSuspended, kRunning, kExited };

	thread_func func = NULL;
	void* data = NULL;
	std::string name;
	int32 priority = B_NORMAL_PRIORITY;
	pthread_t handle{};

	std::mutex lock;
	std::condition_variable changed;
	// Under lock:
	thread_id id = -1;
	State state = State::kSuspended;
	status_t exitValue = B_INTERRUPTED;
	int32 waiters = 0;
	bool joinable = true;

	// The futex word suspend_thread() parks the thread on (1: stay put).
	int32 suspended = 0;
	// The semaphore the thread is blocked on, or -1.
	sem_id waitingOn = -1;
};

std::shared_ptr<SpawnedThread> find_spawned_thread(thread_id thread);
void add_spawned_thread(const std::shared_ptr<SpawnedThread>& thread);
// Removes the entry if it still is the given one (the id may be reused).
void remove_spawned_thread(thread_id id, const SpawnedThread* thread);
// The record of the calling thread, or NULL for threads the kits did not
// start. Safe in signal handlers.
SpawnedThread* current_spawned_thread();
void set_current_spawned_thread(SpawnedThread* thread);

} // namespace be::kernel

#endif
