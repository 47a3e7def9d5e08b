// The per-team table from (device, folder inode) to the folder's path.
#include "storage/RefResolver.h"

#include "storage/MountTable.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace be::storage {

namespace {

using FolderKey = std::pair<dev_t, ino_t>;

struct FolderTable {
	std::mutex lock;
	std::map<FolderKey, std::string> paths;
};

FolderTable& folder_table()
{
	static FolderTable table;
	return table;
}

bool names_folder(const std::string& path, dev_t device, ino_t directory)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)
		&& st.st_dev == device && st.st_ino == directory;
}

std::vector<std::string> mount_points_of(dev_t device)
{
	std::vector<std::string> points;
	for (Mount& mount : read_mounts()) {
		if (mount.device == device)
			points.push_back(std::move(mount.point));
	}
	return points;
}

std::string child_path(const std::string& parent, const char* name)
{
	return parent == "/" ? parent + name : parent + "/" + name;
}

// The last resort for a folder nobody told this team about: a
// breadth-first walk of the volume from its mount point, nearest folders
// first, giving up after a bounded number of folders so that a ref to a
// vanished folder on a large volume costs a moment rather than minutes.
// Only folders on the same device are entered.
constexpr size_t kSearchFolderLimit = 20000;

bool search_volume(const std::string& root, dev_t device, ino_t directory,
	std::string* found)
{
	std::deque<std::string> pending{root};
	size_t visited = 0;
	while (!pending.empty() && visited++ < kSearchFolderLimit) {
		std::string folder = std::move(pending.front());
		pending.pop_front();
		int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (fd < 0)
			continue;
		DIR* dir = fdopendir(fd);
		if (dir == nullptr) {
			close(fd);
			continue;
		}
		while (dirent* entry = readdir(dir)) {
			if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
				continue;
			if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
				continue;
			struct stat st;
			if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0
				|| !S_ISDIR(st.st_mode) || st.st_dev != device)
				continue;
			std::string path = child_path(folder, entry->d_name);
			if (st.st_ino == directory) {
				closedir(dir);
				*found = std::move(path);
				return true;
			}
			pending.push_back(std::move(path));
		}
		closedir(dir);
	}
	return false;
}

bool find_on_volume(dev_t device, ino_t directory, std::string* path)
{
	for (const std::string& point : mount_points_of(device)) {
		if (names_folder(point, device, directory)) {
			*path = point;
			return true;
		}
		if (search_volume(point, device, directory, path))
			return true;
	}
	return false;
}

} // namespace

status_t ref_known_directory_path(dev_t device, ino_t directory, std::string* path)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	FolderTable& table = folder_table();
	std::lock_guard<std::mutex> guard(table.lock);
	auto it = table.paths.find({device, directory});
	if (it == table.paths.end())
		return B_ENTRY_NOT_FOUND;
	if (!names_folder(it->second, device, directory)) {
		table.paths.erase(it);
		return B_ENTRY_NOT_FOUND;
	}
	*path = it->second;
	return B_OK;
}

status_t ref_directory_path(dev_t device, ino_t directory, std::string* path)
{
	status_t status = ref_known_directory_path(device, directory, path);
	if (status != B_ENTRY_NOT_FOUND)
		return status;
	std::string found;
	if (!find_on_volume(device, directory, &found))
		return B_ENTRY_NOT_FOUND;
	FolderTable& table = folder_table();
	std::lock_guard<std::mutex> guard(table.lock);
	table.paths[{device, directory}] = found;
	*path = std::move(found);
	return B_OK;
}

status_t ref_remember_directory(dev_t device, ino_t directory, const char* path)
{
	if (path == nullptr || path[0] != '/')
		return B_BAD_VALUE;
	FolderTable& table = folder_table();
	{
		// Walking a folder makes a ref per entry, all for the same folder;
		// a path already on record was checked then, and is checked again
		// whenever it is looked up.
		std::lock_guard<std::mutex> guard(table.lock);
		auto it = table.paths.find({device, directory});
		if (it != table.paths.end() && it->second == path)
			return B_OK;
	}
	if (!names_folder(path, device, directory))
		return B_MISMATCHED_VALUES;
	std::lock_guard<std::mutex> guard(table.lock);
	table.paths[{device, directory}] = path;
	return B_OK;
}

} // namespace be::storage
