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
#include <functional>

namespace be::storage::monitor {

namespace {

constexpr char kUserPrefix[] = "user.";
constexpr size_t kUserPrefixLength = sizeof(kUserPrefix) - 1;

// An overlay reports directory entries' inodes that need not be the ones
// stat() gives, so there each entry is asked with fstatat().
bool listing_inodes_trusted(int folderFd)
{
	struct statfs fs;
	return fstatfs(folderFd, &fs) != 0 || fs.f_type != OVERLAYFS_SUPER_MAGIC;
}

} // namespace

status_t FolderListing::Read(int folderFd)
{
	int fd = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return errno_to_status(errno);
	DIR* dir = fdopendir(fd);
	if (dir == NULL) {
		close(fd);
		return B_NO_MEMORY;
	}
	bool trusted = listing_inodes_trusted(fd);
	fNodes.clear();
	fNames.clear();
	fNamesMade = false;
	while (struct dirent* entry = readdir(dir)) {
		if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
			continue;
		ino_t node = entry->d_ino;
		struct stat st;
		if (!trusted) {
			if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
				continue;
			node = st.st_ino;
		}
		fNodes.emplace(entry->d_name, node);
	}
	closedir(dir);
	return B_OK;
}

bool FolderListing::Find(const std::string& name, ino_t* node) const
{
	auto found = fNodes.find(name);
	if (found == fNodes.end())
		return false;
	*node = found->second;
	return true;
}

bool FolderListing::NameOf(ino_t node, std::string* name)
{
	if (!fNamesMade) {
		for (const auto& [entry, inode] : fNodes)
			fNames[inode] = entry;
		fNamesMade = true;
	}
	auto found = fNames.find(node);
	if (found == fNames.end())
		return false;
	*name = found->second;
	return true;
}

void FolderListing::Set(const std::string& name, ino_t node)
{
	Erase(name);
	fNodes[name] = node;
	if (fNamesMade)
		fNames[node] = name;
}

void FolderListing::Erase(const std::string& name)
{
	auto found = fNodes.find(name);
	if (found == fNodes.end())
		return;
	if (fNamesMade) {
		auto back = fNames.find(found->second);
		if (back != fNames.end() && back->second == name)
			fNames.erase(back);
	}
	fNodes.erase(found);
}

status_t AttrSnapshot::Read(const std::string& path, bool follow)
{
	fValues.clear();
	auto list = follow ? listxattr : llistxattr;
	auto get = follow ? getxattr : lgetxattr;
	std::string names;
	for (;;) {
		ssize_t size = list(path.c_str(), NULL, 0);
		if (size < 0)
			return errno == ENOTSUP ? B_OK : errno_to_status(errno);
		names.resize(size);
		size = list(path.c_str(), names.data(), names.size());
		if (size >= 0) {
			names.resize(size);
			break;
		}
		if (errno != ERANGE)
			return errno_to_status(errno);
	}
	for (size_t at = 0; at < names.size(); at += strlen(names.c_str() + at) + 1) {
		const char* name = names.c_str() + at;
		if (strncmp(name, kUserPrefix, kUserPrefixLength) != 0)
			continue;
		std::string value;
		ssize_t size = get(path.c_str(), name, NULL, 0);
		if (size > 0) {
			value.resize(size);
			size = get(path.c_str(), name, value.data(), value.size());
		}
		if (size < 0)
			continue;  // removed meanwhile, or grown: the next event says more
		value.resize(size);
		fValues.emplace(name + kUserPrefixLength, std::hash<std::string>()(value));
	}
	return B_OK;
}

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
	return a.st_mode != b.st_mode || a.st_uid != b.st_uid || a.st_gid != b.st_gid
		|| a.st_nlink != b.st_nlink || a.st_size != b.st_size
		|| a.st_mtim.tv_sec != b.st_mtim.tv_sec || a.st_mtim.tv_nsec != b.st_mtim.tv_nsec
		|| a.st_atim.tv_sec != b.st_atim.tv_sec || a.st_atim.tv_nsec != b.st_atim.tv_nsec;
}

} // namespace be::storage::monitor
