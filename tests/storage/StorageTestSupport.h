// Small helpers shared by the Storage Kit tests.
#ifndef TESTS_STORAGE_TEST_SUPPORT_H
#define TESTS_STORAGE_TEST_SUPPORT_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace storage_test {

// Replaces what the file held; 0644 counts just for a file made here. A file that cannot be opened
// is passed over silently, so tests notice it in later checks.
inline void WriteFile(const std::string& path, const std::string& data = "data")
{
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	if (fd >= 0) {
		ssize_t written = write(fd, data.data(), data.size());
		(void)written;
		close(fd);
	}
}

// A file that cannot be opened reads as "", the same as an empty one.
inline std::string ReadFile(const std::string& path)
{
	std::string data;
	int fd = open(path.c_str(), O_RDONLY);
	char buffer[4096];
	ssize_t got;
	while (fd >= 0 && (got = read(fd, buffer, sizeof(buffer))) > 0)
		data.append(buffer, got);
	if (fd >= 0)
		close(fd);
	return data;
}

inline bool Exists(const std::string& path)
{
	// lstat() does not follow links, so a dangling link exists too.
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}

// Permissions do not bite for root.
inline bool RunningAsRoot()
{
	return geteuid() == 0;
}

} // namespace storage_test

#endif
