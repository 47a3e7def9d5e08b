// StorageDefs.h - the limits, open modes and node kinds of the Storage Kit.
#ifndef _STORAGE_DEFS_H
#define _STORAGE_DEFS_H

#include <SupportDefs.h>

// Lengths include the terminating null byte. Every class of the kit
// refuses a longer name (any component of a path) or path with
// B_NAME_TOO_LONG, whatever the file system would take.
#define B_DEV_NAME_LENGTH 128
#define B_FILE_NAME_LENGTH 256
#define B_PATH_NAME_LENGTH 1024
#define B_ATTR_NAME_LENGTH (B_FILE_NAME_LENGTH - 1)
#define B_MIME_TYPE_LENGTH (B_ATTR_NAME_LENGTH - 15)
#define B_MAX_SYMLINKS 16

// Open modes of BFile: one access mode, or'ed with the flags below.
#define B_READ_ONLY 0x0000
#define B_WRITE_ONLY 0x0001
#define B_READ_WRITE 0x0002
#define B_FAIL_IF_EXISTS 0x0100
#define B_CREATE_FILE 0x0200
#define B_ERASE_FILE 0x0400
#define B_OPEN_AT_END 0x0800

enum node_flavor {
	B_FILE_NODE = 0x01,
	B_SYMLINK_NODE = 0x02,
	B_DIRECTORY_NODE = 0x04,
	B_ANY_NODE = 0x07
};

#endif // _STORAGE_DEFS_H
