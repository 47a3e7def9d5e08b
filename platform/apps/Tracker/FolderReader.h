// Reads a folder and hands its entries, as poses, to the icon view in
// batches, from a thread of its own: a small first batch at once, which
// the window waits for to show icons in its first frame, then larger ones.
#ifndef TRACKER_FOLDER_READER_H
#define TRACKER_FOLDER_READER_H

#include "Pose.h"

#include <Entry.h>
#include <Messenger.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class BEntry;

namespace tracker {

struct PoseBatch {
	std::vector<std::unique_ptr<Pose>> poses;
	bool done = false;     // the folder has been read to its end
	bool settled = false;  // and is watched: the last batch
	// With the last batch, when the folder changed since the reading
	// began: every entry it holds now.
	bool hasListing = false;
	std::vector<std::pair<node_ref, std::string>> listing;
};

class FolderReader {
public:
	// Reads on a thread, from the start: once SetView() names the view,
	// it gets kPoseBatch messages whose "batch" pointer it takes over, and
	// once the folder has been read the node monitor's messages about it
	// and about the entries read. Stop() ends the reading early (the
	// window closes); batches that can no longer be delivered are deleted.
	FolderReader(const entry_ref& folder, int32 iconSize);
	~FolderReader();

	// The view, once it is in its window (the first one named stays):
	// what was read before it waits.
	void SetView(BMessenger view);
	// The size the poses' icons are made at.
	int32 IconSize() const;

	// Waits, a few milliseconds at most, until the first batch is in the
	// view's queue; false when it is not yet.
	bool WaitForFirstBatch();
	void Stop();

	// Makes the pose of one entry, as the reader does (for entries that
	// come later, one at a time).
	static std::unique_ptr<Pose> MakePose(BEntry& entry, int32 iconSize);

private:
	struct Shared;
	static std::unique_ptr<PoseBatch> _ReadBatch(Shared& shared, size_t limit,
		bigtime_t timeLimit);
	static bool _Send(Shared& shared, std::unique_ptr<PoseBatch> batch);
	// Reads and sends the first batch; last: the reading ends with it.
	static void _SendFirst(Shared& shared, bool last);
	static void* _Run(void* data);

	std::shared_ptr<Shared> fShared;
};

} // namespace tracker

#endif
