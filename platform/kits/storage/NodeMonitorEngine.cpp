// The team's node monitor on inotify.
#include "storage/NodeMonitorEngine.h"

#include <Debug.h>
#include <Errors.h>
#include <NodeMonitor.h>
#include <OS.h>

#include "storage/RefResolver.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>

namespace be::storage::monitor {

namespace {

constexpr uint32 kEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32 kNameEvents = IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// How long the second half of a rename may keep the first one waiting.
constexpr int kMovePairingMs = 10;
// A target in another team that does not take a notice in this time
// misses it, rather than stalling every other target.
constexpr bigtime_t kRemoteDeliveryTimeout = 1000000;

std::string proc_path(int fd)
{
	return "/proc/self/fd/" + std::to_string(fd);
}

std::string folder_of(const std::string& path)
{
	size_t slash = path.find_last_of('/');
	return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string leaf_of(const std::string& path)
{
	size_t slash = path.find_last_of('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string child_path(const std::string& folder, const std::string& name)
{
	return folder == "/" ? "/" + name : folder + "/" + name;
}

bool names_node(const std::string& path, const node_ref& node, struct stat* st = NULL)
{
	struct stat mine;
	struct stat* result = st != NULL ? st : &mine;
	return lstat(path.c_str(), result) == 0 && result->st_dev == node.device
		&& result->st_ino == node.node;
}

bool place_of(const std::string& path, Place* place)
{
	struct stat st;
	std::string folder = folder_of(path);
	if (path == "/" || stat(folder.c_str(), &st) != 0)
		return false;
	place->folder = node_ref(st.st_dev, st.st_ino);
	place->name = leaf_of(path);
	ref_remember_directory(st.st_dev, st.st_ino, folder.c_str());
	return true;
}

// Notify() sends each target one message however often it is named.
void append(std::vector<BMessenger>* targets, const std::vector<BMessenger>& more)
{
	targets->insert(targets->end(), more.begin(), more.end());
}

} // namespace

struct Engine::Watched {
	int id = 0;
	// The node's own inotify watch; -1 for an entry watched through its
	// folder's.
	int wd = -1;
	node_ref node;
	bool folder = false;
	// Open (O_PATH) for folders and for nodes watched for their name.
	be::ipc::UniqueFd fd;
	// Where the node was last seen.
	std::string path;
	Place place;
	// Whether the folder at place is watched for this node: for its name,
	// or (heldAsEntry) for its stat and attributes.
	bool holdsFolder = false;
	bool heldAsEntry = false;
	PlaceKey heldAt;
	std::vector<Listener> listeners;
	// Watched entries of this folder that follow their names through it,
	// and those whose stat and attributes are watched through it.
	int holders = 0;
	int entryWatchers = 0;
	uint32 mask = 0;
	bool listed = false;
	FolderListing listing;
	// The stat last seen, for a node watched for it.
	std::unique_ptr<struct stat> st;
	bool attrsKnown = false;
	AttrSnapshot attrs;

	uint32 Flags() const
	{
		uint32 flags = 0;
		for (const Listener& listener : listeners)
			flags |= listener.flags;
		return flags;
	}
};

Engine& Engine::Team()
{
	static Engine* engine = [] {
		Engine* made = new Engine;
		pthread_atfork(ForkPrepare, ForkParent, ForkChild);
		return made;
	}();
	return *engine;
}

Engine::Engine() = default;

void Engine::ForkPrepare()
{
	Team().fLock.lock();
}

void Engine::ForkParent()
{
	Team().fLock.unlock();
}

// The child has copies of the parent's descriptors but not its thread:
// it lets them go and starts afresh when it watches something itself.
void Engine::ForkChild()
{
	Engine& engine = Team();
	engine.fInotify.Reset();
	engine.fWake.Reset();
	engine.fMountInfo.Reset();
	engine.fWatches.clear();
	engine.fByWd.clear();
	engine.fByNode.clear();
	engine.fListed.clear();
	engine.fByPlace.clear();
	engine.fMove.reset();
	engine.fOutbox.clear();
	engine.fMountListeners.clear();
	engine.fMounts.clear();
	engine.fLock.unlock();
}

status_t Engine::Start()
{
	if (fInotify.IsValid())
		return B_OK;
	int inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	if (inotify < 0)
		return errno == EMFILE ? B_NO_MORE_FDS : errno_to_status(errno);
	int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
	if (wake < 0) {
		close(inotify);
		return errno_to_status(errno);
	}
	fInotify.Reset(inotify);
	fWake.Reset(wake);
	std::thread([this] { Run(); }).detach();
	return B_OK;
}

// ---- the public operations

status_t Engine::Watch(const node_ref* node, uint32 flags, const BMessenger& target)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (flags == B_STOP_WATCHING) {
		// (A target that is gone may still be stopped.)
		if (node == NULL)
			return B_BAD_VALUE;
		if (Watched* watch = ByNode(*node))
			RemoveListener(*watch, target);
		return B_OK;
	}
	if (!target.IsValid())
		return B_BAD_VALUE;
	uint32 nodeFlags = flags & B_WATCH_ALL;
	if ((node == NULL && nodeFlags != 0) || (flags & ~(B_WATCH_ALL | B_WATCH_MOUNT)) != 0)
		return B_BAD_VALUE;
	status_t status = Start();
	if (status != B_OK)
		return status;

	if ((flags & B_WATCH_MOUNT) != 0
		&& std::find(fMountListeners.begin(), fMountListeners.end(), target)
			== fMountListeners.end()) {
		if (!fMountInfo.IsValid()) {
			fMountInfo.Reset(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
			fMounts = read_mounts();
		}
		fMountListeners.push_back(target);
		Wake();
	}
	if (nodeFlags == 0)
		return B_OK;

	Watched* watch;
	status = Acquire(*node, NULL, &watch, false);
	if (status == B_ENTRY_NOT_FOUND) {
		CatchUp();
		status = Acquire(*node, NULL, &watch, true);
	}
	if (status != B_OK)
		return status;
	auto listener = std::find_if(watch->listeners.begin(), watch->listeners.end(),
		[&](const Listener& l) { return l.target == target; });
	uint32 before = 0;
	if (listener == watch->listeners.end())
		watch->listeners.push_back({target, nodeFlags});
	else {
		before = listener->flags;
		listener->flags |= nodeFlags;
	}
	status = Update(*watch);
	if (status != B_OK) {
		auto added = std::find_if(watch->listeners.begin(), watch->listeners.end(),
			[&](const Listener& l) { return l.target == target; });
		if (before == 0)
			watch->listeners.erase(added);
		else
			added->flags = before;
		Release(*watch);
	}
	return status;
}

status_t Engine::StopWatching(const BMessenger& target)
{
	std::lock_guard<std::mutex> lock(fLock);
	fMountListeners.erase(std::remove(fMountListeners.begin(), fMountListeners.end(), target),
		fMountListeners.end());
	std::vector<node_ref> nodes;
	for (const auto& [id, watch] : fWatches) {
		for (const Listener& listener : watch->listeners) {
			if (listener.target == target)
				nodes.push_back(watch->node);
		}
	}
	for (const node_ref& node : nodes) {
		if (Watched* watch = ByNode(node))
			RemoveListener(*watch, target);
	}
	return B_OK;
}

// Has the thread look at its descriptors (and the outbox) again.
void Engine::Wake()
{
	uint64 one = 1;
	ssize_t written = write(fWake.Get(), &one, sizeof(one));
	(void)written;
}

// An entry made a moment ago may be in no listing yet: its event still
// waits to be read. Reads what waits (the thread is woken to send what
// that gives).
void Engine::CatchUp()
{
	pollfd readable = {fInotify.Get(), POLLIN, 0};
	if (poll(&readable, 1, 0) <= 0)
		return;
	ReadEvents();
	Wake();
}

// ---- watches

Engine::Watched* Engine::ByNode(const node_ref& node)
{
	auto found = fByNode.find(node);
	return found == fByNode.end() ? NULL : fWatches[found->second].get();
}

Engine::Watched* Engine::ByWd(int wd)
{
	auto found = fByWd.find(wd);
	return found == fByWd.end() ? NULL : fWatches[found->second].get();
}

Engine::Watched* Engine::ByPlace(const node_ref& folder, const std::string& name)
{
	auto found = fByPlace.find(PlaceKey(folder, name));
	return found == fByPlace.end() ? NULL : fWatches[found->second].get();
}

// The watch of node, made (without a listener yet) when there is none.
// It is not opened yet: Update() opens what needs to be held open.
status_t Engine::Acquire(const node_ref& node, const std::string* pathHint, Watched** result,
	bool search)
{
	if (Watched* existing = ByNode(node)) {
		*result = existing;
		return B_OK;
	}
	Found found;
	if (pathHint != NULL && names_node(*pathHint, node, &found.st))
		found.path = *pathHint;
	else {
		status_t status = Resolve(node, search, &found);
		if (status != B_OK)
			return status;
	}
	auto watch = std::make_unique<Watched>();
	watch->node = node;
	watch->folder = S_ISDIR(found.st.st_mode);
	watch->path = found.path;
	if (found.place.Known())
		watch->place = found.place;
	else
		place_of(found.path, &watch->place);
	if (watch->folder)
		ref_remember_directory(node.device, node.node, found.path.c_str());
	watch->id = ++fLastId;
	*result = watch.get();
	fByNode[node] = watch->id;
	fWatches[watch->id] = std::move(watch);
	return B_OK;
}

// Where node is now: a folder the team knows, an entry of a folder
// already listed, a node the team has open, or (for a folder, with search)
// one found by walking its volume. found->path is a path of the file
// system, but for an entry of a listed folder that is no folder itself
// (its place says where it is, and its path goes through the folder's).
status_t Engine::Resolve(const node_ref& node, bool search, Found* found)
{
	std::string path;
	if (ref_known_directory_path(node.device, node.node, &path) == B_OK
		&& names_node(path, node, &found->st)) {
		found->path = path;
		return B_OK;
	}
	for (int id : fListed) {
		Watched* folder = fWatches[id].get();
		std::string name;
		if (folder->node.device != node.device || !folder->listing.NameOf(node.node, &name)
			|| !names_node(child_path(PathOf(*folder), name), node, &found->st))
			continue;
		found->place = {folder->node, name};
		if (S_ISDIR(found->st.st_mode))
			found->path = child_path(CurrentPath(*folder), name);
		return B_OK;
	}
	if (DIR* fds = opendir("/proc/self/fd")) {
		bool known = false;
		while (struct dirent* entry = readdir(fds)) {
			std::string link = "/proc/self/fd/" + std::string(entry->d_name);
			if (entry->d_name[0] == '.' || stat(link.c_str(), &found->st) != 0
				|| found->st.st_dev != node.device || found->st.st_ino != node.node)
				continue;
			char target[PATH_MAX];
			ssize_t length = readlink(link.c_str(), target, sizeof(target) - 1);
			if (length > 0 && target[0] == '/') {
				found->path = std::string(target, length);
				known = names_node(found->path, node, &found->st);
				if (known)
					break;
			}
		}
		closedir(fds);
		if (known)
			return B_OK;
	}
	if (search && ref_directory_path(node.device, node.node, &path) == B_OK
		&& names_node(path, node, &found->st)) {
		found->path = path;
		return B_OK;
	}
	return B_ENTRY_NOT_FOUND;
}

// Brings the watch's mask, descriptor, folder hold and snapshots in line
// with what its listeners and holders ask for.
//
// An entry watched for its stat or attributes alone is watched through
// its folder's inotify watch, which names the entry in its IN_ATTRIB and
// IN_MODIFY events: a folder of 100,000 watched entries costs one of the
// system's limited watches, not 100,001. Such an entry is followed through
// the folders it is moved between; moved to a folder nobody watches, or
// removed, its watch ends.
status_t Engine::Update(Watched& watch)
{
	uint32 flags = watch.Flags();
	bool throughFolder = !watch.folder && (flags & B_WATCH_NAME) == 0 && watch.wd < 0
		&& watch.place.Known();
	bool heldOpen = watch.folder || (flags & B_WATCH_NAME) != 0;
	if (heldOpen && !watch.fd.IsValid() && !Reopen(watch))
		return B_ENTRY_NOT_FOUND;
	status_t status;
	if (!throughFolder) {
		uint32 mask = IN_MOVE_SELF | IN_DELETE_SELF;
		if ((flags & B_WATCH_DIRECTORY) != 0)
			mask |= kEntryEvents;
		if (watch.holders > 0)
			mask |= kNameEvents;
		if (watch.entryWatchers > 0)
			mask |= kNameEvents | IN_ATTRIB | IN_MODIFY;
		if ((flags & (B_WATCH_STAT | B_WATCH_ATTR)) != 0)
			mask |= IN_ATTRIB;
		if ((flags & B_WATCH_STAT) != 0 && !watch.folder)
			mask |= IN_MODIFY;
		status = SetMask(watch, mask);
		if (status != B_OK)
			return status;
		if (watch.holdsFolder && watch.heldAsEntry)
			ReleaseFolder(watch);
	}
	bool holds = throughFolder || (flags & B_WATCH_NAME) != 0;
	if (holds && !watch.holdsFolder && watch.place.Known()) {
		status = HoldFolder(watch);
		if (status != B_OK)
			return status;
	} else if (!holds && watch.holdsFolder) {
		ReleaseFolder(watch);
	}

	// Listed now, before the caller goes on to change the folder: a name
	// removed before its listing was read would have no node to report.
	if ((flags & B_WATCH_DIRECTORY) != 0 && !watch.listed) {
		ReadListing(watch);
	} else if ((flags & B_WATCH_DIRECTORY) == 0 && watch.listed) {
		watch.listed = false;
		fListed.erase(watch.id);
		watch.listing = FolderListing();
	}
	if ((flags & B_WATCH_STAT) != 0 && !watch.st) {
		struct stat st;
		if (StatOf(watch, &st))
			watch.st = std::make_unique<struct stat>(st);
	} else if ((flags & B_WATCH_STAT) == 0) {
		watch.st.reset();
	}
	if ((flags & B_WATCH_ATTR) != 0 && !watch.attrsKnown)
		watch.attrsKnown = watch.attrs.Read(PathOf(watch), watch.fd.IsValid(), &fScratch) == B_OK;
	else if ((flags & B_WATCH_ATTR) == 0)
		watch.attrsKnown = false;

	if (!heldOpen)
		watch.fd.Reset();
	return B_OK;
}

status_t Engine::SetMask(Watched& watch, uint32 mask)
{
	if (mask == watch.mask)
		return B_OK;
	std::string path = PathOf(watch);
	if (!watch.fd.IsValid() && !names_node(path, watch.node))
		return B_ENTRY_NOT_FOUND;
	// Through the open descriptor no rename can slip in between; a path
	// of the file system is not followed.
	int wd = inotify_add_watch(fInotify.Get(), path.c_str(),
		mask | (watch.fd.IsValid() ? 0 : IN_DONT_FOLLOW));
	if (wd < 0) {
		if (errno != ENOSPC)
			return errno_to_status(errno);
		if (!fWarnedLimit) {
			_debugPrintf("libbe: node monitor: the system's limit on inotify watches "
				"(fs.inotify.max_user_watches) is reached\n");
			fWarnedLimit = true;
		}
		return B_NO_MORE_FDS;
	}
	if (watch.wd >= 0 && watch.wd != wd)
		fByWd.erase(watch.wd);
	watch.wd = wd;
	watch.mask = mask;
	fByWd[wd] = watch.id;
	return B_OK;
}

// Drops the watch when nothing needs it any longer.
void Engine::Release(Watched& watch)
{
	if (watch.listeners.empty() && watch.holders == 0 && watch.entryWatchers == 0)
		Drop(watch);
	else
		Update(watch);
}

void Engine::Drop(Watched& watch)
{
	if (watch.holdsFolder)
		ReleaseFolder(watch);
	if (watch.wd >= 0) {
		inotify_rm_watch(fInotify.Get(), watch.wd);
		fByWd.erase(watch.wd);
	}
	fByNode.erase(watch.node);
	fListed.erase(watch.id);
	fWatches.erase(watch.id);
}

void Engine::RemoveListener(Watched& watch, const BMessenger& target)
{
	watch.listeners.erase(std::remove_if(watch.listeners.begin(), watch.listeners.end(),
		[&](const Listener& l) { return l.target == target; }), watch.listeners.end());
	Release(watch);
}

status_t Engine::HoldFolder(Watched& watch)
{
	std::string folderPath = folder_of(CurrentPath(watch));
	Watched* folder;
	status_t status = Acquire(watch.place.folder, &folderPath, &folder, true);
	if (status != B_OK)
		return status;
	bool asEntry = watch.wd < 0;
	int& count = asEntry ? folder->entryWatchers : folder->holders;
	count++;
	status = Update(*folder);
	if (status != B_OK) {
		count--;
		Release(*folder);
		return status;
	}
	watch.holdsFolder = true;
	watch.heldAsEntry = asEntry;
	watch.heldAt = PlaceKey(watch.place.folder, watch.place.name);
	fByPlace[watch.heldAt] = watch.id;
	return B_OK;
}

void Engine::ReleaseFolder(Watched& watch)
{
	watch.holdsFolder = false;
	fByPlace.erase(watch.heldAt);
	if (Watched* folder = ByNode(watch.heldAt.first)) {
		(watch.heldAsEntry ? folder->entryWatchers : folder->holders)--;
		Release(*folder);
	}
}

void Engine::MoveTo(Watched& watch, const Place& to, const std::string& path)
{
	bool held = watch.holdsFolder;
	if (held && watch.heldAt.first == to.folder) {
		fByPlace.erase(watch.heldAt);
		watch.heldAt.second = to.name;
		fByPlace[watch.heldAt] = watch.id;
		held = false;
	} else if (held) {
		ReleaseFolder(watch);
	}
	watch.place = to;
	watch.path = path;
	if (watch.folder)
		ref_remember_directory(watch.node.device, watch.node.node, path.c_str());
	if (held)
		HoldFolder(watch);
}

// The entry the watch knew the node by is gone. A node with no name left
// is gone for good, and so is its watch.
void Engine::EntryGone(Watched& watch)
{
	if (watch.wd < 0) {
		Drop(watch);  // watched through the folder it left
		return;
	}
	if (watch.holdsFolder)
		ReleaseFolder(watch);
	watch.place = Place();
	struct stat st;
	if (watch.fd.IsValid() && fstat(watch.fd.Get(), &st) == 0 && st.st_nlink == 0)
		Drop(watch);
}

void Engine::ReadListing(Watched& folder)
{
	folder.listed = folder.listing.Read(folder.fd.Get()) == B_OK;
	if (folder.listed)
		fListed.insert(folder.id);
}

// A path to give system calls for the node: through the open descriptor
// of the node or of its folder where there is one, so that no rename can
// come in between.
std::string Engine::PathOf(const Watched& watch) const
{
	if (watch.fd.IsValid())
		return proc_path(watch.fd.Get());
	if (watch.place.Known()) {
		auto found = fByNode.find(watch.place.folder);
		if (found != fByNode.end()) {
			const Watched& folder = *fWatches.at(found->second);
			if (folder.fd.IsValid())
				return child_path(proc_path(folder.fd.Get()), watch.place.name);
		}
	}
	return watch.path;
}

// A path of the file system for the node (PathOf may give one through
// /proc, which means nothing to another team): where the kernel sees a
// node held open, else where it was last seen.
std::string Engine::CurrentPath(const Watched& watch) const
{
	char target[PATH_MAX];
	ssize_t length = watch.fd.IsValid()
		? readlink(proc_path(watch.fd.Get()).c_str(), target, sizeof(target) - 1) : -1;
	if (length > 0 && target[0] == '/')
		return std::string(target, length);
	return watch.path;
}

// Where a node held open is now; false when it has no name any more.
bool Engine::FindPlace(const Watched& watch, Place* place, std::string* path) const
{
	*path = CurrentPath(watch);
	return watch.fd.IsValid() && names_node(*path, watch.node) && place_of(*path, place);
}

// Opens (O_PATH) a node that is not held open yet.
bool Engine::Reopen(Watched& watch)
{
	std::string path = PathOf(watch);
	int fd = open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
	struct stat st;
	if (fd >= 0 && fstat(fd, &st) == 0 && st.st_dev == watch.node.device
		&& st.st_ino == watch.node.node) {
		watch.fd.Reset(fd);
		return true;
	}
	if (fd >= 0)
		close(fd);
	return false;
}

bool Engine::StatOf(const Watched& watch, struct stat* st) const
{
	if (watch.fd.IsValid())
		return fstat(watch.fd.Get(), st) == 0;
	return names_node(PathOf(watch), watch.node, st);
}

// ---- the thread

void Engine::Run()
{
	rename_thread(find_thread(NULL), "node monitor");
	for (;;) {
		pollfd fds[3] = {};
		int timeout;
		{
			std::lock_guard<std::mutex> lock(fLock);
			fds[0] = {fInotify.Get(), POLLIN, 0};
			fds[1] = {fWake.Get(), POLLIN, 0};
			fds[2] = {fMountInfo.IsValid() ? fMountInfo.Get() : -1, POLLPRI, 0};
			timeout = fMove ? kMovePairingMs : -1;
		}
		int ready = poll(fds, 3, timeout);
		if (ready < 0 && errno != EINTR)
			return;
		std::vector<Notice> notices;
		{
			std::lock_guard<std::mutex> lock(fLock);
			if ((fds[1].revents & POLLIN) != 0) {
				uint64 count;
				ssize_t got = read(fWake.Get(), &count, sizeof(count));
				(void)got;
			}
			if ((fds[0].revents & POLLIN) != 0)
				ReadEvents();
			else if (ready == 0)
				FlushMove();
			if ((fds[2].revents & (POLLPRI | POLLERR)) != 0)
				MountsChanged();
			notices.swap(fOutbox);
		}
		Deliver(notices);
	}
}

void Engine::ReadEvents()
{
	alignas(struct inotify_event) char buffer[64 * 1024];
	ssize_t got = read(fInotify.Get(), buffer, sizeof(buffer));
	for (char* at = buffer; got > 0 && at < buffer + got;) {
		const auto* event = reinterpret_cast<const struct inotify_event*>(at);
		Process(*event);
		at += sizeof(struct inotify_event) + event->len;
	}
}

void Engine::Deliver(std::vector<Notice>& notices)
{
	std::vector<BMessenger> gone;
	for (Notice& notice : notices) {
		for (const BMessenger& target : notice.targets) {
			if (std::find(gone.begin(), gone.end(), target) != gone.end())
				continue;
			status_t status = target.SendMessage(&notice.message, (BHandler*)NULL,
				target.IsTargetLocal() ? B_INFINITE_TIMEOUT : kRemoteDeliveryTimeout);
			if (status == B_BAD_PORT_ID || status == B_BAD_HANDLER)
				gone.push_back(target);
		}
	}
	for (const BMessenger& target : gone)
		StopWatching(target);
}

std::vector<BMessenger> Engine::Targets(const Watched* watch, uint32 flag) const
{
	std::vector<BMessenger> targets;
	if (watch == NULL)
		return targets;
	for (const Listener& listener : watch->listeners) {
		if ((listener.flags & flag) != 0)
			targets.push_back(listener.target);
	}
	return targets;
}

// One message to each target, however many of its watches it concerns.
void Engine::Notify(BMessage message, std::vector<BMessenger> targets)
{
	std::sort(targets.begin(), targets.end());
	targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
	if (!targets.empty())
		fOutbox.push_back({std::move(message), std::move(targets)});
}

// ---- events

void Engine::Process(const struct inotify_event& event)
{
	if ((event.mask & IN_Q_OVERFLOW) != 0) {
		FlushMove();
		Resync();
		return;
	}
	bool pairs = (event.mask & IN_MOVED_TO) != 0 && fMove && fMove->cookie == event.cookie;
	if (!pairs)
		FlushMove();
	Watched* found = ByWd(event.wd);
	if (found == NULL)
		return;
	Watched& watch = *found;
	if ((event.mask & IN_IGNORED) != 0) {
		// The kernel dropped the watch: the node is gone, or its volume.
		watch.wd = -1;
		fByWd.erase(event.wd);
		watch.listeners.clear();
		watch.holders = 0;
		watch.entryWatchers = 0;
		Drop(watch);
		return;
	}
	if (event.len > 0 && event.name[0] != '\0')
		EntryEvent(watch, event.mask, event.cookie, event.name);
	else
		SelfEvent(watch, event.mask);
}

void Engine::EntryEvent(Watched& folder, uint32 mask, uint32 cookie, const std::string& name)
{
	if ((mask & IN_CREATE) != 0) {
		Created(folder, name, false);
	} else if ((mask & IN_DELETE) != 0) {
		Removed(folder, name);
	} else if ((mask & IN_MOVED_FROM) != 0) {
		PendingMove move = {cookie, {folder.node, name}, 0, false};
		move.nodeKnown = folder.listing.Find(name, &move.node);
		if (Watched* child = ByPlace(folder.node, name)) {
			move.node = child->node.node;
			move.nodeKnown = true;
		}
		folder.listing.Erase(name);
		fMove = move;
	} else if ((mask & IN_MOVED_TO) != 0) {
		if (fMove && fMove->cookie == cookie) {
			PendingMove move = *fMove;
			fMove.reset();
			Moved(move, folder, name);
		} else {
			Created(folder, name, true);
		}
	} else if ((mask & (IN_ATTRIB | IN_MODIFY)) != 0) {
		Watched* child = ByPlace(folder.node, name);
		if (child != NULL && child->wd < 0)
			Changed(*child, (mask & IN_ATTRIB) != 0, (mask & IN_MODIFY) != 0);
	}
}

void Engine::Created(Watched& folder, const std::string& name, bool movedIn)
{
	if ((folder.Flags() & B_WATCH_DIRECTORY) == 0)
		return;
	struct stat st;
	if (fstatat(folder.fd.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
		return;  // gone already: its removal follows
	if (movedIn)
		Replaced(folder, name, st.st_ino);
	folder.listing.Set(name, st.st_ino);
	Notify(entry_created({folder.node, name}, st.st_ino), Targets(&folder, B_WATCH_DIRECTORY));
}

void Engine::Removed(Watched& folder, const std::string& name)
{
	ino_t node;
	bool known = folder.listing.Find(name, &node);
	folder.listing.Erase(name);
	Watched* child = ByPlace(folder.node, name);
	if (child != NULL) {
		node = child->node.node;
		known = true;
	}
	if (!known)
		return;
	std::vector<BMessenger> targets = Targets(&folder, B_WATCH_DIRECTORY);
	append(&targets, Targets(child, B_WATCH_NAME));
	Notify(entry_removed({folder.node, name}, node), targets);
	if (child != NULL)
		EntryGone(*child);
}

// A rename onto an existing name removes the entry that was there, with
// no event of its own.
void Engine::Replaced(Watched& folder, const std::string& name, ino_t node)
{
	ino_t previous;
	bool listedBefore = folder.listing.Find(name, &previous);
	Watched* child = ByPlace(folder.node, name);
	if (child != NULL && child->node.node != node) {
		previous = child->node.node;
		listedBefore = true;
	}
	if (!listedBefore || previous == node)
		return;
	std::vector<BMessenger> targets = Targets(&folder, B_WATCH_DIRECTORY);
	append(&targets, Targets(child, B_WATCH_NAME));
	Notify(entry_removed({folder.node, name}, previous), targets);
	folder.listing.Erase(name);
	if (child != NULL && child->node.node != node)
		EntryGone(*child);
}

void Engine::Moved(const PendingMove& move, Watched& to, const std::string& name)
{
	ino_t node = move.node;
	if (!move.nodeKnown) {
		struct stat st;
		if (fstatat(to.fd.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
			return;
		node = st.st_ino;
	}
	Replaced(to, name, node);
	if ((to.Flags() & B_WATCH_DIRECTORY) != 0)
		to.listing.Set(name, node);
	Place destination = {to.node, name};
	std::vector<BMessenger> targets = Targets(ByNode(move.from.folder), B_WATCH_DIRECTORY);
	append(&targets, Targets(&to, B_WATCH_DIRECTORY));
	if (Watched* child = ByNode(node_ref(to.node.device, node))) {
		append(&targets, Targets(child, B_WATCH_NAME));
		MoveTo(*child, destination, child_path(CurrentPath(to), name));
	}
	Notify(entry_moved(move.from, destination, node), targets);
}

// The first half of a rename whose second half never came: the entry went
// to a folder nobody watches.
void Engine::FlushMove()
{
	if (!fMove)
		return;
	PendingMove move = *fMove;
	fMove.reset();
	if (!move.nodeKnown)
		return;
	std::vector<BMessenger> targets = Targets(ByNode(move.from.folder), B_WATCH_DIRECTORY);
	Watched* child = ByNode(node_ref(move.from.folder.device, move.node));
	Place destination;
	std::string path;
	if (child != NULL) {
		append(&targets, Targets(child, B_WATCH_NAME));
		if (child->fd.IsValid() && FindPlace(*child, &destination, &path)) {
			MoveTo(*child, destination, path);
			Notify(entry_moved(move.from, destination, move.node), targets);
			return;
		}
	}
	Notify(entry_removed(move.from, move.node), targets);
	if (child != NULL)
		EntryGone(*child);
}

void Engine::SelfEvent(Watched& watch, uint32 mask)
{
	if ((mask & IN_MOVE_SELF) != 0 && watch.fd.IsValid()) {
		Place destination;
		std::string path;
		if (FindPlace(watch, &destination, &path) && !(destination == watch.place)) {
			Place from = watch.place;
			MoveTo(watch, destination, path);
			if (from.Known())
				Notify(entry_moved(from, destination, watch.node.node), Targets(&watch, B_WATCH_NAME));
		}
	}
	if ((mask & IN_DELETE_SELF) != 0 && watch.place.Known()) {
		Notify(entry_removed(watch.place, watch.node.node), Targets(&watch, B_WATCH_NAME));
		watch.place = Place();
	}
	if ((mask & (IN_ATTRIB | IN_MODIFY)) != 0)
		Changed(watch, (mask & IN_ATTRIB) != 0, (mask & IN_MODIFY) != 0);
}

void Engine::Changed(Watched& watch, bool attributes, bool modified)
{
	uint32 flags = watch.Flags();
	bool attrChanged = false;
	if (attributes && (flags & B_WATCH_ATTR) != 0) {
		std::vector<BMessenger> targets = Targets(&watch, B_WATCH_ATTR);
		AttrSnapshot now;
		if (now.Read(PathOf(watch), watch.fd.IsValid(), &fScratch) == B_OK
			&& (watch.fd.IsValid() || names_node(PathOf(watch), watch.node))) {
			std::vector<std::string> changed = now.ChangedSince(watch.attrs);
			for (const std::string& name : changed)
				Notify(attr_changed(watch.node, name.c_str()), targets);
			attrChanged = !changed.empty();
			watch.attrs = std::move(now);
		} else {
			// The node cannot be reached to look: say that something changed.
			Notify(attr_changed(watch.node, NULL), targets);
			attrChanged = true;
		}
	}
	if ((flags & B_WATCH_STAT) != 0) {
		struct stat now;
		if (!StatOf(watch, &now))
			return;
		if (!watch.st)
			watch.st = std::make_unique<struct stat>(now);
		bool changeOnly = now.st_ctim.tv_sec != watch.st->st_ctim.tv_sec
			|| now.st_ctim.tv_nsec != watch.st->st_ctim.tv_nsec;
		if (modified || stat_differs(now, *watch.st) || (changeOnly && !attrChanged))
			Notify(stat_changed(watch.node), Targets(&watch, B_WATCH_STAT));
		*watch.st = now;
	}
}

// Events were lost: compare what is there now with what was last seen.
void Engine::Resync()
{
	std::vector<int> ids;
	for (const auto& [id, watch] : fWatches)
		ids.push_back(id);
	for (int id : ids) {
		auto found = fWatches.find(id);
		if (found == fWatches.end())
			continue;
		Watched& watch = *found->second;
		if (watch.listed) {
			FolderListing before = std::move(watch.listing);
			ReadListing(watch);
			std::vector<BMessenger> targets = Targets(&watch, B_WATCH_DIRECTORY);
			for (const auto& [name, node] : before.Entries()) {
				ino_t now;
				if (!watch.listing.Find(name, &now) || now != node)
					Notify(entry_removed({watch.node, name}, node), targets);
			}
			for (const auto& [name, node] : watch.listing.Entries()) {
				ino_t then;
				if (!before.Find(name, &then) || then != node)
					Notify(entry_created({watch.node, name}, node), targets);
			}
		}
		struct stat st;
		if (watch.fd.IsValid() && fstat(watch.fd.Get(), &st) == 0 && st.st_nlink == 0) {
			SelfEvent(watch, IN_DELETE_SELF);
			Drop(watch);
			continue;
		}
		if (watch.fd.IsValid() && (watch.Flags() & B_WATCH_NAME) != 0)
			SelfEvent(watch, IN_MOVE_SELF);
		if (fWatches.count(id) != 0)
			Changed(*fWatches[id], true, false);
	}
}

void Engine::MountsChanged()
{
	std::vector<Mount> now = read_mounts();
	auto has = [](const std::vector<Mount>& mounts, dev_t device) {
		return std::any_of(mounts.begin(), mounts.end(),
			[&](const Mount& mount) { return mount.device == device; });
	};
	for (const Mount& mount : now) {
		if (has(fMounts, mount.device))
			continue;
		struct stat st;
		std::string holder = mount.point == "/" ? "/" : mount.point + "/..";
		node_ref holderNode;
		if (stat(holder.c_str(), &st) == 0)
			holderNode = node_ref(st.st_dev, st.st_ino);
		Notify(device_mounted(mount.device, holderNode), fMountListeners);
	}
	for (const Mount& mount : fMounts) {
		if (!has(now, mount.device))
			Notify(device_unmounted(mount.device), fMountListeners);
	}
	fMounts = std::move(now);
}

} // namespace be::storage::monitor
