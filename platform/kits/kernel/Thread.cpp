// Threads: spawn_thread() starts a pthread that parks on its record until
// resumed, so BeOS's "created suspended" holds; the id it reports is the
// kernel's thread id.
#include <OS.h>

#include <errno.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

#include "kernel/SpawnedThread.h"
#include "kernel/ThreadNameTable.h"
#include "kernel/ThreadSelf.h"

using be::kernel::SpawnedThread;
using State = SpawnedThread::State;

namespace {

// Runs when the thread ends in any way: returning, exit_thread() or
// kill_thread() (both unwind the stack).
struct ExitGuard {
	SpawnedThread* thread;

	~ExitGuard()
	{
		be::kernel::forget_thread(thread->id);
		std::lock_guard<std::mutex> guard(thread->lock);
		thread->state = State::kExited;
		// Nobody waits: nobody will join either.
		if (thread->waiters == 0) {
			pthread_detach(pthread_self());
			thread->joinable = false;
		}
		thread->changed.notify_all();
	}
};

void* ThreadMain(void* argument)
{
	std::shared_ptr<SpawnedThread> thread(
		std::move(*static_cast<std::shared_ptr<SpawnedThread>*>(argument)));
	delete static_cast<std::shared_ptr<SpawnedThread>*>(argument);
	be::kernel::set_current_spawned_thread(thread.get());
	thread_id id = be::kernel::current_thread_id();
	be::kernel::name_thread(id, thread->name.c_str());
	be::kernel::set_named_priority(id, thread->priority);
	ExitGuard exitGuard{thread.get()};
	{
		std::unique_lock<std::mutex> lock(thread->lock);
		thread->id = id;
		thread->changed.notify_all();
		thread->changed.wait(lock, [&] { return thread->state != State::kSuspended; });
	}
	status_t result = thread->func(thread->data);
	std::lock_guard<std::mutex> guard(thread->lock);
	thread->exitValue = result;
	return NULL;
}

// Parks the thread for suspend_thread() until resume_thread() clears its
// word.
void SuspendHandler(int)
{
	int savedErrno = errno;
	if (SpawnedThread* self = be::kernel::current_spawned_thread()) {
		while (__atomic_load_n(&self->suspended, __ATOMIC_ACQUIRE) != 0)
			syscall(SYS_futex, &self->suspended, FUTEX_WAIT_PRIVATE, 1, NULL, NULL, 0);
	}
	errno = savedErrno;
}

int SuspendSignal()
{
	static const int kSignal = [] {
		int signal = SIGRTMAX - 2;
		struct sigaction action = {};
		action.sa_handler = SuspendHandler;
		action.sa_flags = SA_RESTART;
		sigemptyset(&action.sa_mask);
		sigaction(signal, &action, NULL);
		return signal;
	}();
	return kSignal;
}

// An ended thread lingers a moment in the kernel (and in its list of the
// team's threads) after its record says it ended, and even after a join:
// that returns once the kernel has cleared the thread's id, just before
// it forgets the thread.
void WaitUntilGone(thread_id thread)
{
	std::string path = "/proc/self/task/" + std::to_string(thread);
	for (int i = 0; i < 1000 && access(path.c_str(), F_OK) == 0; i++)
		usleep(200);
}

} // namespace

extern "C" thread_id spawn_thread(thread_func func, const char* name, int32 priority,
	void* data)
{
	if (func == NULL)
		return B_BAD_VALUE;
	auto thread = std::make_shared<SpawnedThread>();
	thread->func = func;
	thread->data = data;
	thread->name = name != NULL ? name : "unnamed thread";
	thread->priority = priority;
	auto* argument = new std::shared_ptr<SpawnedThread>(thread);
	if (pthread_create(&thread->handle, NULL, ThreadMain, argument) != 0) {
		delete argument;
		return B_NO_MORE_THREADS;
	}
	std::unique_lock<std::mutex> lock(thread->lock);
	thread->changed.wait(lock, [&] { return thread->id >= 0; });
	be::kernel::add_spawned_thread(thread);
	return thread->id;
}

extern "C" status_t resume_thread(thread_id id)
{
	std::shared_ptr<SpawnedThread> thread = be::kernel::find_spawned_thread(id);
	if (thread == nullptr)
		return B_BAD_THREAD_ID;
	std::lock_guard<std::mutex> guard(thread->lock);
	if (thread->state == State::kExited)
		return B_BAD_THREAD_ID;
	if (thread->state == State::kSuspended) {
		thread->state = State::kRunning;
		thread->changed.notify_all();
		return B_OK;
	}
	if (__atomic_exchange_n(&thread->suspended, 0, __ATOMIC_RELEASE) == 0)
		return B_BAD_THREAD_STATE;
	syscall(SYS_futex, &thread->suspended, FUTEX_WAKE_PRIVATE, 1, NULL, NULL, 0);
	return B_OK;
}

extern "C" status_t suspend_thread(thread_id id)
{
	std::shared_ptr<SpawnedThread> thread = be::kernel::find_spawned_thread(id);
	if (thread == nullptr)
		return B_BAD_THREAD_ID;
	int signal = SuspendSignal();
	{
		std::lock_guard<std::mutex> guard(thread->lock);
		if (thread->state == State::kExited)
			return B_BAD_THREAD_ID;
		if (thread->state == State::kSuspended)
			return B_OK;
		__atomic_store_n(&thread->suspended, 1, __ATOMIC_RELEASE);
	}
	// Sent outside the lock: a thread suspending itself stops right here.
	if (syscall(SYS_tgkill, getpid(), id, signal) != 0)
		return errno_to_status(errno);
	return B_OK;
}

extern "C" status_t wait_for_thread(thread_id id, status_t* exitValue)
{
	std::shared_ptr<SpawnedThread> thread = be::kernel::find_spawned_thread(id);
	if (thread == nullptr || thread.get() == be::kernel::current_spawned_thread())
		return B_BAD_THREAD_ID;
	std::unique_lock<std::mutex> lock(thread->lock);
	thread->waiters++;
	if (thread->state == State::kSuspended) {
		thread->state = State::kRunning;
		thread->changed.notify_all();
	}
	thread->changed.wait(lock, [&] { return thread->state == State::kExited; });
	bool join = thread->joinable;
	thread->joinable = false;
	thread->waiters--;
	status_t result = thread->exitValue;
	lock.unlock();
	if (join)
		pthread_join(thread->handle, NULL);
	WaitUntilGone(id);
	be::kernel::remove_spawned_thread(id, thread.get());
	if (exitValue != NULL)
		*exitValue = result;
	return B_OK;
}

extern "C" void exit_thread(status_t status)
{
	if (SpawnedThread* self = be::kernel::current_spawned_thread()) {
		std::lock_guard<std::mutex> guard(self->lock);
		self->exitValue = status;
	}
	pthread_exit(NULL);
}

extern "C" status_t kill_thread(thread_id id)
{
	std::shared_ptr<SpawnedThread> thread = be::kernel::find_spawned_thread(id);
	if (thread == nullptr)
		return B_BAD_THREAD_ID;
	if (thread.get() == be::kernel::current_spawned_thread())
		exit_thread(B_INTERRUPTED);
	std::lock_guard<std::mutex> guard(thread->lock);
	if (thread->state == State::kExited)
		return B_BAD_THREAD_ID;
	pthread_cancel(thread->handle);
	// A thread parked by suspend_thread() must wake to notice.
	if (__atomic_exchange_n(&thread->suspended, 0, __ATOMIC_RELEASE) != 0)
		syscall(SYS_futex, &thread->suspended, FUTEX_WAKE_PRIVATE, 1, NULL, NULL, 0);
	return B_OK;
}
