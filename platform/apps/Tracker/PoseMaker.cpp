#include "PoseMaker.h"

#include "FolderReader.h"

#include <algorithm>
#include <atomic>

namespace tracker {

namespace {

// Entries a thread takes at a time: few enough that the threads end
// together, enough that they seldom meet at the counter.
constexpr size_t kStride = 8;
// Beyond a few threads the file system's locks, not the cores, decide.
constexpr unsigned kMostThreads = 4;

} // namespace

// A helper that wakes late may still hold a job that is done: it finds
// nothing left to take and touches none of the entries.
struct PoseMaker::Job {
	std::vector<BEntry>* entries;
	size_t count;
	std::vector<std::unique_ptr<Pose>> made;
	std::atomic<size_t> next{0};
	size_t done = 0;  // under fLock
};

PoseMaker::PoseMaker(int32 iconSize, unsigned threads)
	:
	fIconSize(iconSize)
{
	if (threads == kAllCores)
		threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
	for (unsigned i = 1; i < threads; i++)
		fHelpers.emplace_back([this] { _Help(); });
}

PoseMaker::~PoseMaker()
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fQuit = true;
	}
	fWork.notify_all();
	for (std::thread& helper : fHelpers)
		helper.join();
}

void PoseMaker::Make(std::vector<BEntry>& entries, std::vector<std::unique_ptr<Pose>>* poses)
{
	auto job = std::make_shared<Job>();
	job->entries = &entries;
	job->count = entries.size();
	job->made.resize(entries.size());
	{
		std::lock_guard<std::mutex> lock(fLock);
		fJob = job;
	}
	fWork.notify_all();
	_MakeShare(*job);
	{
		std::unique_lock<std::mutex> lock(fLock);
		fDone.wait(lock, [&] { return job->done == job->count; });
		fJob.reset();
	}
	for (std::unique_ptr<Pose>& pose : job->made) {
		if (pose)
			poses->push_back(std::move(pose));
	}
}

void PoseMaker::_Help()
{
	std::shared_ptr<Job> last;
	for (;;) {
		std::shared_ptr<Job> job;
		{
			std::unique_lock<std::mutex> lock(fLock);
			fWork.wait(lock, [&] { return fQuit || (fJob && fJob != last); });
			if (fQuit)
				return;
			job = last = fJob;
		}
		_MakeShare(*job);
	}
}

void PoseMaker::_MakeShare(Job& job)
{
	size_t made = 0;
	for (;;) {
		size_t first = job.next.fetch_add(kStride);
		if (first >= job.count)
			break;
		size_t end = std::min(first + kStride, job.count);
		for (size_t i = first; i < end; i++)
			job.made[i] = FolderReader::MakePose((*job.entries)[i], fIconSize);
		made += end - first;
	}
	if (made == 0)
		return;
	std::lock_guard<std::mutex> lock(fLock);
	job.done += made;
	if (job.done == job.count)
		fDone.notify_all();
}

} // namespace tracker
