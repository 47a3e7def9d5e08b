// A few threads working off a queue of copy jobs.
//
// Small files cost mostly system call latency, so several are copied at
// once; the order in which they finish does not matter.
#ifndef COPYATTR_WORK_QUEUE_H
#define COPYATTR_WORK_QUEUE_H

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkQueue {
public:
	explicit WorkQueue(unsigned threads);
	~WorkQueue();

	void Push(std::function<void()> job);
	// Returns once every job pushed so far is done.
	void Drain();

	WorkQueue(const WorkQueue&) = delete;
	WorkQueue& operator=(const WorkQueue&) = delete;

private:
	void Work();

	std::mutex fLock;
	std::condition_variable fWake;
	std::condition_variable fIdle;
	std::deque<std::function<void()>> fJobs;
	size_t fBusy = 0;
	bool fQuit = false;
	std::vector<std::thread> fThreads;
};

#endif
