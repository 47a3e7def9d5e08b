/*
 * Answers questions about a mounted volume, identified by its device number. SetTo() accepts a
 * device only when the mount table has it, and the object keeps just that number and a status.
 * Methods that need the mount point, source or type look the mount up again at each call, so a
 * volume unmounted in the meantime gives an error or false instead of stale data. Sizes come from
 * statvfs() on the mount point, names from labels or the mount point, and other traits from the
 * file system type, sysfs or an attribute probe.
 */
#include <Volume.h>

#include <Directory.h>

#include "storage/MountTable.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

using be::storage::Mount;

namespace {

// A name no one sets: its absence (ENODATA) shows that the file system
// keeps user xattrs, ENOTSUP that it does not.
const char kProbeName[] = "user.be.attribute-probe";

bool one_of(const std::string& value, std::initializer_list<const char*> names)
{
	for (const char* name : names) {
		if (value == name)
			return true;
	}
	return false;
}

// The label the file system keeps (ext4, btrfs, XFS answer anyone).
bool own_label_of(const Mount& mount, std::string* label)
{
	int fd = open(mount.point.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return false;
	// One byte more than the longest label, zeroed, so that a label filling all of FSLABEL_MAX is
	// still terminated.
	char text[FSLABEL_MAX + 1] = {};
	bool found = ioctl(fd, FS_IOC_GETFSLABEL, text) == 0 && text[0] != '\0';
	close(fd);
	if (found)
		*label = std::string(text, strnlen(text, FSLABEL_MAX));
	return found;
}

// The label udev found for the mounted device.
bool device_label_of(const Mount& mount, std::string* label)
{
	struct stat source;
	// Only a block device can match an entry of by-label; the source of a tmpfs or network mount
	// is none.
	if (stat(mount.source.c_str(), &source) != 0 || !S_ISBLK(source.st_mode))
		return false;
	DIR* labels = opendir("/dev/disk/by-label");
	if (labels == NULL)
		return false;
	bool found = false;
	while (dirent* entry = readdir(labels)) {
		std::string path = std::string("/dev/disk/by-label/") + entry->d_name;
		struct stat st;
		// The entries are links, which stat() follows to the device node. Comparing st_rdev finds
		// the device even when the mount table uses another name for it.
		if (entry->d_name[0] != '.' && stat(path.c_str(), &st) == 0
			&& S_ISBLK(st.st_mode) && st.st_rdev == source.st_rdev) {
			*label = entry->d_name;
			found = true;
			break;
		}
	}
	closedir(labels);
	return found;
}

std::string last_component(const std::string& path)
{
	size_t slash = path.find_last_of('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

BVolume::BVolume()
	: fDevice(-1), fCStatus(B_NO_INIT)
{
}

BVolume::BVolume(dev_t device)
	: BVolume()
{
	SetTo(device);
}

BVolume::BVolume(const BVolume& volume)
	: fDevice(volume.fDevice), fCStatus(volume.fCStatus)
{
}

BVolume::~BVolume()
{
}

BVolume& BVolume::operator=(const BVolume& volume)
{
	fDevice = volume.fDevice;
	fCStatus = volume.fCStatus;
	return *this;
}

status_t BVolume::InitCheck() const
{
	return fCStatus;
}

// Unset() comes before the error is stored, as it sets B_NO_INIT itself. InitCheck() can thus tell
// a device that was not found (B_BAD_VALUE) from a volume never set.
status_t BVolume::SetTo(dev_t device)
{
	Mount mount;
	if (!be::storage::find_mount(device, &mount)) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	fDevice = device;
	return fCStatus = B_OK;
}

void BVolume::Unset()
{
	fDevice = -1;
	fCStatus = B_NO_INIT;
}

dev_t BVolume::Device() const
{
	return fDevice;
}

status_t BVolume::GetRootDirectory(BDirectory* directory) const
{
	if (directory == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	Mount mount;
	if (!be::storage::find_mount(fDevice, &mount))
		return B_ENTRY_NOT_FOUND;
	return directory->SetTo(mount.point.c_str());
}

namespace {

// False when the volume is no longer mounted or statvfs() fails; the size methods then return
// B_ERROR.
bool volume_stat(dev_t device, struct statvfs* st)
{
	Mount mount;
	return be::storage::find_mount(device, &mount) && statvfs(mount.point.c_str(), st) == 0;
}

} // namespace

// Errors come back as status codes in place of the size, so a caller must check for them before
// using the number. Blocks are counted in units of f_frsize: 1000 blocks of 4096 give 4096000
// bytes. The cast comes first so that the product is computed as off_t.
off_t BVolume::Capacity() const
{
	struct statvfs st;
	if (fCStatus != B_OK || !volume_stat(fDevice, &st))
		return fCStatus != B_OK ? fCStatus : B_ERROR;
	return off_t(st.f_blocks) * st.f_frsize;
}

off_t BVolume::FreeBytes() const
{
	struct statvfs st;
	if (fCStatus != B_OK || !volume_stat(fDevice, &st))
		return fCStatus != B_OK ? fCStatus : B_ERROR;
	// f_bavail leaves out blocks reserved for privileged users, so this can be less than what is
	// really unused.
	return off_t(st.f_bavail) * st.f_frsize;
}

off_t BVolume::BlockSize() const
{
	struct statvfs st;
	if (fCStatus != B_OK || !volume_stat(fDevice, &st))
		return fCStatus != B_OK ? fCStatus : B_ERROR;
	// The preferred size for I/O, which may differ from the f_frsize the two methods above
	// multiply by.
	return st.f_bsize;
}

// name must have room for B_FILE_NAME_LENGTH bytes; a longer label is cut to fit, with its NUL.
status_t BVolume::GetName(char* name) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	Mount mount;
	if (!be::storage::find_mount(fDevice, &mount))
		return B_ENTRY_NOT_FOUND;
	// The root of the tree has no folder name of its own; "root" is what
	// its users call it.
	std::string label;
	// The file system's own label comes first, then udev's, and only then the mount point:
	// "/media/usb" gives "usb".
	if (!own_label_of(mount, &label) && !device_label_of(mount, &label))
		label = mount.point == "/" ? "root" : last_component(mount.point);
	snprintf(name, B_FILE_NAME_LENGTH, "%s", label.c_str());
	return B_OK;
}

bool BVolume::IsRemovable() const
{
	if (fCStatus != B_OK)
		return false;
	Mount mount;
	struct stat source;
	if (!be::storage::find_mount(fDevice, &mount) || stat(mount.source.c_str(), &source) != 0
		|| !S_ISBLK(source.st_mode))
		return false;
	// A partition's flag is kept by the disk it belongs to.
	for (const char* where : {"removable", "../removable"}) {
		// For a partition such as 8:1, "/sys/dev/block/8:1" is a link to its folder inside the
		// disk's. That folder has no "removable", so the second round opens the disk's through
		// "..". The first file that opens decides.
		char path[96];
		snprintf(path, sizeof(path), "/sys/dev/block/%u:%u/%s",
			major(source.st_rdev), minor(source.st_rdev), where);
		FILE* file = fopen(path, "re");
		if (file == NULL)
			continue;
		int flag = fgetc(file);
		fclose(file);
		return flag == '1';
	}
	return false;
}

// False also when the state cannot be found out, so it does not prove that the volume can be
// written to.
bool BVolume::IsReadOnly() const
{
	struct statvfs st;
	return fCStatus == B_OK && volume_stat(fDevice, &st) && (st.f_flag & ST_RDONLY) != 0;
}

bool BVolume::IsPersistent() const
{
	Mount mount;
	if (fCStatus != B_OK || !be::storage::find_mount(fDevice, &mount))
		return false;
	// tmpfs and ramfs keep their files in memory and lose them at unmount.
	return !one_of(mount.type, {"tmpfs", "ramfs"}) && !be::storage::is_pseudo_file_system(mount.type);
}

bool BVolume::IsShared() const
{
	Mount mount;
	if (fCStatus != B_OK || !be::storage::find_mount(fDevice, &mount))
		return false;
	// Goes by the type name alone; a network file system of a type not listed here counts as
	// local.
	return one_of(mount.type, {"nfs", "nfs4", "cifs", "smb3", "9p", "ceph", "fuse.sshfs"});
}

bool BVolume::KnowsAttr() const
{
	Mount mount;
	if (fCStatus != B_OK || !be::storage::find_mount(fDevice, &mount)
		|| be::storage::is_pseudo_file_system(mount.type))
		return false;
	// A size of 0 with no buffer only asks for the length. Should the attribute exist after all,
	// that proves support just as well as ENODATA does.
	ssize_t result = lgetxattr(mount.point.c_str(), kProbeName, NULL, 0);
	return result >= 0 || errno == ENODATA;
}

bool BVolume::KnowsMime() const
{
	return KnowsAttr();
}

bool BVolume::KnowsQuery() const
{
	return false;
}

// Two volumes that are not initialized are equal, even if their status codes differ; one that is
// and one that is not are unequal. Devices are compared only when both are valid.
bool BVolume::operator==(const BVolume& volume) const
{
	if (fCStatus != B_OK || volume.fCStatus != B_OK)
		return fCStatus != B_OK && volume.fCStatus != B_OK;
	return fDevice == volume.fDevice;
}

bool BVolume::operator!=(const BVolume& volume) const
{
	return !(*this == volume);
}
