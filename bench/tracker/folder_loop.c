/*
 * Walks a folder in directory order, taking one lstat relative to the open directory and two
 * attribute reads by full path for each entry. An entry counts once its lstat succeeds, whether or
 * not it has the attributes.
 */
#include "folder_loop.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

long read_folder_plainly(const char* folder)
{
	DIR* dir = opendir(folder);
	if (dir == NULL)
		return -1;
	/* The descriptor belongs to dir: closedir ends it too. */
	int fd = dirfd(dir);
	char path[PATH_MAX];
	char place[64];
	char icon[1100];
	long count = 0;
	struct dirent* entry;
	while ((entry = readdir(dir)) != NULL) {
		if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
			continue;
		struct stat st;
		if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
			continue;
		snprintf(path, sizeof(path), "%s/%s", folder, entry->d_name);
		lgetxattr(path, "user._trk/pinfo_le", place, sizeof(place));
		lgetxattr(path, "user.BEOS:L:STD_ICON", icon, sizeof(icon));
		count++;
	}
	closedir(dir);
	return count;
}
