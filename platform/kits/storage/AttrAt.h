// Reading attributes of a name in an open folder without opening the node.
#ifndef STORAGE_ATTR_AT_H
#define STORAGE_ATTR_AT_H

#include <fs_attr.h>

namespace be::storage {

// Whether the kernel has getxattrat() (Linux 6.13 and later).
bool can_read_attr_at();

// As fs_read_attr and fs_stat_attr, for the entry leaf of folderFd (a
// symbolic link is not followed).
ssize_t read_attr_at(int folderFd, const char* leaf, const char* attribute, off_t pos,
	void* buffer, size_t size);
status_t stat_attr_at(int folderFd, const char* leaf, const char* attribute, attr_info* info);

} // namespace be::storage

#endif
