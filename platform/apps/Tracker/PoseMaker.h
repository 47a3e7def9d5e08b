// Makes the poses of many entries side by side on a few threads: reading
// an entry's stat and attributes is the kernel's work, and the entries of
// a big folder can be read at once on as many cores.
#ifndef TRACKER_POSE_MAKER_H
#define TRACKER_POSE_MAKER_H

#include "Pose.h"

#include <Entry.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tracker {

class PoseMaker {
public:
	// On as many threads, the caller's own included; kAllCores for as many
	// as help.
	static constexpr unsigned kAllCores = 0;
	PoseMaker(int32 iconSize, unsigned threads);
	~PoseMaker();

	// Appends one pose for each entry that can be read, in the entries'
	// order; returns when all are made.
	void Make(std::vector<BEntry>& entries, std::vector<std::unique_ptr<Pose>>* poses);

	PoseMaker(const PoseMaker&) = delete;
	PoseMaker& operator=(const PoseMaker&) = delete;

private:
	struct Job;
	void _Help();
	void _MakeShare(Job& job);

	int32 fIconSize;
	std::mutex fLock;
	std::condition_variable fWork;
	std::condition_variable fDone;
	std::shared_ptr<Job> fJob;  // the one at hand, under fLock
	bool fQuit = false;
	std::vector<std::thread> fHelpers;
};

} // namespace tracker

#endif
