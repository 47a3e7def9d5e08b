// A B_REFS_RECEIVED whose 20 refs name folders this team has never seen
// and that do not exist (a peer can send one in a few hundred bytes):
// how long resolving all of them blocks the receiver, on the volume of
// the temporary folder and on /proc. The floor beside it is one readdir +
// stat walk of as many folders as the kit may visit for one ref.
#include <AppDefs.h>
#include <Entry.h>
#include <Message.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRefs = 20;
constexpr double kTargetMilliseconds = 500;
constexpr size_t kWalkFolders = 20000;

double Milliseconds(std::chrono::steady_clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
		.count();
}

// The refs as another team would send them: numbers only, no path.
BMessage Refs(dev_t device)
{
	BMessage message(B_REFS_RECEIVED);
	for (int i = 0; i < kRefs; i++) {
		entry_ref ref(device, ino_t(0x7fffff00 + i), "missing");
		message.AddRef("refs", &ref);
	}
	BMessage received;
	std::string flat(message.FlattenedSize(), '\0');
	message.Flatten(flat.data(), flat.size());
	received.Unflatten(flat.data());
	return received;
}

double Resolve(const BMessage& message)
{
	auto start = std::chrono::steady_clock::now();
	entry_ref ref;
	for (int32 i = 0; message.FindRef("refs", i, &ref) == B_OK; i++) {
		BEntry entry(&ref);
		if (entry.InitCheck() == B_OK)
			fprintf(stderr, "a missing folder was found\n");
	}
	return Milliseconds(start);
}

// Breadth-first readdir + fstatat of the first folders of the volume.
double PlainWalk(const std::string& root)
{
	auto start = std::chrono::steady_clock::now();
	std::deque<std::string> pending{root};
	size_t visited = 0;
	while (!pending.empty() && visited++ < kWalkFolders) {
		std::string folder = pending.front();
		pending.pop_front();
		DIR* dir = opendir(folder.c_str());
		if (dir == NULL)
			continue;
		while (dirent* entry = readdir(dir)) {
			struct stat st;
			if (entry->d_type != DT_DIR || strcmp(entry->d_name, ".") == 0
				|| strcmp(entry->d_name, "..") == 0
				|| fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
				continue;
			pending.push_back(folder == "/" ? "/" + std::string(entry->d_name)
				: folder + "/" + entry->d_name);
		}
		closedir(dir);
	}
	return Milliseconds(start);
}

void Report(const char* what, double milliseconds)
{
	printf("  %-32s %8.1f ms (target <= %.0f ms) %s\n", what, milliseconds, kTargetMilliseconds,
		milliseconds <= kTargetMilliseconds ? "ok" : "MISSED");
}

} // namespace

int main()
{
	struct stat tmp, proc;
	std::string temporary = std::filesystem::temp_directory_path();
	if (stat(temporary.c_str(), &tmp) != 0 || stat("/proc", &proc) != 0) {
		perror("stat");
		return 1;
	}
	printf("resolving %d refs to unknown folders\n", kRefs);
	Report("on the temporary folder's volume", Resolve(Refs(tmp.st_dev)));
	Report("on /proc", Resolve(Refs(proc.st_dev)));
	printf("  %-32s %8.1f ms (floor: one walk of %zu folders from /)\n", "plain walk",
		PlainWalk("/"), kWalkFolders);
	return 0;
}
