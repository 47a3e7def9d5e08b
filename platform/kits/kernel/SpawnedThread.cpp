#include "kernel/SpawnedThread.h"

#include <unordered_map>

namespace be::kernel {

namespace {

// A forked child has none of its parent's threads. Its fork handler only
// marks them so (a fork handler must not free memory: another thread may
// have held the allocator's lock); the child drops them at its first use.
class Registry {
public:
	// The registry's threads, under the held lock.
	using Map = std::unordered_map<thread_id, std::shared_ptr<SpawnedThread>>;
	Map& Threads()
	{
		if (fForked) {
			fThreads.clear();
			fForked = false;
		}
		return fThreads;
	}

	std::mutex lock;

	// The lock is held across fork() (taken before, released in both
	// teams after), so the child never inherits it held by a thread it
	// does not have.
	void BeforeFork() { lock.lock(); }
	void ParentAfterFork() { lock.unlock(); }
	void ChildAfterFork()
	{
		fForked = true;
		lock.unlock();
	}

private:
	Map fThreads;
	bool fForked = false;
};

Registry& TheRegistry()
{
	static Registry* registry = new Registry;  // threads may outlive statics
	return *registry;
}

// The registry is made here, before any thread can be making it while
// another forks.
struct ForkGuard {
	ForkGuard()
	{
		TheRegistry();
		pthread_atfork([] { TheRegistry().BeforeFork(); }, [] { TheRegistry().ParentAfterFork(); },
			[] { TheRegistry().ChildAfterFork(); });
	}
} gForkGuard;

__attribute__((tls_model("initial-exec"))) thread_local SpawnedThread* tCurrent = NULL;

} // namespace

std::shared_ptr<SpawnedThread> find_spawned_thread(thread_id thread)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	Registry::Map& threads = registry.Threads();
	auto found = threads.find(thread);
	return found != threads.end() ? found->second : nullptr;
}

void add_spawned_thread(const std::shared_ptr<SpawnedThread>& thread)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	registry.Threads()[thread->id] = thread;
}

void remove_spawned_thread(thread_id id, const SpawnedThread* thread)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	Registry::Map& threads = registry.Threads();
	auto found = threads.find(id);
	if (found != threads.end() && found->second.get() == thread)
		threads.erase(found);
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
