// empty_trash(): each trashed entry is deleted before its info file, so
// that an entry that cannot be deleted is still listed and explained.
// Deleting never follows a link, and a folder the user owns but may not
// write to (a trashed read-only tree) is opened up first, as rm -rf
// would need done by hand.
#include <Trash.h>

#include <Errors.h>
#include <Volume.h>

#include "storage/TrashItem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

using namespace be::storage;

namespace {

constexpr char kInfoSuffix[] = ".trashinfo";

status_t remove_tree(int folderFd, const char* name);

// What the folder fd holds, deleted; the first error.
status_t remove_contents(int fd)
{
	status_t result = B_OK;
	for (const std::string& name : folder_names(fd)) {
		status_t status = remove_tree(fd, name.c_str());
		if (result == B_OK)
			result = status;
	}
	return result;
}

status_t remove_tree(int folderFd, const char* name)
{
	if (unlinkat(folderFd, name, 0) == 0)
		return B_OK;
	if (errno != EISDIR && errno != EPERM)
		return errno_to_status(errno);
	struct stat st;
	if (fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
		return errno_to_status(errno);
	if (!S_ISDIR(st.st_mode))
		return B_NOT_ALLOWED;
	if (st.st_uid == geteuid() && (st.st_mode & S_IRWXU) != S_IRWXU)
		fchmodat(folderFd, name, (st.st_mode & 07777) | S_IRWXU, 0);
	int fd = openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
	if (fd < 0)
		return errno_to_status(errno);
	status_t status = remove_contents(fd);
	close(fd);
	if (unlinkat(folderFd, name, AT_REMOVEDIR) != 0 && status == B_OK)
		status = errno_to_status(errno);
	return status;
}

bool ends_with(const std::string& text, const char* tail)
{
	size_t length = strlen(tail);
	return text.size() > length && text.compare(text.size() - length, length, tail) == 0;
}

status_t empty_one(const TrashFolder& trash)
{
	std::string files = trash.path + "/files", info = trash.path + "/info";
	int filesFd = open(files.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
	if (filesFd < 0)
		return errno == ENOENT ? B_OK : errno_to_status(errno);
	status_t result = B_OK;
	for (const std::string& name : folder_names(filesFd)) {
		status_t status = remove_tree(filesFd, name.c_str());
		if (status == B_OK)
			unlink((info + "/" + name + kInfoSuffix).c_str());
		else if (result == B_OK)
			result = status;
	}
	// Info files whose entry was gone already explain nothing.
	int infoFd = open(info.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
	for (const std::string& name : infoFd >= 0 ? folder_names(infoFd) : std::vector<std::string>()) {
		struct stat st;
		std::string entry = name.substr(0, name.size() - strlen(kInfoSuffix));
		if (ends_with(name, kInfoSuffix) && fstatat(filesFd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0
			&& errno == ENOENT)
			unlinkat(infoFd, name.c_str(), 0);
	}
	if (infoFd >= 0)
		close(infoFd);
	close(filesFd);
	prune_directory_sizes(trash);
	return result;
}

} // namespace

status_t empty_trash(const BVolume* volume)
{
	if (volume != NULL && volume->InitCheck() != B_OK)
		return B_BAD_VALUE;
	status_t result = B_OK;
	for (const TrashFolder& trash : existing_trashes()) {
		struct stat st;
		if (volume != NULL && (stat(trash.path.c_str(), &st) != 0 || st.st_dev != volume->Device()))
			continue;
		status_t status = empty_one(trash);
		if (result == B_OK)
			result = status;
	}
	return result;
}
