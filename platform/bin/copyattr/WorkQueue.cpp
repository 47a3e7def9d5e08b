/*
 * Runs jobs on a fixed set of threads, which take them from the front of one deque. The deque,
 * busy count and quit flag are guarded by fLock, which Work releases while a job runs.
 */
#include "WorkQueue.h"

WorkQueue::WorkQueue(unsigned threads)
{
	for (unsigned i = 0; i < threads; i++)
		fThreads.emplace_back([this] { Work(); });
}

WorkQueue::~WorkQueue()
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		fQuit = true;
	}
	fWake.notify_all();
	for (std::thread& thread : fThreads)
		thread.join();
}

void WorkQueue::Push(std::function<void()> job)
{
	if (fThreads.empty()) {
		job();
		return;
	}
	{
		std::lock_guard<std::mutex> guard(fLock);
		fJobs.push_back(std::move(job));
	}
	fWake.notify_one();
}

void WorkQueue::Drain()
{
	std::unique_lock<std::mutex> guard(fLock);
	fIdle.wait(guard, [this] { return fJobs.empty() && fBusy == 0; });
}

void WorkQueue::Work()
{
	std::unique_lock<std::mutex> guard(fLock);
	for (;;) {
		fWake.wait(guard, [this] { return fQuit || !fJobs.empty(); });
		// Quitting alone does not end a thread: jobs still queued are run first.
		if (fJobs.empty())
			return;
		std::function<void()> job = std::move(fJobs.front());
		fJobs.pop_front();
		fBusy++;
		guard.unlock();
		job();
		guard.lock();
		fBusy--;
		if (fJobs.empty() && fBusy == 0)
			fIdle.notify_all();
	}
}
