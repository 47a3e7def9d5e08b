// What the node monitor last saw of a watched node, so that an inotify
// event (which says "something changed here") can be turned into the BeOS
// notices (which say what): a folder's names and the nodes they name, a
// node's user attributes, its stat.
#ifndef STORAGE_NODE_MONITOR_SNAPSHOT_H
#define STORAGE_NODE_MONITOR_SNAPSHOT_H

#include <SupportDefs.h>

#include <sys/stat.h>

#include <utility>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace be::storage::monitor {

// A folder's entries: name to inode, and (made when first asked) back.
// Empty, it takes no more room than a pointer: every watched node has one.
class FolderListing {
public:
	// Lists the open folder (an O_PATH descriptor will do).
	status_t Read(int folderFd);

	bool Find(const std::string& name, ino_t* node) const;
	// The name of node in the folder, if it is there.
	bool NameOf(ino_t node, std::string* name);
	void Set(const std::string& name, ino_t node);
	void Erase(const std::string& name);
	const std::unordered_map<std::string, ino_t>& Entries() const;

private:
	struct Maps {
		std::unordered_map<std::string, ino_t> nodes;
		std::unordered_map<ino_t, std::string> names;
		bool namesMade = false;
	};
	std::unique_ptr<Maps> fMaps;
};

// A node's user attributes (BeOS names, without "user.") and a hash of
// each one's value: enough to tell which changed, and small beside an
// icon's kilobyte, however many entries are watched.
class AttrSnapshot {
public:
	// path is followed if it is a /proc/self/fd link, not if it is a
	// symbolic link of the file system. scratch is a buffer to read into,
	// kept by the caller for the next time.
	status_t Read(const std::string& path, bool follow, std::vector<char>* scratch);
	// The names added, removed or changed since older, in name order.
	std::vector<std::string> ChangedSince(const AttrSnapshot& older) const;

private:
	// In name order.
	std::vector<std::pair<std::string, size_t>> fValues;
};

// Whether a stat differs in anything but the change time (which every
// attribute write moves).
bool stat_differs(const struct stat& a, const struct stat& b);

} // namespace be::storage::monitor

#endif
