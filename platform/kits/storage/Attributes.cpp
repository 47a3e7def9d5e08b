// Attributes as Linux user extended attributes.
//
// Attribute N is xattr "user.N". The value keeps the BeOS type code with
// the data, in one fixed, architecture independent layout:
//
//   bytes 0..3   the magic "BeAt"
//   bytes 4..7   the type code, little-endian
//   bytes 8..    the data
//
// An xattr written by someone else (no magic, or shorter than the header)
// is read as B_RAW_TYPE data holding the whole value, so foreign user.*
// attributes show up unchanged rather than misread. Copying the raw
// xattrs byte for byte keeps the type codes.
#include <fs_attr.h>

#include "storage/AttrAt.h"

#include <StorageDefs.h>
#include <TypeConstants.h>

#include <fcntl.h>
#include <linux/limits.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr char kMagic[4] = {'B', 'e', 'A', 't'};
constexpr size_t kHeaderSize = 8;
// Linux keeps at most XATTR_SIZE_MAX bytes in one xattr, whatever the file
// system; most keep less.
constexpr size_t kMaxDataSize = XATTR_SIZE_MAX - kHeaderSize;
constexpr char kUserPrefix[] = "user.";
constexpr size_t kUserPrefixLength = sizeof(kUserPrefix) - 1;

using XattrName = char[XATTR_NAME_MAX + 1];

status_t make_xattr_name(const char* attribute, XattrName& name)
{
	if (attribute == NULL || attribute[0] == '\0')
		return B_BAD_VALUE;
	size_t length = strlen(attribute);
	if (kUserPrefixLength + length > XATTR_NAME_MAX)
		return B_NAME_TOO_LONG;
	memcpy(name, kUserPrefix, kUserPrefixLength);
	memcpy(name + kUserPrefixLength, attribute, length + 1);
	return B_OK;
}

status_t xattr_status(int error)
{
	switch (error) {
		case ENODATA: return B_ENTRY_NOT_FOUND;
		case ENOTSUP: return B_UNSUPPORTED;
		case ERANGE: return B_NAME_TOO_LONG;
		default: return errno_to_status(error);
	}
}

// A descriptor opened O_PATH (a symbolic link, a node without read
// permission) refuses the f*xattr calls with EBADF; the same node is then
// reached through its /proc name, which for a link does not follow it.
struct ProcName {
	explicit ProcName(int fd) { snprintf(text, sizeof(text), "/proc/self/fd/%d", fd); }
	char text[32];
};

// Getting an attribute without opening the node: getxattrat() (Linux
// 6.13) relative to the open folder. Its number is the same on every
// architecture that shares the generic system call table.
#ifndef __NR_getxattrat
#define __NR_getxattrat 464
#endif

struct XattrArgs {
	uint64 value;
	uint32 size;
	uint32 flags;
};

ssize_t get_xattr_at(int folderFd, const char* leaf, const char* name, void* buffer, size_t size)
{
	XattrArgs args = {uint64(uintptr_t(buffer)), uint32(size), 0};
	return syscall(__NR_getxattrat, folderFd, leaf, AT_SYMLINK_NOFOLLOW, name, &args,
		sizeof(args));
}

// Where an attribute is read from: an open node, or a name in an open
// folder.
struct XattrSource {
	int fd;
	int folderFd;
	const char* leaf;
};

ssize_t get_xattr(const XattrSource& source, const char* name, void* buffer, size_t size)
{
	if (source.leaf != NULL)
		return get_xattr_at(source.folderFd, source.leaf, name, buffer, size);
	ssize_t result = fgetxattr(source.fd, name, buffer, size);
	if (result < 0 && errno == EBADF)
		result = getxattr(ProcName(source.fd).text, name, buffer, size);
	return result;
}

int set_xattr(int fd, const char* name, const void* value, size_t size)
{
	int result = fsetxattr(fd, name, value, size, 0);
	if (result < 0 && errno == EBADF)
		result = setxattr(ProcName(fd).text, name, value, size, 0);
	return result;
}

// ext4 keeps all of a node's xattrs in one block and says ENOSPC when they
// outgrow it, though the disk has room: that is an attribute too large for
// the volume. Only a volume that is really (nearly) full is full.
bool volume_has_room(int fd, size_t size)
{
	constexpr fsblkcnt_t kSpare = 1 << 20;
	struct statvfs st;
	return fstatvfs(fd, &st) == 0 && st.f_bavail * st.f_frsize > kSpare + size;
}

status_t write_status(int fd, int error, size_t size)
{
	switch (error) {
		case EPERM: return B_NOT_ALLOWED;
		// The name's length was checked, so ERANGE is about the value.
		case E2BIG: case ERANGE: return B_FILE_TOO_LARGE;
		case ENOSPC:
			return volume_has_room(fd, size) ? status_t(B_FILE_TOO_LARGE) : status_t(B_DEVICE_FULL);
		default: return xattr_status(error);
	}
}

int remove_xattr(int fd, const char* name)
{
	int result = fremovexattr(fd, name);
	if (result < 0 && errno == EBADF)
		result = removexattr(ProcName(fd).text, name);
	return result;
}

// A whole xattr value: most fit the small buffer and cost one call.
class RawValue {
public:
	status_t Read(const XattrSource& source, const char* name)
	{
		ssize_t length = get_xattr(source, name, fSmall, sizeof(fSmall));
		if (length >= 0)
			return Took(fSmall, length);
		while (errno == ERANGE) {
			length = get_xattr(source, name, NULL, 0);
			if (length < 0)
				break;
			fLarge.resize(length);
			length = get_xattr(source, name, fLarge.data(), fLarge.size());
			if (length >= 0)
				return Took(fLarge.data(), length);
		}
		return xattr_status(errno);
	}

	uint32 Type() const { return fType; }
	const char* Data() const { return fData; }
	size_t Size() const { return fSize; }

private:
	status_t Took(const char* value, size_t length)
	{
		if (length >= kHeaderSize && memcmp(value, kMagic, sizeof(kMagic)) == 0) {
			const uint8* code = reinterpret_cast<const uint8*>(value) + 4;
			fType = uint32(code[0]) | uint32(code[1]) << 8 | uint32(code[2]) << 16
				| uint32(code[3]) << 24;
			fData = value + kHeaderSize;
			fSize = length - kHeaderSize;
		} else {
			fType = B_RAW_TYPE;
			fData = value;
			fSize = length;
		}
		return B_OK;
	}

	char fSmall[4096];
	std::vector<char> fLarge;
	uint32 fType = 0;
	const char* fData = NULL;
	size_t fSize = 0;
};

void put_header(char* value, uint32 type)
{
	memcpy(value, kMagic, sizeof(kMagic));
	for (int i = 0; i < 4; i++)
		value[4 + i] = char(type >> (8 * i));
}

// The names of a node's attributes, listed when the walk starts or
// restarts. Handed out as the DIR of fs_attr.h.
struct AttrDir {
	int fd = -1;
	std::string path;
	bool follow = false;
	std::vector<char> names;
	size_t next = 0;
	struct dirent entry;

	ssize_t List(char* buffer, size_t size) const
	{
		if (fd >= 0) {
			ssize_t result = flistxattr(fd, buffer, size);
			if (result < 0 && errno == EBADF)
				result = llistxattr(ProcName(fd).text, buffer, size);
			return result;
		}
		return follow ? listxattr(path.c_str(), buffer, size)
			: llistxattr(path.c_str(), buffer, size);
	}

	// A node without user xattrs, or on a volume without them, simply
	// has no attributes.
	bool Load()
	{
		next = 0;
		names.clear();
		for (;;) {
			ssize_t size = List(NULL, 0);
			if (size < 0)
				return errno == ENOTSUP || errno == EPERM;
			names.resize(size);
			size = List(names.data(), names.size());
			if (size >= 0) {
				names.resize(size);
				return true;
			}
			if (errno != ERANGE)
				return false;
		}
	}
};

DIR* open_attr_dir(AttrDir* dir)
{
	if (!dir->Load()) {
		int error = errno;
		delete dir;
		errno = error;
		return NULL;
	}
	return reinterpret_cast<DIR*>(dir);
}

DIR* open_path_attr_dir(const char* path, bool follow)
{
	if (path == NULL) {
		errno = EINVAL;
		return NULL;
	}
	AttrDir* dir = new(std::nothrow) AttrDir;
	if (dir == NULL) {
		errno = ENOMEM;
		return NULL;
	}
	dir->path = path;
	dir->follow = follow;
	return open_attr_dir(dir);
}

ssize_t read_attr(const XattrSource& source, const char* attribute, off_t pos,
	void* buffer, size_t readBytes)
{
	XattrName name;
	status_t status = make_xattr_name(attribute, name);
	if (status != B_OK)
		return status;
	if (pos < 0 || (buffer == NULL && readBytes > 0))
		return B_BAD_VALUE;
	RawValue value;
	status = value.Read(source, name);
	if (status != B_OK)
		return status;
	if (size_t(pos) >= value.Size())
		return 0;
	size_t count = std::min(readBytes, value.Size() - size_t(pos));
	memcpy(buffer, value.Data() + pos, count);
	return count;
}

status_t stat_attr(const XattrSource& source, const char* attribute, attr_info* info)
{
	XattrName name;
	status_t status = make_xattr_name(attribute, name);
	if (status != B_OK)
		return status;
	if (info == NULL)
		return B_BAD_VALUE;
	RawValue value;
	status = value.Read(source, name);
	if (status != B_OK)
		return status;
	info->type = value.Type();
	info->size = value.Size();
	return B_OK;
}

} // namespace

namespace be::storage {

bool can_read_attr_at()
{
	static const bool supported = get_xattr_at(AT_FDCWD, "/", "user.be.attribute-probe",
		NULL, 0) >= 0 || errno != ENOSYS;
	return supported;
}

ssize_t read_attr_at(int folderFd, const char* leaf, const char* attribute, off_t pos,
	void* buffer, size_t size)
{
	return read_attr({-1, folderFd, leaf}, attribute, pos, buffer, size);
}

status_t stat_attr_at(int folderFd, const char* leaf, const char* attribute, attr_info* info)
{
	return stat_attr({-1, folderFd, leaf}, attribute, info);
}

} // namespace be::storage

extern "C" ssize_t fs_read_attr(int fd, const char* attribute, uint32 type, off_t pos,
	void* buffer, size_t readBytes)
{
	return read_attr({fd, -1, NULL}, attribute, pos, buffer, readBytes);
}

extern "C" ssize_t fs_write_attr(int fd, const char* attribute, uint32 type, off_t pos,
	const void* buffer, size_t writeBytes)
{
	XattrName name;
	status_t status = make_xattr_name(attribute, name);
	if (status != B_OK)
		return status;
	if (pos < 0 || (buffer == NULL && writeBytes > 0))
		return B_BAD_VALUE;
	if (writeBytes > kMaxDataSize || pos > off_t(kMaxDataSize - writeBytes))
		return B_FILE_TOO_LARGE;
	std::vector<char> value;
	if (pos > 0) {
		RawValue old;
		status = old.Read({fd, -1, NULL}, name);
		if (status != B_OK && status != B_ENTRY_NOT_FOUND)
			return status;
		if (status == B_OK)
			value.assign(old.Data(), old.Data() + old.Size());
	}
	value.resize(std::max(value.size(), size_t(pos) + writeBytes));
	if (writeBytes > 0)
		memcpy(value.data() + pos, buffer, writeBytes);
	value.insert(value.begin(), kHeaderSize, '\0');
	put_header(value.data(), type);
	if (set_xattr(fd, name, value.data(), value.size()) != 0)
		return write_status(fd, errno, value.size());
	return writeBytes;
}

extern "C" int fs_remove_attr(int fd, const char* attribute)
{
	XattrName name;
	status_t status = make_xattr_name(attribute, name);
	if (status != B_OK)
		return status;
	return remove_xattr(fd, name) == 0 ? B_OK : xattr_status(errno);
}

extern "C" int fs_stat_attr(int fd, const char* attribute, attr_info* info)
{
	return stat_attr({fd, -1, NULL}, attribute, info);
}

extern "C" DIR* fs_open_attr_dir(const char* path)
{
	return open_path_attr_dir(path, true);
}

extern "C" DIR* fs_lopen_attr_dir(const char* path)
{
	return open_path_attr_dir(path, false);
}

extern "C" DIR* fs_fopen_attr_dir(int fd)
{
	AttrDir* dir = new(std::nothrow) AttrDir;
	if (dir == NULL) {
		errno = ENOMEM;
		return NULL;
	}
	dir->fd = fd;
	return open_attr_dir(dir);
}

extern "C" int fs_close_attr_dir(DIR* dir)
{
	if (dir == NULL)
		return B_BAD_VALUE;
	delete reinterpret_cast<AttrDir*>(dir);
	return B_OK;
}

extern "C" struct dirent* fs_read_attr_dir(DIR* handle)
{
	AttrDir* dir = reinterpret_cast<AttrDir*>(handle);
	if (dir == NULL)
		return NULL;
	while (dir->next < dir->names.size()) {
		const char* name = dir->names.data() + dir->next;
		size_t length = strnlen(name, dir->names.size() - dir->next);
		dir->next += length + 1;
		if (length <= kUserPrefixLength || strncmp(name, kUserPrefix, kUserPrefixLength) != 0)
			continue;
		size_t attrLength = length - kUserPrefixLength;
		if (attrLength >= sizeof(dir->entry.d_name))
			continue;
		memset(&dir->entry, 0, sizeof(dir->entry));
		memcpy(dir->entry.d_name, name + kUserPrefixLength, attrLength);
		dir->entry.d_reclen = sizeof(dir->entry);
		dir->entry.d_type = DT_UNKNOWN;
		return &dir->entry;
	}
	return NULL;
}

extern "C" void fs_rewind_attr_dir(DIR* dir)
{
	if (dir != NULL)
		reinterpret_cast<AttrDir*>(dir)->Load();
}
