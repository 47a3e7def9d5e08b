// move_to_trash(): the freedesktop.org way, in its crash-safe order. The
// .trashinfo file is made first (O_EXCL picks a name no other trasher
// holds), written completely, and only then is the entry renamed into
// files/ under the same name, never over an entry there
// (RENAME_NOREPLACE); when the rename fails, the info file goes again.
#include <Trash.h>

#include <Errors.h>

#include "storage/DirHandle.h"
#include "storage/RefResolver.h"
#include "storage/TrashInfo.h"
#include "storage/TrashLocation.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

using namespace be::storage;

namespace {

// Enough for every other trasher's numbering to leave room.
constexpr int kMostAttempts = 10000;

struct FolderRelease {
	void operator()(DirHandle* folder) const { folder->Release(); }
};
using FolderHold = std::unique_ptr<DirHandle, FolderRelease>;

bool is_within(const std::string& path, const std::string& folder)
{
	return path.compare(0, folder.size(), folder) == 0
		&& (path.size() == folder.size() || path[folder.size()] == '/');
}

// What Path= says: absolute for the home trash, below $topdir otherwise.
std::string original_path(const std::string& path, const TrashFolder& trash)
{
	if (trash.top.empty() || !is_within(path, trash.top))
		return path;
	return trash.top == "/" ? path.substr(1) : path.substr(trash.top.size() + 1);
}

status_t write_all(int fd, const std::string& text)
{
	for (size_t done = 0; done < text.size();) {
		ssize_t written = write(fd, text.data() + done, text.size() - done);
		if (written < 0 && errno != EINTR)
			return errno_to_status(errno);
		if (written > 0)
			done += written;
	}
	return B_OK;
}

// The info file under a name of its own; B_FILE_EXISTS when the name is
// taken.
status_t write_info(const std::string& infoPath, const std::string& text)
{
	int fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	if (fd < 0)
		return errno == EEXIST ? B_FILE_EXISTS : errno_to_status(errno);
	status_t status = write_all(fd, text);
	if (close(fd) != 0 && status == B_OK)
		status = errno_to_status(errno);
	if (status != B_OK)
		unlink(infoPath.c_str());
	return status;
}

status_t may_change(const DirHandle& folder)
{
	if (faccessat(folder.Fd(), "", W_OK | X_OK, AT_EMPTY_PATH | AT_EACCESS) == 0)
		return B_OK;
	if (errno == EINVAL || errno == ENOSYS)
		return B_OK;  // no faccessat2: the rename will tell
	return errno_to_status(errno);
}

status_t set_trashed_ref(const TrashFolder& trash, const std::string& name, entry_ref* trashed)
{
	std::string files = trash.path + "/files";
	struct stat st;
	if (stat(files.c_str(), &st) != 0)
		return errno_to_status(errno);
	ref_remember_directory(st.st_dev, st.st_ino, files.c_str());
	*trashed = entry_ref(st.st_dev, st.st_ino, name.c_str());
	return B_OK;
}

} // namespace

status_t move_to_trash(const entry_ref* ref, entry_ref* trashed)
{
	if (ref == NULL || ref->name == NULL || ref->name[0] == '\0' || strchr(ref->name, '/') != NULL
		|| strcmp(ref->name, ".") == 0 || strcmp(ref->name, "..") == 0)
		return B_BAD_VALUE;
	DirHandle* opened;
	status_t status = DirHandle::OpenFolder(ref->device, ref->directory, &opened);
	if (status != B_OK)
		return status;
	FolderHold folder(opened);
	struct stat st;
	if (fstatat(folder->Fd(), ref->name, &st, AT_SYMLINK_NOFOLLOW) != 0)
		return errno_to_status(errno);
	status = may_change(*folder);
	if (status != B_OK)
		return status;

	std::string path = folder->ChildPath(ref->name);
	TrashFolder trash;
	status = trash_for(st.st_dev, path, true, &trash);
	if (status != B_OK)
		return status;
	if (is_within(path, trash.path) || is_within(trash.path, path))
		return B_NOT_ALLOWED;

	std::string info = trash_info_text(original_path(path, trash), time(NULL));
	bool made = false;
	for (int attempt = 1; attempt <= kMostAttempts; attempt++) {
		std::string name = trash_entry_name(ref->name, attempt);
		std::string infoPath = trash.path + "/info/" + name + ".trashinfo";
		status = write_info(infoPath, info);
		if (status == B_ENTRY_NOT_FOUND && !made) {
			made = true;
			status = make_trash(trash);
			if (status != B_OK)
				return status;
			status = write_info(infoPath, info);
		}
		if (status == B_FILE_EXISTS)
			continue;
		if (status != B_OK)
			return status;
		int error = rename_no_replace(folder->Fd(), ref->name, trash.path + "/files/" + name);
		if (error == 0)
			return trashed != NULL ? set_trashed_ref(trash, name, trashed) : B_OK;
		unlink(infoPath.c_str());
		if (error != EEXIST)
			return error == EXDEV ? B_CROSS_DEVICE_LINK : errno_to_status(error);
	}
	return B_FILE_EXISTS;
}
