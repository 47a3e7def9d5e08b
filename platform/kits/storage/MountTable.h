// The mounted file systems, from /proc/self/mountinfo.
#ifndef STORAGE_MOUNT_TABLE_H
#define STORAGE_MOUNT_TABLE_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace be::storage {

struct Mount {
	dev_t device;        // st_dev of the mount point, as entries see it
	std::string point;   // where it is mounted
	std::string type;    // file system type
	std::string source;  // what was mounted
	bool wholeVolume;    // the file system's own root, not a bind of a subfolder
};

// In mount order. The device is asked of each mount point with stat(),
// since mountinfo's major:minor differs from st_dev on btrfs subvolumes;
// a mount point that cannot be reached is left out.
std::vector<Mount> read_mounts();

// The mount of device that best stands for the whole volume.
bool find_mount(dev_t device, Mount* mount);

// Whether a file system of this type only shows the kernel's state (proc,
// sysfs, devtmpfs, cgroup ...): it keeps no files of the user's, nor their
// attributes, whatever an xattr probe answers (sysfs says ENODATA).
bool is_pseudo_file_system(const std::string& type);

} // namespace be::storage

#endif
