/*
 * Gives access to a node's attributes, stat data and locks, opening the node late where it can. A
 * regular file or folder may first be held as a counted folder handle plus leaf name (fFolder,
 * fLeaf, fLeafKind). ReadAttr and GetAttrInfo work from that pair directly, while operations that
 * need a descriptor go through EnsureOpen, which swaps the pair for one in fFd. B_OK in fCStatus
 * therefore does not mean that the file is open yet.
 */
#include <Node.h>

#include <Entry.h>
#include <String.h>
#include <TypeConstants.h>

#include "storage/AttrAt.h"
#include "storage/DirHandle.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

node_ref::node_ref()
	: device(-1), node(-1)
{
}

node_ref::node_ref(dev_t device, ino_t node)
	: device(device), node(node)
{
}

bool node_ref::operator==(const node_ref& other) const
{
	return device == other.device && node == other.node;
}

bool node_ref::operator!=(const node_ref& other) const
{
	return !(*this == other);
}

bool node_ref::operator<(const node_ref& other) const
{
	// Inode numbers repeat across devices, so the device decides first: (1, 9) sorts before (2,
	// 3).
	return device != other.device ? device < other.device : node < other.node;
}

BNode::BNode()
	: fFd(-1), fCStatus(B_NO_INIT), fAttrDir(NULL), fFolder(NULL), fLeafKind(0)
{
	fLeaf[0] = '\0';
}

BNode::BNode(const entry_ref* ref)
	: BNode()
{
	SetTo(ref);
}

BNode::BNode(const BEntry* entry)
	: BNode()
{
	SetTo(entry);
}

BNode::BNode(const char* path)
	: BNode()
{
	SetTo(path);
}

BNode::BNode(const BNode& node)
	: BNode()
{
	*this = node;
}

BNode::~BNode()
{
	Unset();
}

BNode& BNode::operator=(const BNode& node)
{
	if (this == &node)
		return *this;
	Unset();
	// A node not yet opened is copied by sharing its folder, with a reference of its own because
	// Unset releases one. An opened node is duplicated, and both descriptors then share one flock.
	// A source holding neither leaves this node at B_NO_INIT.
	if (node.fFolder != NULL) {
		node.fFolder->Acquire();
		fFolder = node.fFolder;
		strcpy(fLeaf, node.fLeaf);
		fLeafKind = node.fLeafKind;
		fCStatus = B_OK;
	} else if (node.fFd >= 0) {
		int fd = fcntl(node.fFd, F_DUPFD_CLOEXEC, 0);
		if (fd < 0)
			fCStatus = errno_to_status(errno);
		else
			Adopt(fd);
	}
	return *this;
}

void BNode::Unset()
{
	if (fAttrDir != NULL)
		fs_close_attr_dir(fAttrDir);
	fAttrDir = NULL;
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
	ReleaseFolder();
	fCStatus = B_NO_INIT;
}

void BNode::ReleaseFolder() const
{
	if (fFolder != NULL)
		fFolder->Release();
	fFolder = NULL;
}

void BNode::Adopt(int fd) const
{
	fFd = fd;
	fCStatus = B_OK;
}

status_t BNode::EnsureOpen() const
{
	if (fCStatus != B_OK || fFd >= 0 || fFolder == NULL)
		return fCStatus;
	// The folder is released whether or not the open works, so there is one attempt; a failure,
	// such as a file deleted since SetTo, stays in fCStatus until the node is set again.
	status_t status = OpenAt(fFolder->Fd(), fLeaf, fLeafKind);
	ReleaseFolder();
	if (status != B_OK)
		fCStatus = status;
	return fCStatus;
}

status_t BNode::InitCheck() const
{
	return fCStatus;
}

// Regular files and folders are opened for reading, so that their
// attributes are reached through the descriptor. Anything else (a link,
// which must not be followed; a device, which may act on being opened) and
// a node the user may not read are held O_PATH.
status_t BNode::OpenAt(int folderFd, const char* name, uint8 kind) const
{
	// A hint of file or folder is taken as it stands. Anything else is looked up, and what turns
	// out to be neither becomes DT_UNKNOWN and skips the open for reading.
	if (kind != DT_REG && kind != DT_DIR) {
		struct stat st;
		if (fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
			return errno_to_status(errno);
		kind = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
	}
	int fd = -1;
	if (kind != DT_UNKNOWN) {
		// The hint may be out of date: O_NONBLOCK keeps a FIFO now under that name from hanging
		// the open, and a link gives ELOOP, which like EACCES falls through to O_PATH.
		fd = openat(folderFd, name,
			O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
		if (fd < 0 && errno != EACCES && errno != ELOOP)
			return errno_to_status(errno);
	}
	if (fd < 0)
		fd = openat(folderFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
	if (fd < 0)
		return errno_to_status(errno);
	Adopt(fd);
	return B_OK;
}

status_t BNode::SetTo(const BEntry* entry)
{
	Unset();
	if (entry == NULL || entry->InitCheck() != B_OK)
		return fCStatus = entry == NULL ? B_BAD_VALUE : entry->InitCheck();
	uint8 kind = entry->fKindHint;
	// Opening is put off here, so B_OK does not prove that the file still exists. The acquired
	// reference keeps the folder usable after entry is gone, which the overloads with a local
	// BEntry need.
	if ((kind == DT_REG || kind == DT_DIR) && be::storage::can_read_attr_at()) {
		entry->fDirectory->Acquire();
		fFolder = entry->fDirectory;
		strcpy(fLeaf, entry->fName);
		fLeafKind = kind;
		return fCStatus = B_OK;
	}
	status_t status = OpenAt(entry->fDirectory->Fd(), entry->fName, entry->fKindHint);
	if (status != B_OK)
		fCStatus = status;
	return fCStatus;
}

status_t BNode::SetTo(const entry_ref* ref)
{
	BEntry entry(ref);
	return SetTo(&entry);
}

status_t BNode::SetTo(const char* path)
{
	BEntry entry(path);
	return SetTo(&entry);
}

status_t BNode::GetStat(struct stat* st) const
{
	status_t status = EnsureOpen();
	if (status != B_OK)
		return status;
	if (st == NULL)
		return B_BAD_VALUE;
	return fstat(fFd, st) == 0 ? B_OK : errno_to_status(errno);
}

status_t BNode::Lock()
{
	status_t status = EnsureOpen();
	if (status != B_OK)
		return status;
	if (flock(fFd, LOCK_EX | LOCK_NB) == 0)
		return B_OK;
	return errno == EWOULDBLOCK ? B_BUSY : errno_to_status(errno);
}

status_t BNode::Unlock()
{
	status_t status = EnsureOpen();
	if (status != B_OK)
		return status;
	return flock(fFd, LOCK_UN) == 0 ? B_OK : errno_to_status(errno);
}

status_t BNode::Sync()
{
	status_t status = EnsureOpen();
	if (status != B_OK)
		return status;
	return fsync(fFd) == 0 ? B_OK : errno_to_status(errno);
}

ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset,
	const void* buffer, size_t length)
{
	status_t status = EnsureOpen();
	if (status != B_OK)
		return status;
	return fs_write_attr(fFd, name, type, offset, buffer, length);
}

ssize_t BNode::ReadAttr(const char* name, type_code type, off_t offset,
	void* buffer, size_t length) const
{
	// While the node is unopened, the attribute is read by folder and name without using up a
	// descriptor; type plays no part on this path.
	if (fCStatus == B_OK && fFolder != NULL)
		return be::storage::read_attr_at(fFolder->Fd(), fLeaf, name, offset, buffer, length);
	status_t status = EnsureOpen();
	if (status != B_OK)
		return status;
	return fs_read_attr(fFd, name, type, offset, buffer, length);
}

status_t BNode::RemoveAttr(const char* name)
{
	status_t status = EnsureOpen();
	if (status != B_OK)
		return status;
	return fs_remove_attr(fFd, name);
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info) const
{
	if (fCStatus == B_OK && fFolder != NULL)
		return be::storage::stat_attr_at(fFolder->Fd(), fLeaf, name, info);
	status_t status = EnsureOpen();
	if (status != B_OK)
		return status;
	return fs_stat_attr(fFd, name, info);
}

status_t BNode::RenameAttr(const char* oldName, const char* newName)
{
	attr_info info;
	status_t status = GetAttrInfo(oldName, &info);
	if (status != B_OK)
		return status;
	std::vector<char> data(info.size);
	ssize_t read = ReadAttr(oldName, info.type, 0, data.data(), data.size());
	if (read < 0)
		return read;
	// The new attribute is written before the old one is removed, so a failed read or write leaves
	// the old one in place.
	ssize_t written = WriteAttr(newName, info.type, 0, data.data(), read);
	if (written < 0)
		return written;
	return RemoveAttr(oldName);
}

status_t BNode::GetNextAttrName(char* buffer)
{
	status_t status = EnsureOpen();
	if (status != B_OK)
		return status;
	if (buffer == NULL)
		return B_BAD_VALUE;
	if (fAttrDir == NULL) {
		// The open directory keeps the place in the list between calls, until RewindAttrs restarts
		// it or Unset closes it.
		fAttrDir = fs_fopen_attr_dir(fFd);
		if (fAttrDir == NULL)
			return errno_to_status(errno);
	}
	struct dirent* entry = fs_read_attr_dir(fAttrDir);
	if (entry == NULL)
		return B_ENTRY_NOT_FOUND;
	// xattr names leave at most 250 bytes after "user.", well within.
	size_t length = strnlen(entry->d_name, B_ATTR_NAME_LENGTH - 1);
	memcpy(buffer, entry->d_name, length);
	buffer[length] = '\0';
	return B_OK;
}

status_t BNode::RewindAttrs()
{
	status_t status = EnsureOpen();
	if (status != B_OK)
		return status;
	if (fAttrDir != NULL)
		fs_rewind_attr_dir(fAttrDir);
	return B_OK;
}

status_t BNode::WriteAttrString(const char* name, const BString* data)
{
	if (data == NULL)
		return B_BAD_VALUE;
	// The terminator is stored too: "abc" is written as 4 bytes.
	ssize_t written = WriteAttr(name, B_STRING_TYPE, 0, data->String(), data->Length() + 1);
	return written < 0 ? status_t(written) : B_OK;
}

status_t BNode::ReadAttrString(const char* name, BString* result) const
{
	if (result == NULL)
		return B_BAD_VALUE;
	attr_info info;
	status_t status = GetAttrInfo(name, &info);
	if (status != B_OK)
		return status;
	// The extra byte leaves room for a terminator the stored data may lack. For "abc" stored as 4
	// bytes, strnlen below finds 3, so the stored terminator is not counted in the string's
	// length.
	char* buffer = result->LockBuffer(info.size + 1);
	if (buffer == NULL)
		return B_NO_MEMORY;
	ssize_t read = ReadAttr(name, info.type, 0, buffer, info.size);
	if (read < 0) {
		result->UnlockBuffer(0);
		return read;
	}
	buffer[read] = '\0';
	result->UnlockBuffer(strnlen(buffer, read));
	return B_OK;
}

int BNode::Dup() const
{
	status_t status = EnsureOpen();
	if (status != B_OK)
		return status;
	// The caller owns the new descriptor and must close it.
	int fd = fcntl(fFd, F_DUPFD_CLOEXEC, 0);
	return fd >= 0 ? fd : errno_to_status(errno);
}

bool BNode::operator==(const BNode& node) const
{
	// Two unset or failed nodes count as equal; one such node never equals a valid one.
	if (fCStatus != B_OK || node.fCStatus != B_OK)
		return fCStatus != B_OK && node.fCStatus != B_OK;
	node_ref mine, theirs;
	return GetNodeRef(&mine) == B_OK && node.GetNodeRef(&theirs) == B_OK && mine == theirs;
}

bool BNode::operator!=(const BNode& node) const
{
	return !(*this == node);
}
