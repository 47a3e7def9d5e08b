// Moving or copying dropped entries into a folder, on a thread of its own
// so that the window goes on drawing. Everything is checked before
// anything is touched: an entry dropped into itself or into a folder
// inside it, or onto a name the folder already holds, refuses the whole
// drop with an alert. Within a volume a move is a rename; across volumes
// (and for a copy) the entries are copied with all their attributes by
// the platform's copyattr, and a moved entry is removed at its source only
// once every copy of the drop succeeded. A copy that fails takes back what
// it made, so nothing is lost either way.
#ifndef TRACKER_ENTRY_TRANSFER_H
#define TRACKER_ENTRY_TRANSFER_H

#include <Entry.h>
#include <Message.h>
#include <OS.h>
#include <Point.h>

#include <vector>

namespace tracker {

enum class TransferMode { kMove, kCopy };

struct TransferItem {
	entry_ref source;
	// Where its icon goes in the target folder's window; without a place
	// the target window gives it one of its own.
	bool hasPlace = false;
	BPoint place;
};

// Returns at once with the thread doing the work, which a caller may wait
// for (negative when the work was done before returning, for want of a
// thread); alerts tell of what could not be done. A dropped message whose
// sender waits to hear what was done (taken over) is answered when the
// work ends: B_MOVE_TARGET or B_COPY_TARGET when anything was moved or
// copied, B_CANCEL when nothing was.
thread_id start_transfer(std::vector<TransferItem> items, const entry_ref& target,
	TransferMode mode, BMessage* drop = nullptr);

// Waits until every transfer has ended: a Tracker that quits finishes
// what it was moving first, rather than leave a copy and its source both.
void wait_for_transfers();

} // namespace tracker

#endif
