// A trash request until the entry is gone from its folder: move_to_trash()
// against a plain C program's open(O_EXCL) + write of the info file plus
// rename (trash_baseline.c), each moving the same number of files of one
// folder into a home trash of its own. Best of several rounds.
#include <Entry.h>
#include <Trash.h>

#include "trash_baseline.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 2000;
constexpr int kRounds = 7;
constexpr double kTarget = 2.0;

std::string g_root;

std::string Name(int i)
{
	return "document " + std::to_string(i) + ".txt";
}

// A folder of kFiles files and an empty trash beside it.
void Prepare(const std::string& folder, const std::string& trash)
{
	std::filesystem::remove_all(folder);
	std::filesystem::remove_all(trash);
	std::filesystem::create_directories(folder);
	std::filesystem::create_directories(trash + "/files");
	std::filesystem::create_directories(trash + "/info");
	for (int i = 0; i < kFiles; i++) {
		int fd = open((folder + "/" + Name(i)).c_str(), O_WRONLY | O_CREAT, 0644);
		if (fd < 0 || write(fd, "data", 4) != 4) {
			perror("making the files");
			exit(1);
		}
		close(fd);
	}
}

bool Gone(const std::string& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) != 0;
}

double KitRound()
{
	std::string folder = g_root + "/kit", trash = g_root + "/data/Trash";
	Prepare(folder, trash);
	std::vector<entry_ref> refs(kFiles);
	for (int i = 0; i < kFiles; i++)
		get_ref_for_path((folder + "/" + Name(i)).c_str(), &refs[i]);
	auto start = std::chrono::steady_clock::now();
	for (int i = 0; i < kFiles; i++) {
		status_t status = move_to_trash(&refs[i]);
		if (status != B_OK || !Gone(folder + "/" + Name(i))) {
			fprintf(stderr, "move_to_trash: %s\n", strerror(status));
			exit(1);
		}
	}
	return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
		.count() / kFiles;
}

double PlainRound()
{
	std::string folder = g_root + "/plain", trash = g_root + "/plain-trash";
	Prepare(folder, trash);
	auto start = std::chrono::steady_clock::now();
	for (int i = 0; i < kFiles; i++) {
		std::string name = Name(i);
		if (plain_trash(trash.c_str(), folder.c_str(), name.c_str()) != 0
			|| !Gone(folder + "/" + name)) {
			perror("plain_trash");
			exit(1);
		}
	}
	return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
		.count() / kFiles;
}

} // namespace

int main()
{
	g_root = std::filesystem::temp_directory_path() / "bench-trash-XXXXXX";
	if (mkdtemp(g_root.data()) == NULL) {
		perror("mkdtemp");
		return 1;
	}
	// The kit's home trash is this one: same volume, nothing of the user's.
	setenv("HOME", g_root.c_str(), 1);
	setenv("XDG_DATA_HOME", (g_root + "/data").c_str(), 1);

	double kit = 1e30, plain = 1e30;
	for (int round = 0; round < kRounds; round++) {
		plain = std::min(plain, PlainRound());
		kit = std::min(kit, KitRound());
	}
	double ratio = kit / plain;
	printf("trash one file until it is gone from its folder (%d files, best of %d rounds)\n",
		kFiles, kRounds);
	printf("  move_to_trash                   %8.2f us\n", kit);
	printf("  open(O_EXCL)+write+rename (C)   %8.2f us\n", plain);
	printf("  ratio                           %8.2fx (target <= %.2fx)%s\n", ratio, kTarget,
		ratio > kTarget ? " MISSED" : "");
	std::filesystem::remove_all(g_root);
	return 0;
}
