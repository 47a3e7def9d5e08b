// Which freedesktop.org trash an entry goes to, and making it.
#ifndef STORAGE_TRASH_LOCATION_H
#define STORAGE_TRASH_LOCATION_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace be::storage {

struct TrashFolder {
	std::string path;  // holds files/ and info/
	std::string top;   // a volume trash's $topdir; empty for the home trash
};

// $XDG_DATA_HOME/Trash, whether or not it exists yet.
std::string home_trash();

// The trash for an entry at path (absolute) on device: the home trash when
// it lives on that volume, else the volume's own. With make, a volume's
// $topdir/.Trash/$uid or $topdir/.Trash-$uid is made when missing (0700);
// a folder that is there but not safe to use (a link, someone else's, a
// .Trash without the sticky bit) is passed over. B_CROSS_DEVICE_LINK when
// the volume has no trash the user may use, B_READ_ONLY_DEVICE when it is
// read-only. An empty path stands for the volume's top folder.
status_t trash_for(dev_t device, const std::string& path, bool make, TrashFolder* trash);

// Makes the trash folder and its files/ and info/, 0700.
status_t make_trash(const TrashFolder& trash);

// Every trash there is now: the home trash, then those of the mounted
// volumes ($topdir/.Trash/$uid and $topdir/.Trash-$uid) that are safe to
// use, each once however often its volume is mounted.
std::vector<TrashFolder> existing_trashes();

// The trash whose files/ folder is folderPath (a path to the folder of
// some trashed entry); B_BAD_VALUE when it is no trash's files/.
status_t trash_of_files_folder(const std::string& folderPath, TrashFolder* trash);

// Renames name in folderFd to target, never over an entry there; where the
// file system cannot promise that (no RENAME_NOREPLACE), an existing
// target is looked for first. 0 or the errno.
int rename_no_replace(int folderFd, const char* name, const std::string& target);

} // namespace be::storage

#endif
