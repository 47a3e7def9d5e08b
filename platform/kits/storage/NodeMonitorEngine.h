// The team's node monitor: one inotify descriptor, one thread that reads it
// and turns its events into B_NODE_MONITOR messages.
//
// Each watched node has one watch, shared by every target that watches it
// (the flags of all its listeners decide what it looks for); it ends when
// the last listener goes. A folder, or a node watched for its name, has an
// inotify watch of its own; an entry watched only for its stat or
// attributes is watched through its folder's, which names the entry in
// its IN_ATTRIB and IN_MODIFY events (the system's watches are few: a
// folder of 100,000 watched icons costs one). What inotify leaves out is
// filled in:
//
// - Nodes. inotify names entries, BeOS names nodes: a folder watched for
//   its entries keeps a listing (name to inode), so that a removed or
//   moved-away entry's node is known.
// - Moves. IN_MOVED_FROM and IN_MOVED_TO of one rename are paired by
//   their cookie into one B_ENTRY_MOVED. An entry moved out to a folder
//   nobody watches is B_ENTRY_MOVED when its new place can be found (the
//   node is watched itself, so the monitor holds it open), B_ENTRY_REMOVED
//   otherwise; an entry moved in from such a folder is B_ENTRY_CREATED.
// - A node's own name. A node watched with B_WATCH_NAME is held open
//   (O_PATH) and its folder is watched too: a move is seen in the folder
//   (or, to an unwatched place, found through the open descriptor) and a
//   removal as the folder's IN_DELETE, since a node held open gets no
//   IN_DELETE_SELF until it is closed. A held folder keeps its volume busy.
// - Attributes. IN_ATTRIB does not say which attribute changed, nor
//   whether an attribute changed at all: a node watched with B_WATCH_ATTR
//   keeps its user attributes' values, and one B_ATTR_CHANGED with "attr"
//   goes out for each name whose value differs from the last one seen.
//   B_STAT_CHANGED goes out when the stat differs (the change time alone
//   counts only when no attribute changed).
// - Overflow. When the kernel's queue overflows (IN_Q_OVERFLOW), events
//   are lost: every watched folder is listed again and the differences go
//   out as B_ENTRY_CREATED and B_ENTRY_REMOVED, watched nodes are stat'ed
//   and their attributes read again. A move missed that way arrives as a
//   removal and a creation.
// - Mounts. B_WATCH_MOUNT watches /proc/self/mountinfo (POLLPRI) and
//   compares the mount table before and after.
//
// A node is found from its node_ref through the team's table of folders
// (every folder a ref or a BDirectory was made for), the listings of the
// watched folders, the team's open descriptors and, for a folder, a walk
// of its volume.
//
// Messages are built with the monitor's lock held and sent after it is
// let go, waiting while a local target's queue is full (nothing is
// dropped; the kernel's queue may overflow meanwhile, see above); a target
// whose looper is gone loses its watches.
#ifndef STORAGE_NODE_MONITOR_ENGINE_H
#define STORAGE_NODE_MONITOR_ENGINE_H

#include <Messenger.h>
#include <Node.h>

#include "app/ipc/Socket.h"
#include "storage/MountTable.h"
#include "storage/NodeMonitorNotices.h"
#include "storage/NodeMonitorSnapshot.h"

#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct inotify_event;

namespace be::storage::monitor {

class Engine {
public:
	// The team's monitor, made on first use; it lives as long as the team.
	static Engine& Team();

	status_t Watch(const node_ref* node, uint32 flags, const BMessenger& target);
	status_t StopWatching(const BMessenger& target);

	Engine(const Engine&) = delete;
	Engine& operator=(const Engine&) = delete;

private:
	struct Listener {
		BMessenger target;
		uint32 flags;
	};
	struct Watched;
	struct PendingMove {
		uint32 cookie;
		Place from;
		ino_t node;
		bool nodeKnown;
	};
	struct Notice {
		BMessage message;
		std::vector<BMessenger> targets;
	};
	using PlaceKey = std::pair<node_ref, std::string>;

	Engine();
	~Engine() = delete;

	status_t Start();
	void Run();
	void ReadEvents();
	void CatchUp();
	void Wake();
	void Deliver(std::vector<Notice>& notices);

	// Watches.
	status_t Acquire(const node_ref& node, const std::string* pathHint, Watched** watch,
		bool search);
	struct Found {
		std::string path;
		Place place;
		struct stat st;
	};
	status_t Resolve(const node_ref& node, bool search, Found* found);
	status_t Update(Watched& watch);
	status_t SetMask(Watched& watch, uint32 mask);
	void Release(Watched& watch);
	void Drop(Watched& watch);
	void RemoveListener(Watched& watch, const BMessenger& target);
	status_t HoldFolder(Watched& watch);
	void ReleaseFolder(Watched& watch);
	void MoveTo(Watched& watch, const Place& to, const std::string& path);
	void EntryGone(Watched& watch);
	Watched* ByNode(const node_ref& node);
	Watched* ByWd(int wd);
	Watched* ByPlace(const node_ref& folder, const std::string& name);
	void ReadListing(Watched& folder);

	// Where a watched node is now.
	std::string PathOf(const Watched& watch) const;
	std::string CurrentPath(const Watched& watch) const;
	bool FindPlace(const Watched& watch, Place* place, std::string* path) const;
	bool StatOf(const Watched& watch, struct stat* st) const;
	bool Reopen(Watched& watch);

	// Events.
	void Process(const ::inotify_event& event);
	void EntryEvent(Watched& folder, uint32 mask, uint32 cookie, const std::string& name);
	void Created(Watched& folder, const std::string& name, bool movedIn);
	void Removed(Watched& folder, const std::string& name);
	void Moved(const PendingMove& move, Watched& to, const std::string& name);
	void Replaced(Watched& folder, const std::string& name, ino_t node);
	void FlushMove();
	void SelfEvent(Watched& watch, uint32 mask);
	void Changed(Watched& watch, bool attributes, bool modified);
	void Resync();
	void MountsChanged();

	std::vector<BMessenger> Targets(const Watched* watch, uint32 flag) const;
	void Notify(BMessage message, std::vector<BMessenger> targets);

	static void ForkPrepare();
	static void ForkParent();
	static void ForkChild();

	std::mutex fLock;
	be::ipc::UniqueFd fInotify;
	be::ipc::UniqueFd fWake;
	// Watches by an id of their own; the kernel's watch descriptors, the
	// nodes and the places (folder, name) of entries that follow their
	// names through their folder lead to them.
	std::unordered_map<int, std::unique_ptr<Watched>> fWatches;
	int fLastId = 0;
	std::unordered_map<int, int> fByWd;
	std::map<node_ref, int> fByNode;
	// The folders that keep a listing, where entries are looked for.
	std::set<int> fListed;
	std::map<PlaceKey, int> fByPlace;
	std::optional<PendingMove> fMove;
	std::vector<Notice> fOutbox;
	bool fWarnedLimit = false;
	std::vector<char> fScratch;

	std::vector<BMessenger> fMountListeners;
	be::ipc::UniqueFd fMountInfo;
	std::vector<Mount> fMounts;
};

} // namespace be::storage::monitor

#endif
