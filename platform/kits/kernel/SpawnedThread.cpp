#include "kernel/SpawnedThread.h"

#include <unordered_map>

namespace be::kernel {

namespace {

struct Registry {
	std::mutex lock;
	std::unordered_map<thread_id, std::shared_ptr<SpawnedThread>> threads;
};

Registry& TheRegistry()
{
	static Registry* registry = new Registry;  // threads may outlive statics
	return *registry;
}

// The lock is held across fork() (taken before, released in both teams
// after), so the child never inherits it held by a thread it does not
// have; a forked child has none of its parent's threads. The registry is
// made here, before any thread can be making it while another forks.
struct ForkGuard {
	ForkGuard()
	{
		TheRegistry();
		pthread_atfork([] { TheRegistry().lock.lock(); },
			[] { TheRegistry().lock.unlock(); },
			[] {
				Registry& registry = TheRegistry();
				auto parents = std::move(registry.threads);
				registry.threads.clear();
				registry.lock.unlock();
			});
	}
} gForkGuard;

__attribute__((tls_model("initial-exec"))) thread_local SpawnedThread* tCurrent = NULL;

} // namespace

std::shared_ptr<SpawnedThread> find_spawned_thread(thread_id thread)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	auto found = registry.threads.find(thread);
	return found != registry.threads.end() ? found->second : nullptr;
}

void add_spawned_thread(const std::shared_ptr<SpawnedThread>& thread)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	registry.threads[thread->id] = thread;
}

void remove_spawned_thread(thread_id id, const SpawnedThread* thread)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	auto found = registry.threads.find(id);
	if (found != registry.threads.end() && found->second.get() == thread)
		registry.threads.erase(found);
}

SpawnedThread* current_spawned_thread()
{
	return tCurrent;
}

void set_current_spawned_thread(SpawnedThread* thread)
{
	tCurrent = thread;
}

} // namespace be::kernel
