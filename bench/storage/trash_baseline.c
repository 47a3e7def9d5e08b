/* What moving a file into the freedesktop trash costs at the least: the
 * info file made with O_EXCL and written, then one rename. */
#define _GNU_SOURCE
#include "trash_baseline.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

int plain_trash(const char* trash, const char* folder, const char* name)
{
	char info[4096], target[4096], text[8192], date[32];
	time_t now = time(NULL);
	struct tm local;
	localtime_r(&now, &local);
	strftime(date, sizeof(date), "%Y-%m-%dT%H:%M:%S", &local);
	snprintf(info, sizeof(info), "%s/info/%s.trashinfo", trash, name);
	snprintf(target, sizeof(target), "%s/files/%s", trash, name);
	int length = snprintf(text, sizeof(text), "[Trash Info]\nPath=%s/%s\nDeletionDate=%s\n",
		folder, name, date);
	int fd = open(info, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	if (fd < 0)
		return -1;
	if (write(fd, text, length) != length) {
		close(fd);
		return -1;
	}
	close(fd);
	char source[4096];
	snprintf(source, sizeof(source), "%s/%s", folder, name);
	return rename(source, target);
}
