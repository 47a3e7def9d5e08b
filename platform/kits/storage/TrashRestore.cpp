// restore_from_trash(): the item is renamed back to the place its info
// file names, never over what is there now (RENAME_NOREPLACE), and only
// then does its info file go. Folders on the way that are gone are made
// again, as trash-cli and GLib's file managers do, rather than refusing
// (KDE's way): the user asked for the item back at that place.
#include <Trash.h>

#include <Directory.h>
#include <Errors.h>

#include "storage/TrashItem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using namespace be::storage;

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
