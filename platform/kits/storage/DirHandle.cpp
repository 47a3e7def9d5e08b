/*
 * Turns a path, a (device, inode) pair or an open descriptor into a counted folder object, and
 * works out the folder's present path. Open and Adopt ask the kernel for the name and enter it in
 * the ref table, which OpenFolder later reads to get from the numbers back to a path. A name found
 * either way counts only when the node behind it has the expected device and inode.
 */
#include "storage/DirHandle.h"

#include "storage/RefResolver.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace be::storage {

namespace {

// The kernel's name for an open file, if it still names the same node.
bool current_path(int fd, dev_t device, ino_t inode, std::string* path)
{
	char link[32];
	snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
	char target[PATH_MAX];
	ssize_t length = readlink(link, target, sizeof(target) - 1);
	if (length <= 0 || target[0] != '/')
		return false;
	// readlink adds no terminator, hence the byte kept free above.
	target[length] = '\0';
	struct stat st;
	// A removed folder reads as its old path with " (deleted)" added, which fails here.
	if (stat(target, &st) != 0 || st.st_dev != device || st.st_ino != inode)
		return false;
	path->assign(target, length);
	return true;
}

} // namespace

std::string join_path(const std::string& folder, const char* relative)
{
	if (folder.empty() || folder.back() == '/')
		return folder + relative;
	return folder + "/" + relative;
}

DirHandle::DirHandle(int fd, dev_t device, ino_t inode, std::string path)
	: fFd(fd), fDevice(device), fInode(inode), fPath(std::move(path)), fReferences(1)
{
}

DirHandle::~DirHandle()
{
	close(fFd);
}

void DirHandle::Release()
{
	// fetch_sub returns the count before the subtraction, so 1 means that the last reference is
	// gone.
	if (fReferences.fetch_sub(1, std::memory_order_acq_rel) == 1)
		delete this;
}

// fd belongs to this call from the start: each failure closes it, so the caller must not.
status_t DirHandle::Adopt(int fd, DirHandle** handle)
{
	struct stat st;
	if (fstat(fd, &st) != 0) {
		status_t error = errno_to_status(errno);
		close(fd);
		return error;
	}
	if (!S_ISDIR(st.st_mode)) {
		close(fd);
		return B_NOT_A_DIRECTORY;
	}
	std::string path;
	if (!current_path(fd, st.st_dev, st.st_ino, &path)) {
		close(fd);
		return B_ENTRY_NOT_FOUND;
	}
	// Has to come before path is moved into the handle.
	ref_remember_directory(st.st_dev, st.st_ino, path.c_str());
	*handle = new DirHandle(fd, st.st_dev, st.st_ino, std::move(path));
	return B_OK;
}

status_t DirHandle::Open(const char* path, DirHandle** handle)
{
	int fd = open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return errno_to_status(errno);
	return Adopt(fd, handle);
}

status_t DirHandle::OpenFolder(dev_t device, ino_t inode, DirHandle** handle)
{
	std::string path;
	status_t status = ref_directory_path(device, inode, &path);
	if (status != B_OK)
		return status;
	// The folder's own numbers tell that the table's path still names it:
	// no second look at the kernel's name for it (Path() asks anyway).
	int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return errno_to_status(errno);
	struct stat st;
	if (fstat(fd, &st) != 0 || st.st_dev != device || st.st_ino != inode) {
		close(fd);
		return B_ENTRY_NOT_FOUND;
	}
	*handle = new DirHandle(fd, device, inode, std::move(path));
	return B_OK;
}

std::string DirHandle::Path() const
{
	std::string path;
	if (current_path(fFd, fDevice, fInode, &path))
		return path;
	return fPath;
}

std::string DirHandle::ChildPath(const char* name) const
{
	return join_path(Path(), name);
}

} // namespace be::storage
