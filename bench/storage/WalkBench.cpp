// Walking a folder of 10,000 entries and reading one attribute of each:
// BDirectory + BEntry + BNode against a plain readdir + lstat + getxattr
// loop over the same folder. Prints both, best of several rounds.
#include <Directory.h>
#include <Entry.h>
#include <Node.h>
#include <TypeConstants.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Sets both the number of files made and the sum every walk has to return, so the two stay in step
// when it changes.
constexpr int kEntries = 10000;
constexpr int kRounds = 7;

std::string MakeFolder()
{
	// mkdtemp writes the chosen name over the X's in the string's own buffer, so folder holds the
	// real path afterwards.
	std::string folder = std::filesystem::temp_directory_path() / "bench-walk-XXXXXX";
	if (mkdtemp(folder.data()) == NULL) {
		perror("mkdtemp");
		exit(1);
	}
	for (int i = 0; i < kEntries; i++) {
		std::string path = folder + "/entry-" + std::to_string(i);
		int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
		if (fd < 0) {
			perror(path.c_str());
			exit(1);
		}
		// Each file carries its own index, which makes the total of a full walk known in advance.
		int32 value = i;
		fs_write_attr(fd, "_trk/pinfo_le", B_INT32_TYPE, 0, &value, sizeof(value));
		close(fd);
	}
	return folder;
}

long KitWalk(const std::string& folder)
{
	long total = 0;
	BDirectory dir(folder.c_str());
	BEntry entry;
	while (dir.GetNextEntry(&entry) == B_OK) {
		// Nothing reads st afterwards; the call pairs with the lstat in PlainWalk, so both loops
		// pay for one stat per entry.
		struct stat st;
		if (entry.GetStat(&st) != B_OK)
			continue;
		BNode node(&entry);
		int32 value;
		if (node.ReadAttr("_trk/pinfo_le", B_INT32_TYPE, 0, &value, sizeof(value)) == sizeof(value))
			total += value;
	}
	return total;
}

long PlainWalk(const std::string& folder)
{
	long total = 0;
	DIR* dir = opendir(folder.c_str());
	char path[4096];
	while (dirent* entry = readdir(dir)) {
		if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
			continue;
		snprintf(path, sizeof(path), "%s/%s", folder.c_str(), entry->d_name);
		struct stat st;
		if (lstat(path, &st) != 0)
			continue;
		char value[64];
		// Plain xattr calls need the "user." prefix that the kit's callers leave out. The stored
		// value is 12 bytes, with the int32 in the last 4; memcpy is used because value + 8 need
		// not be aligned for one.
		ssize_t size = getxattr(path, "user._trk/pinfo_le", value, sizeof(value));
		if (size == 12) {
			int32 number;
			memcpy(&number, value + 8, sizeof(number));
			total += number;
		}
	}
	closedir(dir);
	return total;
}

double BestMilliseconds(const std::function<long()>& walk, long expected)
{
	double best = 1e30;
	for (int round = 0; round < kRounds; round++) {
		auto start = std::chrono::steady_clock::now();
		long total = walk();
		auto end = std::chrono::steady_clock::now();
		// Compared after the clock has stopped, so the check costs the figure nothing. A walk with
		// another sum ends the program rather than report a time for different work.
		if (total != expected) {
			fprintf(stderr, "walk read the wrong values: %ld, not %ld\n", total, expected);
			exit(1);
		}
		best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
	}
	return best;
}

} // namespace

int main()
{
	std::string folder = MakeFolder();
	// The sum of 0 to kEntries - 1: 10000 * 9999 / 2 = 49,995,000.
	long expected = long(kEntries) * (kEntries - 1) / 2;
	double plain = BestMilliseconds([&] { return PlainWalk(folder); }, expected);
	double kit = BestMilliseconds([&] { return KitWalk(folder); }, expected);
	printf("walk %d entries + stat + one attribute each (best of %d)\n", kEntries, kRounds);
	printf("  BDirectory/BEntry/BNode   %8.2f ms\n", kit);
	printf("  readdir/lstat/getxattr    %8.2f ms\n", plain);
	printf("  ratio                     %8.2fx (target <= 1.30x)%s\n", kit / plain,
		kit / plain > 1.30 ? "   MISSED" : "");
	std::filesystem::remove_all(folder);
	return 0;
}
