// Finding and making the trash of a volume.
#include "storage/TrashLocation.h"

#include <Directory.h>
#include <Errors.h>

#include "storage/MountTable.h"
#include "storage/UserFolders.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace be::storage {

namespace {

// The device the home trash lives on: its own, or that of the nearest
// folder above it that exists.
bool home_trash_device(dev_t* device)
{
	std::string path = home_trash();
	struct stat st;
	while (stat(path.c_str(), &st) != 0) {
		size_t slash = path.find_last_of('/');
		if (errno != ENOENT || slash == std::string::npos || path == "/")
			return false;
		path = slash == 0 ? "/" : path.substr(0, slash);
	}
	*device = st.st_dev;
	return true;
}

bool under(const std::string& path, const std::string& folder)
{
	if (folder == "/")
		return path.size() > 0 && path[0] == '/';
	return path.compare(0, folder.size(), folder) == 0
		&& (path.size() == folder.size() || path[folder.size()] == '/');
}

// The mount point path is seen through: the deepest mount of device that
// holds it (a volume may be mounted at several places).
std::string top_folder(dev_t device, const std::string& path)
{
	std::string best;
	for (const Mount& mount : read_mounts()) {
		if (mount.device == device && under(path, mount.point) && mount.point.size() >= best.size())
			best = mount.point;
	}
	Mount whole;
	if (best.empty() && find_mount(device, &whole))
		best = whole.point;
	return best;
}

std::string child(const std::string& folder, const std::string& name)
{
	return folder == "/" ? "/" + name : folder + "/" + name;
}

bool usable(const std::string& path, struct stat* st)
{
	return lstat(path.c_str(), st) == 0 && S_ISDIR(st->st_mode) && st->st_uid == getuid();
}

// A folder of the user's own, made 0700 when missing and make is set.
// B_ENTRY_NOT_FOUND when it is missing and not made; B_NOT_ALLOWED when
// it is there but not safe to use.
status_t own_folder(const std::string& path, bool make)
{
	struct stat st;
	if (lstat(path.c_str(), &st) != 0) {
		if (errno != ENOENT)
			return errno_to_status(errno);
		if (!make)
			return B_ENTRY_NOT_FOUND;
		if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
			return errno_to_status(errno);
	}
	return usable(path, &st) ? B_OK : B_NOT_ALLOWED;
}

// The volume trashes of top that are there and safe to use.
void add_volume_trashes(const std::string& top, std::vector<TrashFolder>* trashes)
{
	std::string uid = std::to_string(getuid());
	struct stat st;
	std::string shared = child(top, ".Trash");
	if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0
		&& own_folder(child(shared, uid), false) == B_OK)
		trashes->push_back({child(shared, uid), top});
	std::string own = child(top, ".Trash-" + uid);
	if (own_folder(own, false) == B_OK)
		trashes->push_back({own, top});
}

bool same_folder(const struct stat& a, const struct stat& b)
{
	return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

std::string home_trash()
{
	return xdg_folder("XDG_DATA_HOME", ".local/share") + "/Trash";
}

status_t trash_for(dev_t device, const std::string& path, bool make, TrashFolder* trash)
{
	dev_t homeDevice;
	if (home_trash_device(&homeDevice) && homeDevice == device) {
		*trash = {home_trash(), ""};
		return B_OK;
	}
	std::string top = top_folder(device, path);
	if (top.empty())
		return B_CROSS_DEVICE_LINK;
	std::string uid = std::to_string(getuid());

	// Method 1: a .Trash the administrator made, sticky, and no link.
	struct stat st;
	std::string shared = child(top, ".Trash");
	if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0
		&& own_folder(child(shared, uid), make) == B_OK) {
		*trash = {child(shared, uid), top};
		return B_OK;
	}

	// Method 2: the user's own .Trash-$uid.
	std::string own = child(top, ".Trash-" + uid);
	status_t status = own_folder(own, make);
	if (status == B_OK || status == B_ENTRY_NOT_FOUND) {
		*trash = {own, top};
		return B_OK;
	}
	return status == B_READ_ONLY_DEVICE ? status : B_CROSS_DEVICE_LINK;
}

status_t make_trash(const TrashFolder& trash)
{
	status_t status = create_directory(trash.path.c_str(), 0700);
	if (status == B_OK)
		status = create_directory((trash.path + "/files").c_str(), 0700);
	if (status == B_OK)
		status = create_directory((trash.path + "/info").c_str(), 0700);
	return status;
}

std::vector<TrashFolder> existing_trashes()
{
	std::vector<TrashFolder> found = {{home_trash(), ""}};
	for (const Mount& mount : read_mounts()) {
		if (!is_pseudo_file_system(mount.type))
			add_volume_trashes(mount.point, &found);
	}
	// A volume mounted at several places, or the home trash seen again
	// through a mount, is one trash: the first place found stands for it.
	std::vector<TrashFolder> trashes;
	std::vector<struct stat> seen;
	for (TrashFolder& trash : found) {
		struct stat st;
		if (stat(trash.path.c_str(), &st) != 0) {
			if (trash.top.empty())
				trashes.push_back(std::move(trash));
			continue;
		}
		bool known = false;
		for (const struct stat& other : seen)
			known = known || same_folder(st, other);
		if (known)
			continue;
		seen.push_back(st);
		trashes.push_back(std::move(trash));
	}
	return trashes;
}

status_t trash_of_files_folder(const std::string& folderPath, TrashFolder* trash)
{
	struct stat folder;
	if (stat(folderPath.c_str(), &folder) != 0)
		return errno_to_status(errno);
	// The home trash first, without reading the mount table: a window on
	// the Trash asks for each of its items.
	struct stat home;
	if (stat((home_trash() + "/files").c_str(), &home) == 0 && same_folder(home, folder)) {
		*trash = {home_trash(), ""};
		return B_OK;
	}
	for (TrashFolder& candidate : existing_trashes()) {
		struct stat files;
		if (stat((candidate.path + "/files").c_str(), &files) == 0 && same_folder(files, folder)) {
			*trash = std::move(candidate);
			return B_OK;
		}
	}
	return B_BAD_VALUE;
}

int rename_no_replace(int folderFd, const char* name, const std::string& target)
{
	if (renameat2(folderFd, name, AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
		return 0;
	if (errno != EINVAL && errno != ENOSYS)
		return errno;
	struct stat st;
	if (lstat(target.c_str(), &st) == 0)
		return EEXIST;
	return renameat(folderFd, name, AT_FDCWD, target.c_str()) == 0 ? 0 : errno;
}

} // namespace be::storage
