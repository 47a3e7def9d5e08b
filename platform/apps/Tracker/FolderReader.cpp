#include "FolderReader.h"

#include "LookAttributes.h"
#include "PoseMaker.h"
#include "TrackerDefs.h"

#include <Directory.h>
#include <Message.h>
#include <NodeMonitor.h>
#include <OS.h>

#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tracker {

namespace {

// The first batch is read before the window is shown, so that its first
// frame holds icons: a few, and never for long. The second is about what a
// window shows; later ones are larger, so that a big folder fills with few
// redraws.
constexpr size_t kFirstBatch = 32;
constexpr bigtime_t kFirstBatchTime = 5000;
// How long the window waits for the first batch before its first frame;
// a folder slower than that opens empty, and its icons follow.
constexpr bigtime_t kFirstBatchWait = 4 * kFirstBatchTime;
constexpr size_t kSecondBatch = 256;
constexpr size_t kBatch = 2048;
constexpr bigtime_t kBatchTime = 50000;
// Entries read by name before their poses are made side by side; the
// time limits are looked at between such chunks.
constexpr size_t kChunk = 256;

PoseKind kind_of(const struct stat& st)
{
	if (S_ISDIR(st.st_mode))
		return PoseKind::kFolder;
	if (S_ISLNK(st.st_mode))
		return PoseKind::kLink;
	if (S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
		return PoseKind::kExecutable;
	return PoseKind::kFile;
}

} // namespace

struct FolderReader::Shared {
	BMessenger view;
	int32 iconSize;
	std::atomic<bool> stopped{false};
	// Used by the constructor, then by the thread alone.
	BDirectory directory;
	node_ref folderNode;
	struct stat before;
	bool changed = false;
	bool readToEnd = false;
	std::vector<node_ref> read;
	std::unique_ptr<PoseMaker> maker;
	// Whether the view is known, and the first batch has gone to it.
	std::mutex lock;
	std::condition_variable news;
	bool viewSet = false;
	bool firstSent = false;
};

// False when the view is no longer there to take it. A batch read before
// the view is known waits for it.
bool FolderReader::_Send(Shared& shared, std::unique_ptr<PoseBatch> batch)
{
	BMessenger view;
	{
		std::unique_lock<std::mutex> lock(shared.lock);
		shared.news.wait(lock, [&] { return shared.viewSet || shared.stopped; });
		view = shared.view;
	}
	BMessage message(kPoseBatch);
	message.AddPointer("batch", batch.get());
	if (shared.stopped || view.SendMessage(&message) != B_OK)
		return false;
	batch.release();
	return true;
}

FolderReader::FolderReader(const entry_ref& folder, int32 iconSize)
	:
	fShared(std::make_shared<Shared>())
{
	Shared& shared = *fShared;
	shared.iconSize = iconSize;
	shared.directory.SetTo(&folder);
	shared.directory.GetNodeRef(&shared.folderNode);
	shared.changed = shared.directory.GetStat(&shared.before) != B_OK;
	// The thread holds its own share: it may outlive the window. Not
	// spawn_thread(), which waits until the new thread runs and has named
	// itself, and the window's first frame would wait with it.
	auto* share = new std::shared_ptr<Shared>(fShared);
	pthread_t thread;
	if (pthread_create(&thread, nullptr, _Run, share) != 0) {
		delete share;
		// Without a thread the first batch is all the window gets.
		_SendFirst(shared, true);
	} else {
		pthread_detach(thread);
	}
}

void FolderReader::SetView(BMessenger view)
{
	{
		std::lock_guard<std::mutex> lock(fShared->lock);
		if (fShared->viewSet)
			return;
		fShared->view = view;
		fShared->viewSet = true;
	}
	fShared->news.notify_all();
}

int32 FolderReader::IconSize() const
{
	return fShared->iconSize;
}

bool FolderReader::WaitForFirstBatch()
{
	Shared& shared = *fShared;
	std::unique_lock<std::mutex> lock(shared.lock);
	return shared.news.wait_for(lock, std::chrono::microseconds(kFirstBatchWait),
		[&] { return shared.firstSent; });
}

// One entry after another: helpers would take longer to start than the
// first batch to be read.
void FolderReader::_SendFirst(Shared& shared, bool last)
{
	shared.maker = std::make_unique<PoseMaker>(shared.iconSize, 1);
	std::unique_ptr<PoseBatch> batch = _ReadBatch(shared, kFirstBatch, kFirstBatchTime);
	batch->done = batch->done || last;
	_Send(shared, std::move(batch));
	{
		std::lock_guard<std::mutex> lock(shared.lock);
		shared.firstSent = true;
	}
	shared.news.notify_all();
	// The window's thread, woken, would wait for the processor this one
	// has (a millisecond or more, often): it goes first, to make the
	// first frame.
	sched_yield();
}

FolderReader::~FolderReader()
{
	Stop();
}

void FolderReader::Stop()
{
	{
		std::lock_guard<std::mutex> lock(fShared->lock);
		fShared->stopped = true;
	}
	fShared->news.notify_all();
}

std::unique_ptr<Pose> FolderReader::MakePose(BEntry& entry, int32 iconSize)
{
	char name[B_FILE_NAME_LENGTH];
	struct stat st;
	if (entry.GetName(name) != B_OK || entry.GetStat(&st) != B_OK)
		return nullptr;
	BNode node(&entry);
	PoseKind kind = kind_of(st);
	const BBitmap* icon;
	if (kind == PoseKind::kLink) {
		// Drawn as what it points to; a link to nothing as a broken link.
		BEntry target(entry);
		struct stat targetStat;
		entry_ref ref;
		if (entry.GetRef(&ref) == B_OK && target.SetTo(&ref, true) == B_OK
			&& target.GetStat(&targetStat) == B_OK) {
			BNode targetNode(&target);
			icon = IconCache::Default().IconFor(targetNode, kind_of(targetStat), iconSize);
		} else {
			kind = PoseKind::kBrokenLink;
			icon = nullptr;
		}
	} else {
		icon = IconCache::Default().IconFor(node, kind, iconSize);
	}
	auto pose = std::make_unique<Pose>(name, node_ref(st.st_dev, st.st_ino), kind, icon);
	BPoint location;
	if (read_pose_location(node, &location)) {
		pose->SetLocation(location);
		pose->SetHasStoredLocation(true);
	}
	return pose;
}

std::unique_ptr<PoseBatch> FolderReader::_ReadBatch(Shared& shared, size_t limit,
	bigtime_t timeLimit)
{
	auto batch = std::make_unique<PoseBatch>();
	bigtime_t started = system_time();
	std::vector<BEntry> entries;
	while (!shared.readToEnd && batch->poses.size() < limit
		&& system_time() - started <= timeLimit) {
		entries.clear();
		size_t chunk = std::min(kChunk, limit - batch->poses.size());
		while (entries.size() < chunk) {
			entries.emplace_back();
			if (shared.stopped || shared.directory.InitCheck() != B_OK
				|| shared.directory.GetNextEntry(&entries.back()) != B_OK) {
				entries.pop_back();
				shared.readToEnd = true;
				break;
			}
		}
		size_t before = batch->poses.size();
		shared.maker->Make(entries, &batch->poses);
		for (size_t i = before; i < batch->poses.size(); i++)
			shared.read.push_back(batch->poses[i]->Node());
	}
	batch->done = shared.readToEnd;
	return batch;
}

// The folder is read first, and watched after: setting a watch up lists the
// folder and reads every entry's stat and attributes once more, which
// would hold the icons back. A change before the watch began is told by
// no one: when the folder changed since the reading began, its entries as
// they are now follow, for the view to set itself right.
void* FolderReader::_Run(void* data)
{
	std::unique_ptr<std::shared_ptr<Shared>> share(static_cast<std::shared_ptr<Shared>*>(data));
	Shared& shared = **share;
	_SendFirst(shared, false);
	if (shared.stopped)
		return nullptr;
	rename_thread(find_thread(NULL), "folder reader");
	if (!shared.readToEnd)
		shared.maker = std::make_unique<PoseMaker>(shared.iconSize, PoseMaker::kAllCores);
	while (!shared.readToEnd) {
		size_t limit = shared.read.size() < kSecondBatch ? kSecondBatch : kBatch;
		if (!_Send(shared, _ReadBatch(shared, limit, kBatchTime)))
			return nullptr;
	}
	shared.maker.reset();

	BDirectory& folder = shared.directory;
	watch_node(&shared.folderNode, B_WATCH_DIRECTORY | B_WATCH_NAME, shared.view);
	for (const node_ref& node : shared.read) {
		if (shared.stopped)
			return nullptr;
		watch_node(&node, B_WATCH_ATTR, shared.view);
	}
	struct stat after;
	bool changed = shared.changed || folder.GetStat(&after) != B_OK
		|| after.st_mtim.tv_sec != shared.before.st_mtim.tv_sec
		|| after.st_mtim.tv_nsec != shared.before.st_mtim.tv_nsec;
	auto batch = std::make_unique<PoseBatch>();
	batch->done = batch->settled = true;
	if (changed) {
		batch->hasListing = true;
		folder.Rewind();
		BEntry entry;
		while (folder.GetNextEntry(&entry) == B_OK) {
			char name[B_FILE_NAME_LENGTH];
			node_ref node;
			if (entry.GetName(name) == B_OK && entry.GetNodeRef(&node) == B_OK)
				batch->listing.push_back({node, name});
		}
	}
	_Send(shared, std::move(batch));
	return nullptr;
}

} // namespace tracker
