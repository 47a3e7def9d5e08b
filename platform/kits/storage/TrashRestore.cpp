// restore_from_trash(): the item is renamed back to the place its info
// file names, never over what is there now (RENAME_NOREPLACE), and only
// then does its info file go. Folders on the way that are gone are made
// again, as trash-cli and GLib's file managers do, rather than refusing
// (KDE's way): the user asked for the item back at that place.
// forget_trash_item() tidies up after an item that left some other way.
#include <Trash.h>

#include <Directory.h>
#include <Errors.h>

#include "storage/RefResolver.h"
#include "storage/TrashItem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using namespace be::storage;

namespace {

// Whether the folder (or, while it is missing, the nearest folder above it
// that is there) lies on the volume of other: a rename cannot go from one
// volume to another, and folders made on the way before finding that out
// would be left behind.
bool on_volume_of(std::string folder, const std::string& other)
{
	struct stat there, otherStat;
	while (stat(folder.c_str(), &there) != 0 && folder != "/") {
		size_t slash = folder.find_last_of('/');
		folder = slash == 0 ? "/" : folder.substr(0, slash);
	}
	return stat(other.c_str(), &otherStat) == 0 && there.st_dev == otherStat.st_dev;
}

} // namespace

status_t restore_from_trash(const entry_ref* item, entry_ref* restored)
{
	TrashItem found;
	status_t status = find_trash_item(item, &found);
	std::string original;
	time_t deleted;
	if (status == B_OK)
		status = read_original_path(found, &original, &deleted);
	if (status != B_OK)
		return status;

	size_t slash = original.find_last_of('/');
	std::string parent = slash == 0 ? "/" : original.substr(0, slash);
	if (!on_volume_of(parent, found.trash.path + "/files"))
		return B_CROSS_DEVICE_LINK;
	// The umask decides the mode, as for any folder the user makes.
	status = create_directory(parent.c_str(), 0777);
	if (status != B_OK)
		return status;

	int files = open((found.trash.path + "/files").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
	if (files < 0)
		return errno_to_status(errno);
	int error = rename_no_replace(files, found.name.c_str(), original);
	close(files);
	if (error == EEXIST)
		return B_FILE_EXISTS;
	if (error == EXDEV)
		return B_CROSS_DEVICE_LINK;
	if (error != 0)
		return errno_to_status(error);

	unlink(found.InfoPath().c_str());
	prune_directory_sizes(found.trash);
	return restored != NULL ? get_ref_for_path(original.c_str(), restored) : B_OK;
}

// The leaf "files" comes first: a Tracker asks for every entry it moves,
// and finding the trashes reads the mount table.
status_t forget_trash_item(const entry_ref* item)
{
	if (item == NULL || item->name == NULL)
		return B_BAD_VALUE;
	std::string folder;
	status_t status = ref_directory_path(item->device, item->directory, &folder);
	if (status != B_OK)
		return B_BAD_VALUE;
	size_t slash = folder.find_last_of('/');
	if (slash == std::string::npos || folder.compare(slash + 1, std::string::npos, "files") != 0)
		return B_BAD_VALUE;
	TrashItem found;
	status = find_trash_item(item, &found);
	if (status == B_OK)
		return B_NOT_ALLOWED;
	if (status != B_ENTRY_NOT_FOUND || found.trash.path.empty())
		return B_BAD_VALUE;
	unlink(found.InfoPath().c_str());
	prune_directory_sizes(found.trash);
	return B_OK;
}
