/*
 * Builds the trees the shaping tests work on and reads them back as plain maps, so that two
 * folders can be compared with a single ==. Walk() goes down a tree: Describe() turns each node
 * into one string of kind, data and attributes, and Listing() supplies the names to go on with.
 * Links are recorded as links and not followed. The readers answer a missing path with an empty
 * result, while the writers throw.
 */
#include "ShapeFixtures.h"

#include "ScratchHome.h"
#include "Wait.h"

#include <Entry.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <dirent.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <vector>

std::map<std::string, std::string> Xattrs(const std::string& path)
{
	std::map<std::string, std::string> found;
	std::vector<char> names(65536);
	ssize_t size = llistxattr(path.c_str(), names.data(), names.size());
	// The names arrive as NUL-terminated strings in one buffer: "user.a" and "user.bc" take 7 and
	// 8 bytes, so the loop ends at 15. An error gives -1 and the loop does not run.
	for (ssize_t at = 0; size > 0 && at < size; at += strlen(&names[at]) + 1) {
		std::string name = &names[at];
		if (name.compare(0, 5, "user.") != 0)
			continue;
		std::vector<char> value(65536);
		ssize_t length = lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
		// Length 0 is a valid empty value; only a negative one means a failed read.
		found[name] = length >= 0 ? std::string(value.data(), length) : "(unreadable)";
	}
	return found;
}

void SetXattr(const std::string& path, const std::string& name, const std::string& value)
{
	if (lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) != 0)
		throw std::runtime_error("setxattr " + name + " on " + path);
}

namespace {

std::string Describe(const std::string& path, const struct stat& st)
{
	std::string text;
	if (S_ISREG(st.st_mode)) {
		text = "file:" + FileData(path);
	} else if (S_ISDIR(st.st_mode)) {
		text = "dir";
	} else if (S_ISLNK(st.st_mode)) {
		std::vector<char> target(4096);
		ssize_t length = readlink(path.c_str(), target.data(), target.size());
		// readlink() adds no terminating NUL, so the length has to be passed on.
		text = "link:" + std::string(target.data(), length > 0 ? length : 0);
	} else if (S_ISFIFO(st.st_mode)) {
		text = "fifo";
	} else {
		text = "other";
	}
	// The map is sorted by name, so the text does not depend on the order in which the file system
	// lists attributes.
	for (const auto& [name, value] : Xattrs(path))
		text += "|" + name + "=" + value;
	return text;
}

void Walk(const std::string& path, const std::string& relative,
	std::map<std::string, std::string>* manifest)
{
	struct stat st;
	if (lstat(path.c_str(), &st) != 0)
		return;
	(*manifest)[relative] = Describe(path, st);
	if (!S_ISDIR(st.st_mode))
		return;
	// The top is stored under "", and its entries get no leading slash: "Sub", then
	// "Sub/deep.txt".
	for (const auto& [name, kind] : Listing(path))
		Walk(path + "/" + name, relative.empty() ? name : relative + "/" + name, manifest);
}

} // namespace

std::map<std::string, std::string> TreeManifest(const std::string& top)
{
	std::map<std::string, std::string> manifest;
	Walk(top, "", &manifest);
	return manifest;
}

void WriteFile(const std::string& path, const std::string& data)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << data;
	if (!out)
		throw std::runtime_error("cannot write " + path);
}

std::string FileData(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

std::map<std::string, std::string> Listing(const std::string& folder)
{
	std::map<std::string, std::string> entries;
	DIR* dir = opendir(folder.c_str());
	if (dir == nullptr)
		return entries;
	while (struct dirent* entry = readdir(dir)) {
		std::string name = entry->d_name;
		if (name == "." || name == "..")
			continue;
		struct stat st;
		// Stays so if the entry disappears between readdir() and lstat().
		std::string kind = "missing";
		if (lstat((folder + "/" + name).c_str(), &st) == 0) {
			kind = S_ISDIR(st.st_mode) ? "dir" : S_ISLNK(st.st_mode) ? "link"
				: S_ISFIFO(st.st_mode) ? "fifo" : "file";
		}
		entries[name] = kind;
	}
	closedir(dir);
	return entries;
}

BMessage RefsMessage(uint32 what, const std::vector<std::string>& refs,
	const std::string& dir_ref)
{
	BMessage message(what);
	for (const std::string& path : refs) {
		entry_ref ref;
		EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK) << path;
		message.AddRef("refs", &ref);
	}
	if (!dir_ref.empty()) {
		entry_ref ref;
		EXPECT_EQ(get_ref_for_path(dir_ref.c_str(), &ref), B_OK) << dir_ref;
		message.AddRef("dir_ref", &ref);
	}
	return message;
}

void StartPlatformTracker()
{
	pid_t child = fork();
	if (child == 0) {
		execl(testlib::BuiltProgram("Tracker").c_str(), "Tracker", (char*)NULL);
		// _exit() leaves out the exit handlers and the stdio buffers that the child copied from
		// the test program.
		_exit(127);
	}
	int status;
	testlib::ReapWithin(child, &status);
	testlib::WaitUntil([] { return BMessenger("application/x-vnd.Be-TRAK").IsValid(); });
}

void EndPlatformTracker()
{
	team_id team = BMessenger("application/x-vnd.Be-TRAK").Team();
	// kill() with 0 or -1 would signal a whole group of processes instead of one.
	if (team > 0)
		kill(team, SIGKILL);
}
