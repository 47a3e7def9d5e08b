// Snapshots of watched nodes.
#include "storage/NodeMonitorSnapshot.h"

#include <Errors.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <functional>
#include <string_view>

namespace be::storage::monitor {

namespace {

constexpr char kUserPrefix[] = "user.";
// Without the closing NUL: sizeof gives 6 for "user.", so the length is 5.
constexpr size_t kUserPrefixLength = sizeof(kUserPrefix) - 1;

// An overlay reports directory entries' inodes that need not be the ones
// stat() gives, so there each entry is asked with fstatat().
bool listing_inodes_trusted(int folderFd)
{
	struct statfs fs;
	// When fstatfs() fails the inodes of the listing are used as they come.
	return fstatfs(folderFd, &fs) != 0 || fs.f_type != OVERLAYFS_SUPER_MAGIC;
}

} // namespace

status_t FolderListing::Read(int folderFd)
{
	// An O_PATH descriptor cannot be read, so the folder is opened anew through it. This also
	// leaves the caller's descriptor open when closedir() closes ours.
	int fd = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return errno_to_status(errno);
	DIR* dir = fdopendir(fd);
	if (dir == NULL) {
		// A failed fdopendir() has not taken over the descriptor, so it must be closed here.
		close(fd);
		return B_NO_MEMORY;
	}
	bool trusted = listing_inodes_trusted(fd);
	// The old listing is replaced only now, so a folder that cannot be opened keeps what it had.
	fMaps = std::make_unique<Maps>();
	while (struct dirent* entry = readdir(dir)) {
		if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
			continue;
		ino_t node = entry->d_ino;
		struct stat st;
		if (!trusted) {
			// An entry that vanished since readdir() is skipped. A symbolic link counts as itself,
			// not as its target.
			if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
				continue;
			node = st.st_ino;
		}
		fMaps->nodes.emplace(entry->d_name, node);
	}
	closedir(dir);
	return B_OK;
}

bool FolderListing::Find(const std::string& name, ino_t* node) const
{
	if (!fMaps)
		return false;
	auto found = fMaps->nodes.find(name);
	if (found == fMaps->nodes.end())
		return false;
	*node = found->second;
	return true;
}

// The way back from inode to name is built on the first call; from then on Set and Erase keep it
// in step. With hard links several names share an inode, and the one visited last is the answer.
bool FolderListing::NameOf(ino_t node, std::string* name)
{
	if (!fMaps)
		return false;
	if (!fMaps->namesMade) {
		for (const auto& [entry, inode] : fMaps->nodes)
			fMaps->names[inode] = entry;
		fMaps->namesMade = true;
	}
	auto found = fMaps->names.find(node);
	if (found == fMaps->names.end())
		return false;
	*name = found->second;
	return true;
}

void FolderListing::Set(const std::string& name, ino_t node)
{
	// A name may now stand for another node. If "a" goes from inode 5 to 9, the way back from 5
	// would otherwise still say "a".
	Erase(name);
	if (!fMaps)
		fMaps = std::make_unique<Maps>();
	fMaps->nodes[name] = node;
	if (fMaps->namesMade)
		fMaps->names[node] = name;
}

void FolderListing::Erase(const std::string& name)
{
	if (!fMaps)
		return;
	auto found = fMaps->nodes.find(name);
	if (found == fMaps->nodes.end())
		return;
	if (fMaps->namesMade) {
		auto back = fMaps->names.find(found->second);
		// The way back may belong to another hard link of the same inode, which must keep it.
		if (back != fMaps->names.end() && back->second == name)
			fMaps->names.erase(back);
	}
	fMaps->nodes.erase(found);
}

const std::unordered_map<std::string, ino_t>& FolderListing::Entries() const
{
	// Callers get a reference, so an unread listing needs an empty map that outlives the call.
	static const std::unordered_map<std::string, ino_t> kNone;
	return fMaps ? fMaps->nodes : kNone;
}

namespace {

// One call of list or get into scratch, grown (up to the largest value
// Linux keeps) while the value does not fit.
template<typename Call>
ssize_t read_whole(std::vector<char>* scratch, Call call)
{
	constexpr size_t kLargest = 64 * 1024;
	if (scratch->size() < 4096)
		scratch->resize(4096);
	for (;;) {
		ssize_t size = call(scratch->data(), scratch->size());
		// A first buffer of 4096 bytes that is too small gives ERANGE and one more try with 65536;
		// a failure at that size goes back to the caller, with errno still set.
		if (size >= 0 || errno != ERANGE || scratch->size() >= kLargest)
			return size;
		scratch->resize(kLargest);
	}
}

} // namespace

status_t AttrSnapshot::Read(const std::string& path, bool follow, std::vector<char>* scratch)
{
	fValues.clear();
	auto list = follow ? listxattr : llistxattr;
	auto get = follow ? getxattr : lgetxattr;
	ssize_t size = read_whole(scratch,
		[&](char* buffer, size_t length) { return list(path.c_str(), buffer, length); });
	// A file system without extended attributes counts as a node that has none.
	if (size < 0)
		return errno == ENOTSUP ? B_OK : errno_to_status(errno);
	// The names are copied out because reading the values overwrites scratch.
	std::string names(scratch->data(), size);
	// The list is names each closed by a NUL: for "user.a" and "user.b" at goes 0, 7, 14, and 14
	// is the size, the end.
	for (size_t at = 0; at < names.size(); at += strlen(names.c_str() + at) + 1) {
		const char* name = names.c_str() + at;
		if (strncmp(name, kUserPrefix, kUserPrefixLength) != 0)
			continue;
		size = read_whole(scratch,
			[&](char* buffer, size_t length) { return get(path.c_str(), name, buffer, length); });
		if (size < 0)
			continue;  // removed meanwhile: the next event says so
		fValues.emplace_back(name + kUserPrefixLength,
			std::hash<std::string_view>()(std::string_view(scratch->data(), size)));
	}
	// ChangedSince walks two snapshots side by side and relies on this order.
	std::sort(fValues.begin(), fValues.end());
	return B_OK;
}

// A merge of two sorted lists. With a=1, c=3 before and a=2, b=5 now, it reports a (hash differs),
// b (only here) and c (only in older).
std::vector<std::string> AttrSnapshot::ChangedSince(const AttrSnapshot& older) const
{
	std::vector<std::string> changed;
	auto mine = fValues.begin();
	auto theirs = older.fValues.begin();
	while (mine != fValues.end() || theirs != older.fValues.end()) {
		if (theirs == older.fValues.end()
			|| (mine != fValues.end() && mine->first < theirs->first)) {
			changed.push_back(mine++->first);
		} else if (mine == fValues.end() || theirs->first < mine->first) {
			changed.push_back(theirs++->first);
		} else {
			if (mine->second != theirs->second)
				changed.push_back(mine->first);
			++mine;
			++theirs;
		}
	}
	return changed;
}

bool stat_differs(const struct stat& a, const struct stat& b)
{
	// The access time counts, so a read that moves it is a difference too.
	return a.st_mode != b.st_mode || a.st_uid != b.st_uid || a.st_gid != b.st_gid
		|| a.st_nlink != b.st_nlink || a.st_size != b.st_size
		|| a.st_mtim.tv_sec != b.st_mtim.tv_sec || a.st_mtim.tv_nsec != b.st_mtim.tv_nsec
		|| a.st_atim.tv_sec != b.st_atim.tv_sec || a.st_atim.tv_nsec != b.st_atim.tv_nsec;
}

} // namespace be::storage::monitor
