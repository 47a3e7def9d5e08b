// Shaping a folder of N small files (do_open 2: no window), beside
//   the floor: a plain C program doing the same work, a `cp -a` of the
//     template, one rename per entry, the Trash's information file and one
//     rename into the Trash (target: the product at most 1.2 times it);
//   the shell way: cp -a template tmp && mv folder/* tmp/ && gio trash
//     folder && mv tmp folder (which runs out of argument space at 100,000).
// The Tracker is the platform's, which moves a folder into the Trash (its
// information file, then a rename) before it answers; the tests' fake,
// which does the same, stands in where the Tracker is not built.
#include "Nookwrangler.h"
#include "Median.h"
#include "ProductBenchSetUp.h"
#include "ScratchHome.h"
#include "Xvfb.h"

#include <Messenger.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class BenchProduct : public Nookwrangler {
public:
	BenchProduct() { do_open = 2; }
};

void MakeFolder(const std::string& folder, int count)
{
	fs::create_directories(folder);
	for (int i = 0; i < count; i++) {
		std::string path = folder + "/file " + std::to_string(i);
		int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
		if (fd >= 0) {
			ssize_t written = write(fd, "small file data\n", 16);
			(void)written;
			close(fd);
		}
	}
}

std::string Quoted(const std::string& path)
{
	std::string quoted = "'";
	for (char c : path)
		quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return quoted + "'";
}

double Milliseconds(const std::function<bool()>& work, bool* ok)
{
	auto start = std::chrono::steady_clock::now();
	*ok = work();
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
		.count();
}

// The same work in plain C: copy, renames, the Trash's two steps, rename.
bool FloorShape(const std::string& place, const std::string& folder, const std::string& look,
	const std::string& trash)
{
	std::string copy = place + "/New Docs";
	if (system(("cp -a " + Quoted(look) + " " + Quoted(copy)).c_str()) != 0)
		return false;
	int from = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	int to = open(copy.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	DIR* dir = fdopendir(dup(from));
	bool ok = from >= 0 && to >= 0 && dir != nullptr;
	while (struct dirent* entry = ok ? readdir(dir) : nullptr) {
		if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
			continue;
		ok = renameat2(from, entry->d_name, to, entry->d_name, 0) == 0;
	}
	if (dir != nullptr)
		closedir(dir);
	close(from);
	close(to);
	std::string info = trash + "/info/Docs.trashinfo";
	int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	std::string text = "[Trash Info]\nPath=" + folder + "\nDeletionDate=2026-12-22T10:00:00\n";
	ok = ok && fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
	if (fd >= 0)
		close(fd);
	ok = ok && rename(folder.c_str(), (trash + "/files/Docs").c_str()) == 0;
	return ok && rename(copy.c_str(), folder.c_str()) == 0;
}

bool ShellShape(const std::string& place, const std::string& folder, const std::string& look)
{
	std::string copy = place + "/New Docs";
	std::string command = "cp -a " + Quoted(look) + " " + Quoted(copy) + " && mv "
		+ Quoted(folder) + "/* " + Quoted(copy) + "/ && gio trash " + Quoted(folder)
		+ " && mv " + Quoted(copy) + " " + Quoted(folder) + " 2>/dev/null";
	return system(("sh -c " + Quoted(command) + " 2>/dev/null").c_str()) == 0;
}

// The shaped folder holds every file and the template's entries; the old
// folder is in the Trash, empty.
bool Correct(const std::string& folder, const std::string& trash, int count)
{
	std::error_code error;
	size_t entries = 0;
	for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
		it.increment(error))
		entries++;
	return !error && entries == size_t(count) + 3 && fs::exists(folder + "/Template note")
		&& fs::exists(folder + "/file " + std::to_string(count - 1))
		&& fs::is_empty(trash + "/files/Docs", error);
}

struct Run {
	double ms = -1;
	bool ok = false;
};

} // namespace

int main()
{
	setvbuf(stdout, NULL, _IOLBF, 0);
	const std::string settings = bench::StartProductBench();
	if (settings.empty())
		return 1;
	std::string look = settings + "/Quorvex/Nookwrangler/Templates/Look";
	fs::create_directories(look + "/Template sub");
	std::ofstream(look + "/Template note") << "from the template";
	std::ofstream(look + "/Template sub/inner") << "inner";
	std::ofstream(look + "/Shared template") << "template";
	std::string trash = std::string(getenv("XDG_DATA_HOME")) + "/Trash";

	// The Tracker's command hands over and returns; the fake runs here.
	pid_t starter = fork();
	if (starter == 0) {
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		execl(TRACKER, "Tracker", (char*)NULL);
		_exit(127);
	}
	if (TRACKER_HANDS_OVER)
		waitpid(starter, nullptr, 0);
	for (int i = 0; i < 500 && !BMessenger("application/x-vnd.Be-TRAK").IsValid(); i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	const team_id tracker = BMessenger("application/x-vnd.Be-TRAK").Team();
	printf("the Tracker: %s\n", TRACKER);
	BenchProduct product;
	bool gio = system("command -v gio >/dev/null 2>&1") == 0;

	printf("shaping a folder of N small files (do_open 2), median of 7 runs (one at 100,000)\n");
	int missed = 0;
	for (int count : { 1000, 10000, 100000 }) {
		const int runs = count >= 100000 ? 1 : 7;
		std::vector<double> product_ms, floor_ms, shell_ms;
		bool product_ok = true, floor_ok = true, shell_ok = true;
		for (int run = 0; run < runs; run++) {
			for (int way = 0; way < 3; way++) {
				fs::remove_all(trash);
				fs::create_directories(trash + "/files");
				fs::create_directories(trash + "/info");
				std::string place = testlib::MakeScratchDir("place");
				std::string folder = place + "/Docs";
				MakeFolder(folder, count);
				sync();
				bool ok = false;
				if (way == 0) {
					int saved = dup(2);
					int quiet = open("/dev/null", O_WRONLY);
					dup2(quiet, 2);
					double ms = Milliseconds([&] {
						entry_ref ref;
						return get_ref_for_path(folder.c_str(), &ref) == B_OK
							&& product.ShapeRef(&ref, "Look") == B_OK;
					}, &ok);
					dup2(saved, 2);
					close(saved);
					close(quiet);
					product_ms.push_back(ms);
					product_ok = product_ok && ok && Correct(folder, trash, count);
				} else if (way == 1) {
					floor_ms.push_back(Milliseconds([&] {
						return FloorShape(place, folder, look, trash);
					}, &ok));
					floor_ok = floor_ok && ok && Correct(folder, trash, count);
				} else if (gio) {
					shell_ms.push_back(Milliseconds([&] {
						return ShellShape(place, folder, look);
					}, &ok));
					shell_ok = shell_ok && ok;
				}
				fs::remove_all(place);
			}
		}
		double p = bench::Median(product_ms), f = bench::Median(floor_ms),
			s = bench::Median(shell_ms);
		double ratio = p / f;
		bool miss = !product_ok || ratio > 1.2;
		missed += miss;
		printf("  N = %6d: Nookwrangler %8.2f ms%s, floor %8.2f ms%s: %.2fx (target 1.2x)%s\n",
			count, p, product_ok ? "" : " (WRONG RESULT)", f, floor_ok ? "" : " (failed)", ratio,
			miss ? " MISSED" : "");
		if (!gio)
			printf("               shell way: gio is not installed\n");
		else if (shell_ok)
			printf("               shell way %8.2f ms (%.2fx the floor)\n", s, s / f);
		else
			printf("               shell way: fails (%s)\n",
				count >= 100000 ? "argument list too long" : "see its command");
	}
	if (tracker > 0)
		kill(tracker, SIGKILL);
	waitpid(starter, nullptr, WNOHANG);
	return missed == 0 ? 0 : 1;
}
