// The per-team table from (device, folder inode) to the folder's path.
#include "storage/RefResolver.h"

#include "storage/MountTable.h"
#include "storage/UserFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

namespace be::storage {

namespace {

using Clock = std::chrono::steady_clock;
using FolderKey = std::pair<dev_t, ino_t>;

// The last resort for a folder nobody told this team about is a walk of
// its volume, which a peer can ask for with every ref it sends; so a walk
// is bounded in folders and in time, a folder it did not find is not
// looked for again for a while (unless a ref brings news of where it was),
// and after a walk that found nothing the volume is not walked at all for
// a moment: one message may carry many refs to folders that do not exist.
constexpr size_t kSearchFolderLimit = 20000;
constexpr Clock::duration kSearchTimeLimit = std::chrono::milliseconds(250);
constexpr Clock::duration kMissMemory = std::chrono::seconds(30);
constexpr Clock::duration kWalkPause = std::chrono::seconds(5);
// Misses and hints kept at most; past it, half of them are forgotten.
constexpr size_t kMemoryLimit = 4096;

struct FolderTable {
	std::mutex lock;
	std::map<FolderKey, std::string> paths;
	// Paths a flattened ref carried that no longer named its folder: where
	// it was, so the search for where it went starts there.
	std::map<FolderKey, std::string> hints;
	std::map<FolderKey, Clock::time_point> misses;
	std::map<dev_t, Clock::time_point> failedWalks;
};

FolderTable& folder_table()
{
	static FolderTable table;
	return table;
}

template<typename Map>
void make_room(Map& map)
{
	if (map.size() >= kMemoryLimit)
		map.erase(map.begin(), std::next(map.begin(), map.size() / 2));
}

bool names_folder(const std::string& path, dev_t device, ino_t directory)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)
		&& st.st_dev == device && st.st_ino == directory;
}

std::string child_path(const std::string& parent, const char* name)
{
	return parent == "/" ? parent + name : parent + "/" + name;
}

// The nearest folder of device at or above path that still exists.
std::string existing_ancestor(std::string path, dev_t device)
{
	while (path.size() > 1) {
		path.erase(path.find_last_of('/') == 0 ? 1 : path.find_last_of('/'));
		struct stat st;
		if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
			return st.st_dev == device ? path : std::string();
	}
	return std::string();
}

// A breadth-first walk from the starting folders at once, nearest folders
// first; only folders on the device are entered, each once.
class VolumeSearch {
public:
	VolumeSearch(dev_t device, ino_t directory)
		: fDevice(device), fDirectory(directory), fDeadline(Clock::now() + kSearchTimeLimit)
	{
	}

	void Start(const std::string& folder)
	{
		struct stat st;
		if (!folder.empty() && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)
			&& st.st_dev == fDevice && fSeen.insert(st.st_ino).second)
			fPending.push_back(folder);
	}

	bool Run(std::string* found)
	{
		size_t visited = 0;
		while (!fPending.empty() && visited++ < kSearchFolderLimit && Clock::now() < fDeadline) {
			std::string folder = std::move(fPending.front());
			fPending.pop_front();
			if (Visit(folder, found))
				return true;
		}
		return false;
	}

private:
	bool Visit(const std::string& folder, std::string* found)
	{
		int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (fd < 0)
			return false;
		DIR* dir = fdopendir(fd);
		if (dir == nullptr) {
			close(fd);
			return false;
		}
		bool match = false;
		while (dirent* entry = readdir(dir)) {
			if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
				continue;
			if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
				continue;
			struct stat st;
			if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0
				|| !S_ISDIR(st.st_mode) || st.st_dev != fDevice
				|| !fSeen.insert(st.st_ino).second)
				continue;
			std::string path = child_path(folder, entry->d_name);
			if (st.st_ino == fDirectory) {
				*found = std::move(path);
				match = true;
				break;
			}
			fPending.push_back(std::move(path));
		}
		closedir(dir);
		return match;
	}

	dev_t fDevice;
	ino_t fDirectory;
	Clock::time_point fDeadline;
	std::deque<std::string> fPending;
	std::unordered_set<ino_t> fSeen;
};

// Where the folder is looked for: near where a ref last said it was, in
// the user's home, then everywhere on the volume but in the kernel's own
// file systems, which keep no folders of the user's.
bool search_volume(dev_t device, ino_t directory, const std::string& hint, std::string* path)
{
	VolumeSearch search(device, directory);
	if (!hint.empty())
		search.Start(existing_ancestor(hint, device));
	search.Start(home_folder());
	for (const Mount& mount : read_mounts()) {
		if (mount.device != device || is_pseudo_file_system(mount.type))
			continue;
		if (names_folder(mount.point, device, directory)) {
			*path = mount.point;
			return true;
		}
		search.Start(mount.point);
	}
	return search.Run(path);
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

status_t ref_known_directory_path(dev_t device, ino_t directory, BString* path)
{
	std::string known;
	status_t status = ref_known_directory_path(device, directory, &known);
	if (status == B_OK)
		path->SetTo(known.c_str());
	return status;
}

status_t ref_directory_path(dev_t device, ino_t directory, std::string* path)
{
	status_t status = ref_known_directory_path(device, directory, path);
	if (status != B_ENTRY_NOT_FOUND)
		return status;
	FolderKey key(device, directory);
	FolderTable& table = folder_table();
	std::string hint;
	{
		std::lock_guard<std::mutex> guard(table.lock);
		Clock::time_point now = Clock::now();
		auto miss = table.misses.find(key);
		auto failed = table.failedWalks.find(device);
		if ((miss != table.misses.end() && now - miss->second < kMissMemory)
			|| (failed != table.failedWalks.end() && now - failed->second < kWalkPause))
			return B_ENTRY_NOT_FOUND;
		auto it = table.hints.find(key);
		if (it != table.hints.end())
			hint = it->second;
	}
	std::string found;
	bool success = search_volume(device, directory, hint, &found);
	std::lock_guard<std::mutex> guard(table.lock);
	table.hints.erase(key);
	if (!success) {
		make_room(table.misses);
		table.misses[key] = Clock::now();
		table.failedWalks[device] = Clock::now();
		return B_ENTRY_NOT_FOUND;
	}
	table.misses.erase(key);
	table.paths[key] = found;
	*path = std::move(found);
	return B_OK;
}

status_t ref_remember_directory(dev_t device, ino_t directory, const char* path)
{
	if (path == nullptr || path[0] != '/')
		return B_BAD_VALUE;
	FolderKey key(device, directory);
	FolderTable& table = folder_table();
	{
		// Walking a folder makes a ref per entry, all for the same folder;
		// a path already on record was checked then, and is checked again
		// whenever it is looked up.
		std::lock_guard<std::mutex> guard(table.lock);
		auto it = table.paths.find(key);
		if (it != table.paths.end() && it->second == path)
			return B_OK;
	}
	bool names = names_folder(path, device, directory);
	std::lock_guard<std::mutex> guard(table.lock);
	if (!names) {
		// News of where the folder was: worth a search again.
		make_room(table.hints);
		table.hints[key] = path;
		table.misses.erase(key);
		return B_MISMATCHED_VALUES;
	}
	table.paths[key] = path;
	table.hints.erase(key);
	table.misses.erase(key);
	return B_OK;
}

} // namespace be::storage
