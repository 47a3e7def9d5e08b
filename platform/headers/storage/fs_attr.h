// fs_attr.h - the C calls on attributes.
//
// An attribute is a named, typed value kept with a node. Here they are
// Linux user extended attributes: attribute N is xattr "user.N", so an
// attribute name is at most B_ATTR_NAME_LENGTH - 5 bytes long. Failures
// return a negative status_t (errno keeps the Linux value); the DIR calls
// return NULL and set errno, like opendir().
#ifndef _FS_ATTR_H
#define _FS_ATTR_H

#include <SupportDefs.h>

#include <dirent.h>

typedef struct attr_info {
	uint32 type;
	off_t size;
} attr_info;

#ifdef __cplusplus
extern "C" {
#endif

// type is not checked when reading, as on BeOS.
ssize_t fs_read_attr(int fd, const char* attribute, uint32 type, off_t pos,
	void* buffer, size_t readBytes);
// Writing at pos 0 replaces the whole value; further out it patches the
// value (a gap reads as zeros). Returns writeBytes. A value that would end
// past what the volume keeps in one attribute (never more than 64 KiB less
// the 8-byte header; ext4 keeps less) gives B_FILE_TOO_LARGE, and nothing
// is written.
ssize_t fs_write_attr(int fd, const char* attribute, uint32 type, off_t pos,
	const void* buffer, size_t writeBytes);
int fs_remove_attr(int fd, const char* attribute);
int fs_stat_attr(int fd, const char* attribute, attr_info* attrInfo);

// The names of a node's attributes. The DIR is the kit's own: use it only
// with the calls below. The path form follows a symbolic link, the l form
// does not.
DIR* fs_open_attr_dir(const char* path);
DIR* fs_lopen_attr_dir(const char* path);
DIR* fs_fopen_attr_dir(int fd);
int fs_close_attr_dir(DIR* dir);
struct dirent* fs_read_attr_dir(DIR* dir);
void fs_rewind_attr_dir(DIR* dir);

#ifdef __cplusplus
}
#endif

#endif // _FS_ATTR_H
