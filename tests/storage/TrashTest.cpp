// The Trash on real folders and volumes: move_to_trash() read back by the
// desktop's own trash tools, trash-cli (trash-list, trash-restore) and
// GLib's `gio trash --list`; what those tools trashed listed, restored and
// emptied by the kit, and the tools agreeing afterwards.
#include <Message.h>
#include <Directory.h>
#include <Entry.h>
#include <FindDirectory.h>
#include <Node.h>
#include <Path.h>
#include <Trash.h>
#include <TypeConstants.h>
#include <Volume.h>

#include <gtest/gtest.h>

#include "MissingTool.h"
#include "ScratchHome.h"
#include "StorageTestSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace storage_test;

namespace {

// Read from the environment at each call, so it follows a test that changes XDG_DATA_HOME. The
// variable must be set.
std::string HomeTrash()
{
	return std::string(getenv("XDG_DATA_HOME")) + "/Trash";
}

// The names in a folder, without "." and "..". A folder that cannot be opened gives an empty set,
// just like an empty folder; where the difference matters, a test has to check that the folder
// exists.
std::set<std::string> Listing(const std::string& folder)
{
	std::set<std::string> names;
	if (DIR* dir = opendir(folder.c_str())) {
		while (struct dirent* entry = readdir(dir)) {
			if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
				names.insert(entry->d_name);
		}
		closedir(dir);
	}
	return names;
}

// The value of the first "key=" line of an info file, still escaped, or "" when there is none.
std::string InfoLine(const std::string& info, const std::string& key)
{
	// The leading newline ties the key to the start of a line, so "Path" does not match inside
	// "X-Path=". The very first line is never matched, which suits a file that opens with its
	// group header.
	size_t at = info.find("\n" + key + "=");
	if (at == std::string::npos)
		return "";
	// Steps over the newline, the key and the "=": for "Path" that is 4 + 2 = 6 characters. If no
	// newline follows the value, find() gives npos and substr() stops at the end of the text.
	at += key.size() + 2;
	return info.substr(at, info.find('\n', at) - at);
}

// A path that gives no ref returns that error without reaching move_to_trash(), so a status
// checked by a test may come from either call.
status_t Trash(const std::string& path, entry_ref* trashed = NULL)
{
	entry_ref ref;
	status_t status = get_ref_for_path(path.c_str(), &ref);
	return status == B_OK ? move_to_trash(&ref, trashed) : status;
}

// Sets the attribute on a link itself, not on its target. The ASSERT leaves this helper but not
// the calling test, which goes on with the failure recorded.
void SetXattr(const std::string& path, const std::string& name, const std::string& value)
{
	ASSERT_EQ(0, lsetxattr(path.c_str(), ("user." + name).c_str(), value.data(), value.size(), 0))
		<< path << ": " << strerror(errno);
}

std::string GetXattr(const std::string& path, const std::string& name)
{
	char buffer[256];
	ssize_t size = lgetxattr(path.c_str(), ("user." + name).c_str(), buffer, sizeof(buffer));
	return size < 0 ? "<none>" : std::string(buffer, size);
}

// A tool the test needs: its absence skips the test, or fails it under CI.
#define REQUIRE_TOOL(tool) \
	do { \
		if (!testlib::HaveTool(tool)) \
			TESTLIB_MISSING_TOOL(std::string(tool) + " is missing (scripts/deps installs it)"); \
	} while (0)

// Runs a program (no shell) in folder with input on its standard input;
// its standard output, bounded in time.
std::string RunTool(const std::vector<std::string>& argv, const std::string& input = "",
	const std::string& folder = "/", int* exitStatus = NULL)
{
	// in carries the parent's input to the child, out the child's output back; index 0 is the
	// reading end of each.
	int in[2], out[2];
	if (pipe(in) != 0 || pipe(out) != 0)
		return "";
	pid_t child = fork();
	if (child == 0) {
		dup2(in[0], 0);
		dup2(out[1], 1);
		// If the child kept this writing end of its own input, it would never see the end of that
		// input, even after the parent closed its end.
		close(in[1]);
		close(out[0]);
		// 126 and 127 follow the shell's custom for a program that could not be started. _exit()
		// keeps the child from running the test program's exit handlers or flushing its copied
		// output buffers.
		if (chdir(folder.c_str()) != 0)
			_exit(126);
		// The pointers refer to the strings in argv, which live until execvp() replaces the
		// process. The list has to end with NULL.
		std::vector<char*> args;
		for (const std::string& arg : argv)
			args.push_back(const_cast<char*>(arg.c_str()));
		args.push_back(NULL);
		execvp(args[0], args.data());
		_exit(127);
	}
	// The parent drops the child's ends. With out[1] still open here, the read below would not
	// report the end of the output once the child is gone.
	close(in[0]);
	close(out[1]);
	// The input is written whole before any output is read, so it has to be short enough for the
	// pipe to hold; the callers here send nothing or "0\n".
	ssize_t written = write(in[1], input.data(), input.size());
	(void)written;
	// Closing gives the child its end of input, so a tool that asks for more does not wait
	// forever.
	close(in[1]);
	std::string output;
	time_t deadline = time(NULL) + 60;
	for (;;) {
		pollfd readable = {out[0], POLLIN, 0};
		// Waiting in slices of one second lets the loop look at the clock while the program is
		// silent.
		int ready = poll(&readable, 1, 1000);
		if (ready > 0) {
			char buffer[4096];
			// Zero bytes means that the writing end is closed everywhere, the normal way out of
			// this loop.
			ssize_t got = read(out[0], buffer, sizeof(buffer));
			if (got <= 0)
				break;
			output.append(buffer, got);
		} else if (time(NULL) > deadline) {
			ADD_FAILURE() << argv[0] << " did not end in 60 seconds";
			// Without the kill, waitpid() below would wait for a program that may never end.
			kill(child, SIGKILL);
			break;
		}
	}
	close(out[0]);
	int status = 0;
	// Collects the child so that no zombie stays. The caller gets the raw wait status and must
	// take it apart with WIFEXITED and WEXITSTATUS.
	waitpid(child, &status, 0);
	if (exitStatus != NULL)
		*exitStatus = status;
	return output;
}

// Restores the one item trashed from below folder with trash-restore
// (which asks which one on its standard input).
void TrashRestore(const std::string& folder)
{
	int status;
	// "0" picks the first entry offered. That is the right one because the tests keep each item in
	// a folder of its own and pass that folder here.
	std::string output = RunTool({"trash-restore", folder}, "0\n", folder, &status);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
	EXPECT_NE(std::string::npos, output.find(" 0 ")) << "trash-restore offered nothing: " << output;
}

// What the kit says the Trash holds from below folder (tests running
// beside this one trash on their own volumes): original path -> the entry
// in files/.
std::map<std::string, entry_ref> KitListing(const std::string& folder)
{
	std::map<std::string, entry_ref> listed;
	BMessage items;
	EXPECT_EQ(B_OK, get_trash_items(&items));
	entry_ref ref;
	for (int32 i = 0; items.FindRef("refs", i, &ref) == B_OK; i++) {
		BPath original;
		// (Whose item it is, only its info file tells.)
		if (get_trash_item_info(&ref, &original) != B_OK)
			continue;
		// Keyed by original path, not by name in the trash: two items called "same name" from
		// different folders stay apart.
		std::string path = original.Path();
		// The slash is part of the comparison, so for "/x/a" the path "/x/a/file" counts while
		// "/x/ab/file" does not. The folder itself does not count either.
		if (path.compare(0, folder.size() + 1, folder + "/") == 0)
			listed[path] = ref;
	}
	return listed;
}

// The device number that holds the home trash. The Trash folder has to exist when this is called,
// so tests trash something first.
dev_t HomeVolume()
{
	struct stat st;
	stat(HomeTrash().c_str(), &st);
	return st.st_dev;
}

// What GLib lists in the Trash (over a session bus of its own).
std::string GioListing()
{
	return RunTool({"dbus-run-session", "--", "gio", "trash", "--list"});
}

// Runs fn in a child that is uid and gid 65534; its status_t.
status_t AsNobody(const std::function<status_t()>& fn)
{
	// The child's status comes back through this pipe. fn runs on a copy of the test's memory, so
	// changes it makes to captured variables do not reach the parent; its files and its return
	// value do.
	int result[2];
	if (pipe(result) != 0)
		return B_ERROR;
	pid_t child = fork();
	if (child == 0) {
		close(result[0]);
		status_t status = B_ERROR;
		// The order matters: groups and gid go first, because after setuid() the process no longer
		// has the right to change them. If one step fails, fn is not run and B_ERROR is reported.
		if (setgroups(0, NULL) == 0 && setgid(65534) == 0 && setuid(65534) == 0)
			status = fn();
		ssize_t written = write(result[1], &status, sizeof(status));
		(void)written;
		// Leaves without returning into the test, which would otherwise go on running a second
		// time in the child.
		_exit(0);
	}
	close(result[1]);
	status_t status = B_ERROR;
	pollfd readable = {result[0], POLLIN, 0};
	// A child that died before writing closes the pipe, so read() returns 0 instead of a whole
	// status_t and counts as no answer too.
	if (poll(&readable, 1, 30000) <= 0 || read(result[0], &status, sizeof(status)) != sizeof(status))
		ADD_FAILURE() << "the uid 65534 child gave no answer in 30 seconds";
	close(result[0]);
	waitpid(child, NULL, 0);
	return status;
}

// Gives each test a scratch folder named after it and removes the home trash beforehand. Tests can
// therefore foresee exact names in files/ and info/, such as "report.txt" with no number added.
class TrashTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fRoot = testlib::MakeScratchDir(
			::testing::UnitTest::GetInstance()->current_test_info()->name());
		// Each test starts from an empty home trash.
		ASSERT_EQ(0, system(("rm -rf '" + HomeTrash() + "'").c_str()));
	}

	// A file in a folder of its own (so trash-restore can be told which).
	std::string Item(const std::string& name, const std::string& data = "contents")
	{
		// The counter names the folders 0, 1, 2 and so on. That lets a test make several items
		// with the same name, which then collide in the trash and not on the way there.
		std::string folder = fRoot + "/" + std::to_string(fItems++);
		mkdir(folder.c_str(), 0755);
		WriteFile(folder + "/" + name, data);
		return folder + "/" + name;
	}

	std::string fRoot;
	// Number of the next item folder. The volume fixture below draws on the same counter.
	int fItems = 0;
};

// The entry is compared before and after through its inode, mode, modification time and attribute,
// then its info file is read and the trash folders' own permissions are checked.
TEST_F(TrashTest, AnEntryGoesToTheHomeTrashWithItsInfoAndAttributes)
{
	std::string path = Item("report.txt", "the data");
	SetXattr(path, "_trk/pinfo_le", "position");
	chmod(path.c_str(), 0640);
	struct stat before;
	ASSERT_EQ(0, lstat(path.c_str(), &before));
	// Taken before trashing; with the clock read afterwards it brackets the deletion date.
	time_t start = time(NULL);

	entry_ref trashed;
	ASSERT_EQ(B_OK, Trash(path, &trashed));
	EXPECT_FALSE(Exists(path));
	std::string inTrash = HomeTrash() + "/files/report.txt";
	EXPECT_EQ("the data", ReadFile(inTrash));
	struct stat after;
	ASSERT_EQ(0, lstat(inTrash.c_str(), &after));
	// A rename keeps the inode number, while a copy would be a new file with a number of its own.
	EXPECT_EQ(before.st_ino, after.st_ino) << "renamed, not copied";
	EXPECT_EQ(before.st_mode, after.st_mode);
	EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
	EXPECT_EQ("position", GetXattr(inTrash, "_trk/pinfo_le"));

	BPath trashedPath(&trashed);
	EXPECT_EQ(inTrash, std::string(trashedPath.Path()));

	std::string info = ReadFile(HomeTrash() + "/info/report.txt.trashinfo");
	EXPECT_EQ(0u, info.find("[Trash Info]\n")) << info;
	EXPECT_EQ(path, InfoLine(info, "Path"));
	// strptime() sets just the fields its format names, so the rest must start at zero.
	struct tm deleted = {};
	std::string date = InfoLine(info, "DeletionDate");
	ASSERT_NE(nullptr, strptime(date.c_str(), "%Y-%m-%dT%H:%M:%S", &deleted)) << date;
	// A negative value makes mktime() find out by itself whether summer time held on that date;
	// with 0 the result could be an hour off.
	deleted.tm_isdst = -1;
	time_t when = mktime(&deleted);
	// The date has whole seconds, hence one second of leeway on both sides.
	EXPECT_LE(start - 1, when) << "local time: " << date;
	EXPECT_GE(time(NULL) + 1, when) << "local time: " << date;

	// The empty string stands for the Trash folder itself. The trash and its two subfolders are
	// open to their owner alone.
	for (const char* folder : {"", "/files", "/info"}) {
		struct stat st;
		ASSERT_EQ(0, stat((HomeTrash() + folder).c_str(), &st));
		EXPECT_EQ(0700u, st.st_mode & 0777) << folder;
	}
	BPath found;
	// The kit's trash directory is the files/ folder, not the Trash folder above it.
	ASSERT_EQ(B_OK, find_directory(B_TRASH_DIRECTORY, &found));
	EXPECT_EQ(HomeTrash() + "/files", std::string(found.Path()));
}

// In Path=, letters, digits and "-._~" stay as they are and the other bytes tried become "%" and
// two upper-case hex digits. Escaping goes by byte, not by character: the UTF-8 é is the two bytes
// C3 A9 and gives %C3%A9, the Latin-1 one gives %E9.
TEST_F(TrashTest, PathsAreEscapedByteForByte)
{
	const struct {
		const char* name;
		const char* escaped;
	} cases[] = {
		{"with blanks", "with%20blanks"},
		{"line\nbreak", "line%0Abreak"},
		{"100%", "100%25"},
		{"latin1 \xe9t\xe9", "latin1%20%E9t%E9"},
		{"utf8 \xc3\xa9t\xc3\xa9", "utf8%20%C3%A9t%C3%A9"},
		{"kept-._~", "kept-._~"},
		{"#?&=+;", "%23%3F%26%3D%2B%3B"},
	};
	for (const auto& c : cases) {
		std::string path = Item(c.name);
		ASSERT_EQ(B_OK, Trash(path)) << c.name;
		// The info file's own name is not escaped: it is the raw name with ".trashinfo" added.
		std::string info = ReadFile(HomeTrash() + "/info/" + c.name + ".trashinfo");
		// The folder part is expected unescaped, so the scratch path must consist of characters
		// that escaping leaves alone; the slashes stay too.
		std::string folder = path.substr(0, path.find_last_of('/'));
		EXPECT_EQ(folder + "/" + c.escaped, InfoLine(info, "Path")) << c.name;
	}
}

TEST_F(TrashTest, NamesAlreadyInTheTrashGetNumbersBesideOtherTrashersNames)
{
	// Names other trashers gave, and a file without its info.
	mkdir(HomeTrash().c_str(), 0700);
	// The trash is built by hand here, since nothing was trashed yet that would have made it.
	mkdir((HomeTrash() + "/files").c_str(), 0700);
	mkdir((HomeTrash() + "/info").c_str(), 0700);
	for (const char* other : {"notes (1).tar.gz", "notes_1.tar.gz"}) {
		WriteFile(HomeTrash() + "/files/" + other);
		WriteFile(HomeTrash() + "/info/" + other + std::string(".trashinfo"),
			"[Trash Info]\nPath=/elsewhere\nDeletionDate=2020-01-01T00:00:00\n");
	}
	WriteFile(HomeTrash() + "/files/notes.3.tar.gz", "an orphan");

	// The first copy finds its name free and the second gets 2. The third skips 3, which the
	// orphan in files/ holds although it has no info file, and gets 4. "notes (1)" and "notes_1"
	// follow other patterns and do not shift the count.
	std::vector<std::string> expected = {"notes.tar.gz", "notes.2.tar.gz", "notes.4.tar.gz"};
	for (size_t i = 0; i < expected.size(); i++) {
		std::string path = Item("notes.tar.gz", "copy " + std::to_string(i));
		entry_ref trashed;
		ASSERT_EQ(B_OK, Trash(path, &trashed));
		EXPECT_EQ(expected[i], trashed.name);
		// The contents tell the copies apart, so a later copy that replaced an earlier one would
		// be noticed.
		EXPECT_EQ("copy " + std::to_string(i), ReadFile(HomeTrash() + "/files/" + expected[i]));
		EXPECT_EQ(path, InfoLine(ReadFile(HomeTrash() + "/info/" + expected[i] + ".trashinfo"), "Path"));
	}
	EXPECT_EQ("an orphan", ReadFile(HomeTrash() + "/files/notes.3.tar.gz"));
	EXPECT_FALSE(Exists(HomeTrash() + "/info/notes.3.tar.gz.trashinfo"))
		<< "the info file of a name that was taken is removed again";

	std::string hidden = Item(".hidden");
	ASSERT_EQ(B_OK, Trash(hidden));
	std::string again = Item(".hidden");
	entry_ref trashed;
	ASSERT_EQ(B_OK, Trash(again, &trashed));
	// The leading dot does not begin an extension, so the number goes to the end and the file
	// stays hidden.
	EXPECT_STREQ(".hidden.2", trashed.name);

	// With ".txt" the name has 254 bytes and is a legal file name, but ".trashinfo" adds 10 and
	// would make 264, over the limit of 255. The name in the trash must therefore be cut to 245
	// bytes or fewer.
	std::string longName(250, 'x');
	std::string longItem = Item(longName + ".txt");
	ASSERT_EQ(B_OK, Trash(longItem, &trashed));
	EXPECT_LE(strlen(trashed.name) + strlen(".trashinfo"), size_t(NAME_MAX));
	EXPECT_TRUE(Exists(HomeTrash() + "/info/" + trashed.name + ".trashinfo"));
}

// trash-cli acts as an independent reader of what the kit wrote: it must find the original paths
// in the info files and move the entries back with data, attributes and mode intact.
TEST_F(TrashTest, TrashCliListsAndRestoresWhatWasTrashed)
{
	REQUIRE_TOOL("trash-list");
	REQUIRE_TOOL("trash-restore");
	// (trash-cli 0.17 cannot restore names that are no UTF-8: it decodes
	// Path= as UTF-8. NamesThatAreNoUtf8KeepTheirBytes covers those.)
	const char* names[] = {"with blanks.txt", "line\nbreak to restore", "100% sure", "folder"};
	std::vector<std::string> paths;
	for (const char* name : names) {
		std::string path = Item(name, std::string("data of ") + name);
		SetXattr(path, "kept", name);
		paths.push_back(path);
		ASSERT_EQ(B_OK, Trash(path)) << name;
	}
	// A folder goes whole, with what it holds.
	std::string tree = fRoot + "/tree holder/a tree";
	// The tree gets a holder folder so that trash-restore, asked about the holder, has just this
	// one item to offer.
	mkdir((fRoot + "/tree holder").c_str(), 0755);
	// 0750 differs from the usual folder mode, so finding it again at the end shows that the mode
	// was kept.
	mkdir(tree.c_str(), 0750);
	mkdir((tree + "/inner").c_str(), 0755);
	WriteFile(tree + "/inner/leaf", "deep");
	SetXattr(tree, "kept", "tree");
	ASSERT_EQ(B_OK, Trash(tree));
	EXPECT_EQ("deep", ReadFile(HomeTrash() + "/files/a tree/inner/leaf"));

	// Taken once, before anything is restored; the check for the tree further down still looks at
	// this text.
	std::string listed = RunTool({"trash-list"});
	for (const std::string& path : paths) {
		// The name with a line break would be spread over two lines of output, so it is checked by
		// restoring it, not by looking for it here.
		if (path.find('\n') == std::string::npos) {
			EXPECT_NE(std::string::npos, listed.find(" " + path + "\n")) << path << " in\n" << listed;
		}
	}
	for (size_t i = 0; i < paths.size(); i++) {
		TrashRestore(paths[i].substr(0, paths[i].find_last_of('/')));
		EXPECT_EQ(std::string("data of ") + names[i], ReadFile(paths[i])) << names[i];
		EXPECT_EQ(names[i], GetXattr(paths[i], "kept"));
		// The tool has to find and remove the kit's info file under the name it expects, or the
		// item would stay listed.
		EXPECT_FALSE(Exists(HomeTrash() + "/info/" + names[i] + ".trashinfo"));
	}
	EXPECT_NE(std::string::npos, listed.find(" " + tree + "\n")) << listed;
	TrashRestore(fRoot + "/tree holder");
	EXPECT_EQ("deep", ReadFile(tree + "/inner/leaf"));
	EXPECT_EQ("tree", GetXattr(tree, "kept"));
	struct stat st;
	ASSERT_EQ(0, stat(tree.c_str(), &st));
	EXPECT_EQ(0750u, st.st_mode & 0777);
}

// What a trash tool that follows the freedesktop.org Trash format does to restore: Path=
// unescaped to bytes, the entry renamed back.
std::string Unescaped(const std::string& text)
{
	std::string bytes;
	for (size_t i = 0; i < text.size(); i++) {
		// Both hex digits must lie within the text. A "%" without them is copied as it stands.
		if (text[i] == '%' && i + 2 < text.size() && isxdigit(text[i + 1]) && isxdigit(text[i + 2])) {
			// For "%FF" this takes "FF", gets 255 and appends that single byte. The step of 2
			// passes the digits, and the loop's own step passes the "%".
			bytes += char(std::stoi(text.substr(i + 1, 2), NULL, 16));
			i += 2;
		} else {
			bytes += text[i];
		}
	}
	return bytes;
}

// FF and FE never occur in UTF-8, so this name survives only if it is handled as plain bytes from
// trashing to restoring.
TEST_F(TrashTest, NamesThatAreNoUtf8KeepTheirBytes)
{
	REQUIRE_TOOL("gio");
	REQUIRE_TOOL("dbus-run-session");
	std::string name = "not utf8 \xff\xfe";
	std::string path = Item(name, "raw bytes");
	SetXattr(path, "kept", "yes");
	ASSERT_EQ(B_OK, Trash(path));

	// GLib reads the bytes back (and shows them escaped).
	std::string listed = RunTool({"dbus-run-session", "--", "gio", "trash", "--list"});
	// The last two bytes of the path are the raw FF and FE; they are replaced by the backslash
	// text that gio prints for them.
	std::string shown = path.substr(0, path.size() - 2) + "\\xff\\xfe";
	EXPECT_NE(std::string::npos, listed.find("trash:///not%20utf8%20%FF%FE\t" + shown + "\n"))
		<< listed;

	std::string info = ReadFile(HomeTrash() + "/info/" + name + ".trashinfo");
	std::string original = Unescaped(InfoLine(info, "Path"));
	EXPECT_EQ(path, original);
	// The restore is done by hand: Path= says where to, and renaming the entry from files/ brings
	// data and attributes along.
	ASSERT_EQ(0, rename((HomeTrash() + "/files/" + name).c_str(), original.c_str()));
	EXPECT_EQ("raw bytes", ReadFile(path));
	EXPECT_EQ("yes", GetXattr(path, "kept"));
}

TEST_F(TrashTest, GioListsWhatWasTrashed)
{
	REQUIRE_TOOL("gio");
	REQUIRE_TOOL("dbus-run-session");
	std::string plain = Item("plain.txt"), blanks = Item("with blanks 100%");
	ASSERT_EQ(B_OK, Trash(plain));
	ASSERT_EQ(B_OK, Trash(blanks));
	// trash:// is served by gvfs over the session bus.
	std::string listed = RunTool({"dbus-run-session", "--", "gio", "trash", "--list"});
	// gio prints the item's address in the trash, a tab and the original path. The address is
	// escaped, the path is not, so "with blanks 100%" appears in both forms below.
	EXPECT_NE(std::string::npos, listed.find("trash:///plain.txt\t" + plain + "\n")) << listed;
	EXPECT_NE(std::string::npos, listed.find("trash:///with%20blanks%20100%25\t" + blanks + "\n"))
		<< listed;
}

// A refused call must leave the entry where it was. The cases cover a missing ref, a name that is
// no entry of its own, an entry that does not exist, and the trash with the folders around it.
TEST_F(TrashTest, RefusalsLeaveEverythingInPlace)
{
	entry_ref ref;
	EXPECT_EQ(B_BAD_VALUE, move_to_trash(NULL));
	std::string path = Item("kept");
	ASSERT_EQ(B_OK, get_ref_for_path(path.c_str(), &ref));
	// A ref is put together from its three parts without a look at the disk, so "..", which no
	// path lookup needs to produce, can be tried directly.
	entry_ref parent(ref.device, ref.directory, "..");
	EXPECT_EQ(B_BAD_VALUE, move_to_trash(&parent));
	entry_ref missing(ref.device, ref.directory, "missing");
	EXPECT_EQ(B_ENTRY_NOT_FOUND, move_to_trash(&missing));

	// The entry has to be in the trash before the next call can be refused for that reason.
	ASSERT_EQ(B_OK, Trash(path));
	EXPECT_EQ(B_NOT_ALLOWED, Trash(HomeTrash() + "/files/kept")) << "already in the trash";
	EXPECT_EQ(B_NOT_ALLOWED, Trash(HomeTrash()));
	// Moving this folder into the trash would mean moving it into a folder inside itself.
	EXPECT_EQ(B_NOT_ALLOWED, Trash(std::string(getenv("XDG_DATA_HOME"))))
		<< "a folder that holds the trash";
	EXPECT_TRUE(Exists(HomeTrash() + "/files/kept"));
}

// What the desktop's tools trashed, the kit lists under its original place
// and puts back, and the tools no longer list it.
TEST_F(TrashTest, WhatTheDesktopTrashedIsListedAndRestored)
{
	REQUIRE_TOOL("trash-put");
	REQUIRE_TOOL("trash-list");
	REQUIRE_TOOL("gio");
	REQUIRE_TOOL("dbus-run-session");
	// The last two rows give the same name to both tools, so the second finds it taken and must
	// choose another. The kit has to go by the info files, not by the names in files/.
	const struct {
		std::vector<std::string> trasher;
		const char* name;
	} cases[] = {
		{{"trash-put"}, "put with blanks.txt"},
		{{"trash-put"}, "put 100% \xc3\xa9t\xc3\xa9"},
		{{"gio", "trash"}, "gio with blanks"},
		{{"gio", "trash"}, "gio #?&.tar.gz"},
		{{"trash-put"}, "same name"},
		{{"gio", "trash"}, "same name"},
	};
	std::vector<std::string> paths;
	for (const auto& c : cases) {
		std::string path = Item(c.name, std::string("data of ") + c.name);
		SetXattr(path, "kept", c.name);
		// An unusual mode, so that a file made anew with default permissions would be noticed
		// after restoring.
		chmod(path.c_str(), 0604);
		std::vector<std::string> argv = c.trasher;
		argv.push_back(path);
		int status;
		// The paths go to the tools as whole arguments without a shell, so blanks, "#" and "&"
		// need no quoting.
		std::string output = RunTool(argv, "", "/", &status);
		ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << argv[0] << ": " << output;
		ASSERT_FALSE(Exists(path)) << argv[0] << " left " << path;
		paths.push_back(path);
	}

	std::map<std::string, entry_ref> listed = KitListing(fRoot);
	EXPECT_EQ(paths.size(), listed.size());
	for (size_t i = 0; i < paths.size(); i++) {
		// Checked before the lookups below, because operator[] would add an empty ref for a path
		// that is not listed and hide the real failure.
		ASSERT_EQ(1u, listed.count(paths[i])) << paths[i] << " not listed";
		entry_ref restored;
		ASSERT_EQ(B_OK, restore_from_trash(&listed[paths[i]], &restored)) << paths[i];
		EXPECT_EQ(paths[i], std::string(BPath(&restored).Path()));
		// paths was filled in the order of cases, so the same index belongs to the same item in
		// both.
		EXPECT_EQ(std::string("data of ") + cases[i].name, ReadFile(paths[i]));
		EXPECT_EQ(cases[i].name, GetXattr(paths[i], "kept"));
		struct stat st;
		ASSERT_EQ(0, lstat(paths[i].c_str(), &st));
		EXPECT_EQ(0604u, st.st_mode & 0777) << paths[i];
	}
	EXPECT_TRUE(KitListing(fRoot).empty());
	// The home trash began empty and everything put there was restored, so a leftover info file
	// could come from nothing but an incomplete restore.
	EXPECT_TRUE(Listing(HomeTrash() + "/info").empty()) << "no info file stays";
	EXPECT_EQ(std::string::npos, RunTool({"trash-list"}).find(fRoot));
	EXPECT_EQ(std::string::npos, GioListing().find(fRoot));
}

// And the other way: what the kit trashed and restored, no tool lists.
TEST_F(TrashTest, WhatTheKitRestoredTheDesktopNoLongerLists)
{
	REQUIRE_TOOL("trash-list");
	REQUIRE_TOOL("gio");
	REQUIRE_TOOL("dbus-run-session");
	// One item stays behind on purpose: finding it in the listings proves that the tools did read
	// the trash, so the absence of the other one means something.
	std::string kept = Item("stays in the trash"), back = Item("comes back 100%");
	ASSERT_EQ(B_OK, Trash(kept));
	entry_ref trashed;
	ASSERT_EQ(B_OK, Trash(back, &trashed));
	ASSERT_EQ(B_OK, restore_from_trash(&trashed));
	EXPECT_EQ("contents", ReadFile(back));
	std::string listed = RunTool({"trash-list"});
	EXPECT_EQ(std::string::npos, listed.find(back)) << listed;
	EXPECT_NE(std::string::npos, listed.find(" " + kept + "\n")) << listed;
	std::string gio = GioListing();
	EXPECT_EQ(std::string::npos, gio.find(back)) << gio;
	EXPECT_NE(std::string::npos, gio.find("\t" + kept + "\n")) << gio;
}

// Restoring is tried against a file, then a folder at the original place, then with parent folders
// missing, then with a file where a parent folder belongs. The trashed data must outlive each
// refusal.
TEST_F(TrashTest, RestoringNeverReplacesAndMakesMissingFoldersAgain)
{
	std::string clash = Item("clash.txt", "the trashed one");
	entry_ref trashed;
	ASSERT_EQ(B_OK, Trash(clash, &trashed));
	WriteFile(clash, "made since");
	EXPECT_EQ(B_FILE_EXISTS, restore_from_trash(&trashed));
	EXPECT_EQ("made since", ReadFile(clash));
	EXPECT_EQ("the trashed one", ReadFile(HomeTrash() + "/files/clash.txt"));
	EXPECT_TRUE(Exists(HomeTrash() + "/info/clash.txt.trashinfo")) << "still listed";
	// A folder of that name refuses as well.
	unlink(clash.c_str());
	mkdir(clash.c_str(), 0755);
	EXPECT_EQ(B_FILE_EXISTS, restore_from_trash(&trashed));
	rmdir(clash.c_str());
	// The same ref is used after two refusals, which works because the item kept its name in
	// files/ all along.
	ASSERT_EQ(B_OK, restore_from_trash(&trashed));
	EXPECT_EQ("the trashed one", ReadFile(clash));

	std::string deep = fRoot + "/gone/below/it.txt";
	ASSERT_EQ(B_OK, create_directory((fRoot + "/gone/below").c_str(), 0755));
	WriteFile(deep, "deep");
	ASSERT_EQ(B_OK, Trash(deep, &trashed));
	// The folders the item came from are gone now, so restoring has to create both gone and
	// gone/below before it can rename.
	ASSERT_EQ(0, system(("rm -rf '" + fRoot + "/gone'").c_str()));
	entry_ref restored;
	ASSERT_EQ(B_OK, restore_from_trash(&trashed, &restored));
	EXPECT_EQ("deep", ReadFile(deep));
	EXPECT_EQ(deep, std::string(BPath(&restored).Path()));
	// What is not a folder on the way stays, and so does the item.
	ASSERT_EQ(B_OK, Trash(deep, &trashed));
	ASSERT_EQ(0, system(("rm -rf '" + fRoot + "/gone/below'").c_str()));
	// A file now sits where the path needs a folder. It must be neither replaced nor removed to
	// make room.
	WriteFile(fRoot + "/gone/below", "a file now");
	EXPECT_EQ(B_NOT_A_DIRECTORY, restore_from_trash(&trashed));
	EXPECT_EQ("deep", ReadFile(HomeTrash() + "/files/it.txt"));
}

// Info files are anyone's writing: one that names no proper place refuses,
// and the item stays where it is.
TEST_F(TrashTest, InfoFilesThatNameNoPlaceAreRefused)
{
	std::string sample = Item("sample");
	entry_ref trashed;
	ASSERT_EQ(B_OK, Trash(sample, &trashed));
	std::string info = HomeTrash() + "/info/sample.trashinfo";
	// The path is judged after unescaping, as %2E%2E is refused just like "..". Also refused are
	// relative paths, empty or "." parts, broken escapes, a NUL byte, and a Path= that is missing
	// or stands in another group.
	const struct {
		const char* text;
		status_t expected;
	} cases[] = {
		{"[Trash Info]\nPath=relative/in/home\n", B_BAD_DATA},
		{"[Trash Info]\nPath=/a/../../etc/sample\n", B_BAD_DATA},
		{"[Trash Info]\nPath=/a/./sample\n", B_BAD_DATA},
		{"[Trash Info]\nPath=/a//sample\n", B_BAD_DATA},
		{"[Trash Info]\nPath=/a/%2E%2E/sample\n", B_BAD_DATA},
		{"[Trash Info]\nPath=/broken%zzescape\n", B_BAD_DATA},
		{"[Trash Info]\nPath=/nul%00byte\n", B_BAD_DATA},
		{"[Trash Info]\nDeletionDate=2020-01-01T00:00:00\n", B_BAD_DATA},
		{"[Other Group]\nPath=/tmp/sample\n", B_BAD_DATA},
		{"", B_BAD_DATA},
	};
	for (const auto& c : cases) {
		// The info file is overwritten in place while the item in files/ is left alone, so one
		// trashed item serves for every row.
		WriteFile(info, c.text);
		BPath original;
		EXPECT_EQ(c.expected, get_trash_item_info(&trashed, &original)) << c.text;
		// Restoring must refuse with the same status as reading the info; a caller who skips the
		// check is protected all the same.
		EXPECT_EQ(c.expected, restore_from_trash(&trashed)) << c.text;
		EXPECT_TRUE(Exists(HomeTrash() + "/files/sample")) << c.text;
	}
	// Unknown lines and a second group are passed over, a CRLF file read.
	WriteFile(info, "[Trash Info]\r\nX-Other=1\r\nPath=" + sample + "\r\nDeletionDate=2021-03-04T05:06:07\r\n"
		"[Trash Info 2]\r\nPath=/elsewhere\r\n");
	// The path must come out without the carriage return, and from the first group: "/elsewhere"
	// belongs to the second.
	BPath original;
	time_t deleted = 0;
	ASSERT_EQ(B_OK, get_trash_item_info(&trashed, &original, &deleted));
	EXPECT_EQ(sample, std::string(original.Path()));
	// The deletion date is local time, so 05:06:07 has to come back as hour 5 and second 7 after
	// the round trip through time_t, whatever the time zone.
	struct tm local;
	ASSERT_NE(nullptr, localtime_r(&deleted, &local));
	EXPECT_EQ(2021, local.tm_year + 1900);
	EXPECT_EQ(5, local.tm_hour);
	EXPECT_EQ(7, local.tm_sec);

	// Without an info file the original place is unknown, which is reported as not found, unlike
	// the bad data of an unreadable one.
	unlink(info.c_str());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, get_trash_item_info(&trashed, &original));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, restore_from_trash(&trashed));
	EXPECT_TRUE(KitListing(fRoot).empty()) << "an entry without its info file is not listed";

	entry_ref outside;
	ASSERT_EQ(B_OK, get_ref_for_path(Item("not trashed").c_str(), &outside));
	EXPECT_EQ(B_BAD_VALUE, restore_from_trash(&outside));
	EXPECT_EQ(B_BAD_VALUE, restore_from_trash(NULL));
	EXPECT_EQ(B_BAD_VALUE, get_trash_items(NULL));
}

// The trash is filled with a kit item, a tree that trash-put trashed, and halves of items: an info
// file alone and an entry alone. Emptying has to clear both folders of it all without following
// the link in the tree.
TEST_F(TrashTest, EmptyingDeletesWhatEveryTrasherLeftAndOnlyThat)
{
	REQUIRE_TOOL("trash-put");
	REQUIRE_TOOL("trash-list");
	ASSERT_EQ(B_OK, Trash(Item("by the kit")));
	std::string tree = fRoot + "/tree";
	// The folder is closed after it was filled: 0500 takes away the write permission that deleting
	// its contents would need for an ordinary user.
	ASSERT_EQ(B_OK, create_directory((tree + "/locked").c_str(), 0755));
	WriteFile(tree + "/locked/inside");
	chmod((tree + "/locked").c_str(), 0500);
	// A link in the trash goes; what it points to stays.
	std::string target = Item("link target", "kept");
	ASSERT_EQ(0, symlink(target.c_str(), (tree + "/link").c_str()));
	int status;
	RunTool({"trash-put", tree}, "", "/", &status);
	ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	// An info file without its entry, an entry without its info file.
	WriteFile(HomeTrash() + "/info/orphan.trashinfo", "[Trash Info]\nPath=/orphan\n");
	WriteFile(HomeTrash() + "/files/no info");
	// A line holds a size, a time and a folder's name. The file lies beside files/ and info/, so
	// emptying those two would not remove it.
	WriteFile(HomeTrash() + "/directorysizes", "4096 1600000000 tree\n");

	// Only the home trash's volume: the machine's other trashes are no
	// test's to empty.
	BVolume home(HomeVolume());
	// The volume argument limits the emptying to one trash.
	ASSERT_EQ(B_OK, empty_trash(&home));
	EXPECT_TRUE(Listing(HomeTrash() + "/files").empty());
	EXPECT_TRUE(Listing(HomeTrash() + "/info").empty());
	EXPECT_FALSE(Exists(HomeTrash() + "/directorysizes")) << "no line for a folder gone";
	// Read through the original path: had the link been followed, this file outside the trash
	// would be gone.
	EXPECT_EQ("kept", ReadFile(target));
	EXPECT_EQ(std::string::npos, RunTool({"trash-list"}).find(fRoot));
	EXPECT_EQ(B_OK, empty_trash(&home)) << "an empty trash empties";
}

// Restoring one folder must remove its line from directorysizes and leave the others byte for
// byte.
TEST_F(TrashTest, FolderSizesKeepTheLinesOfFoldersStillThere)
{
	std::string one = fRoot + "/one", two = fRoot + "/two words";
	mkdir(one.c_str(), 0755);
	mkdir(two.c_str(), 0755);
	entry_ref trashedOne;
	ASSERT_EQ(B_OK, Trash(one, &trashedOne));
	ASSERT_EQ(B_OK, Trash(two));
	std::string sizes = HomeTrash() + "/directorysizes";
	// Written by hand after both folders were trashed, so the content is known exactly. Names are
	// escaped here as in Path=, so "two words" appears as two%20words.
	WriteFile(sizes, "10 1600000000 one\n20 1600000000 two%20words\n");
	ASSERT_EQ(B_OK, restore_from_trash(&trashedOne));
	EXPECT_EQ("20 1600000000 two%20words\n", ReadFile(sizes));
}

// An item moved out of files/ by hand (a Tracker drag) leaves its info
// file and size line until forgotten; one still there, or an entry of no
// trash, is refused and nothing changes.
TEST_F(TrashTest, AnItemMovedOutIsForgottenAndOnlyThen)
{
	// Two items, so that forgetting one can be shown to leave the other listed.
	std::string folder = fRoot + "/moved out", kept = Item("kept");
	mkdir(folder.c_str(), 0755);
	entry_ref movedRef, keptRef;
	ASSERT_EQ(B_OK, Trash(folder, &movedRef));
	ASSERT_EQ(B_OK, Trash(kept, &keptRef));
	std::string sizes = HomeTrash() + "/directorysizes";
	WriteFile(sizes, "10 1600000000 moved%20out\n");
	std::string info = HomeTrash() + "/info/moved out.trashinfo";

	EXPECT_EQ(B_NOT_ALLOWED, forget_trash_item(&movedRef)) << "still in the trash";
	EXPECT_TRUE(Exists(info));
	std::string away = fRoot + "/away";
	// The rename goes past the kit, as a drag would. movedRef still names the old place in files/,
	// and it is this ref that forgetting needs, not one to the new place.
	ASSERT_EQ(0, rename((HomeTrash() + "/files/moved out").c_str(), away.c_str()));
	entry_ref outside;
	ASSERT_EQ(B_OK, get_ref_for_path(away.c_str(), &outside));
	EXPECT_EQ(B_BAD_VALUE, forget_trash_item(&outside)) << "no entry of a trash";
	EXPECT_EQ(B_BAD_VALUE, forget_trash_item(NULL));
	// The info file is still there, so the tool goes on listing an item that has left.
	EXPECT_NE(std::string::npos, RunTool({"trash-list"}).find(folder)) << "the ghost, before";

	EXPECT_EQ(B_OK, forget_trash_item(&movedRef));
	EXPECT_FALSE(Exists(info));
	// With its last line gone the whole file is removed, not left empty.
	EXPECT_FALSE(Exists(sizes)) << "its size line went, and no other was there";
	std::string listing = RunTool({"trash-list"});
	EXPECT_EQ(std::string::npos, listing.find(folder)) << listing;
	EXPECT_NE(std::string::npos, listing.find(kept)) << "the other item is still listed";
	EXPECT_EQ(1u, KitListing(fRoot).size());
}

// A folder uid 65534 owns, outside the scratch home (which only its owner
// may enter).
class NobodysFolder {
public:
	NobodysFolder()
	{
		// mkdtemp() writes the name it chose over the X's, so this must be an array of its own and
		// not a pointer to a literal.
		char path[] = "/tmp/trash-test-XXXXXX";
		fPath = mkdtemp(path) != NULL ? path : "";
		// Giving a folder to another user takes root, which is why the tests using this class skip
		// themselves otherwise.
		chown(fPath.c_str(), 65534, 65534);
		chmod(fPath.c_str(), 0755);
	}
	// Runs as root, so it can also delete what the child made under its own uid, read-only folders
	// included.
	~NobodysFolder() { system(("rm -rf '" + fPath + "'").c_str()); }
	const std::string& Path() const { return fPath; }

private:
	std::string fPath;
};

TEST_F(TrashTest, AnEntryThatMayNotBeMovedStaysWithNoInfoLeft)
{
	if (!RunningAsRoot())
		GTEST_SKIP() << "needs root to make a folder of uid 65534's";
	NobodysFolder home;
	// Two ways for a move to be forbidden: locked is the user's own folder but not writable, and
	// sticky is writable but holds a file that belongs to root.
	std::string locked = home.Path() + "/locked", sticky = home.Path() + "/sticky";
	mkdir(locked.c_str(), 0755);
	WriteFile(locked + "/inside");
	chown(locked.c_str(), 65534, 65534);
	chown((locked + "/inside").c_str(), 65534, 65534);
	// Write permission goes last, once the file is inside. Moving an entry needs it on the folder,
	// not on the file.
	chmod(locked.c_str(), 0555);
	// Anyone may write a sticky folder, but not move another's file.
	mkdir(sticky.c_str(), 0777);
	// Set again with chmod() because the mode given to mkdir() is cut by the umask, and others
	// need write access here.
	chmod(sticky.c_str(), 01777);
	WriteFile(sticky + "/roots");

	// Set before the fork in AsNobody(), so the child inherits a home in which it may create its
	// trash.
	setenv("HOME", home.Path().c_str(), 1);
	std::string data = home.Path() + "/.local/share";
	setenv("XDG_DATA_HOME", data.c_str(), 1);
	status_t lockedStatus = AsNobody([&] { return Trash(locked + "/inside"); });
	status_t stickyStatus = AsNobody([&] { return Trash(sticky + "/roots"); });
	// Put back before the checks, so that neither they nor later tests work with a home that is
	// removed at the end of this test.
	setenv("HOME", testlib::ScratchHome().c_str(), 1);
	setenv("XDG_DATA_HOME", (testlib::ScratchHome() + "/.local/share").c_str(), 1);

	// The system reports the two cases differently, EACCES for the folder without write permission
	// and EPERM for the sticky one, and the kit keeps them apart.
	EXPECT_EQ(B_PERMISSION_DENIED, lockedStatus);
	EXPECT_EQ(B_NOT_ALLOWED, stickyStatus);
	EXPECT_TRUE(Exists(locked + "/inside"));
	EXPECT_TRUE(Exists(sticky + "/roots"));
	// Where no info folder was made at all the listing is empty as well, which is just as good
	// here.
	EXPECT_TRUE(Listing(data + "/Trash/info").empty()) << "no info file stays behind";
	EXPECT_TRUE(Listing(data + "/Trash/files").empty());
}

// An ordinary user's trashed tree with a folder they may not write to:
// emptying opens it up and deletes it all, as the user could by hand.
TEST_F(TrashTest, EmptyingAsTheOwnerDeletesReadOnlyFolders)
{
	if (!RunningAsRoot())
		GTEST_SKIP() << "needs root to become uid 65534";
	NobodysFolder home;
	std::string data = home.Path() + "/.local/share";
	std::string tree = home.Path() + "/tree";
	setenv("HOME", home.Path().c_str(), 1);
	setenv("XDG_DATA_HOME", data.c_str(), 1);
	// Making, trashing and emptying happen in one child, so the tree and the trash both belong to
	// uid 65534. The first step that fails ends it and becomes the result.
	status_t status = AsNobody([&]() -> status_t {
		if (create_directory((tree + "/locked/deeper").c_str(), 0755) != B_OK)
			return B_ERROR;
		WriteFile(tree + "/locked/deeper/file");
		// With 0500 on both folders their entries can still be listed and reached but not deleted.
		// The tree on top stays writable, since moving a folder to another parent needs write
		// permission on the folder itself.
		chmod((tree + "/locked/deeper").c_str(), 0500);
		chmod((tree + "/locked").c_str(), 0500);
		status_t trashed = Trash(tree);
		if (trashed != B_OK)
			return trashed;
		struct stat st;
		// The data folder exists by now because trashing made the trash in it; its device number
		// is what BVolume needs.
		stat(data.c_str(), &st);
		BVolume volume(st.st_dev);
		return empty_trash(&volume);
	});
	setenv("HOME", testlib::ScratchHome().c_str(), 1);
	setenv("XDG_DATA_HOME", (testlib::ScratchHome() + "/.local/share").c_str(), 1);
	EXPECT_EQ(B_OK, status);
	EXPECT_TRUE(Listing(data + "/Trash/files").empty());
	EXPECT_TRUE(Listing(data + "/Trash/info").empty());
}

// A second volume: a tmpfs (user xattrs since Linux 6.6) mounted in the
// scratch home.
class TrashVolumeTest : public TrashTest {
protected:
	void SetUp() override
	{
		// The base part comes first: fRoot, which it sets, is where the volume gets mounted.
		TrashTest::SetUp();
		if (!RunningAsRoot())
			GTEST_SKIP() << "not root: cannot mount a second volume";
		// The release text starts with the version: "6.8.0-x" gives 6 and 8, which passes, and
		// "6.1" is too old. If nothing can be read both numbers stay 0 and the test is skipped.
		struct utsname system;
		int major = 0, minor = 0;
		if (uname(&system) == 0)
			sscanf(system.release, "%d.%d", &major, &minor);
		if (major < 6 || (major == 6 && minor < 6))
			GTEST_SKIP() << "tmpfs keeps user xattrs only since Linux 6.6";
		// The mount point lies below fRoot, so KitListing(fRoot) finds the volume's items as well.
		fTop = fRoot + "/volume";
		mkdir(fTop.c_str(), 0755);
		ASSERT_EQ(0, mount("none", fTop.c_str(), "tmpfs", 0, "size=4m")) << strerror(errno);
		// Set once the mount has worked. TearDown() also runs after a skip or a failed mount and
		// must not unmount then.
		fMounted = true;
	}
	void TearDown() override
	{
		// MNT_DETACH takes the volume out of the tree at once, even if something still has a file
		// open on it.
		if (fMounted)
			umount2(fTop.c_str(), MNT_DETACH);
	}

	// Like Item(), but on the mounted volume and with an attribute that holds the name, so a test
	// can check that it travelled along.
	std::string VolumeItem(const std::string& name)
	{
		std::string folder = fTop + "/" + std::to_string(fItems++);
		mkdir(folder.c_str(), 0755);
		WriteFile(folder + "/" + name, "volume data");
		SetXattr(folder + "/" + name, "kept", name);
		return folder + "/" + name;
	}

	std::string fTop;
	bool fMounted = false;
};

// A rename cannot cross volumes, so an entry is trashed on its own volume, in a folder at its top
// that carries the user's uid.
TEST_F(TrashVolumeTest, AnEntryOfAnotherVolumeGoesToThatVolumesTrash)
{
	std::string path = VolumeItem("on volume.txt");
	entry_ref trashed;
	ASSERT_EQ(B_OK, Trash(path, &trashed));
	std::string trash = fTop + "/.Trash-" + std::to_string(getuid());
	EXPECT_EQ("volume data", ReadFile(trash + "/files/on volume.txt"));
	EXPECT_EQ("on volume.txt", GetXattr(trash + "/files/on volume.txt", "kept"));
	std::string info = ReadFile(trash + "/info/on volume.txt.trashinfo");
	// Drops the top folder and the slash after it: "<top>/0/on volume.txt" becomes "0/on
	// volume.txt". The next line escapes its one blank.
	std::string relative = path.substr(fTop.size() + 1);
	relative.replace(relative.find(' '), 1, "%20");
	EXPECT_EQ(relative, InfoLine(info, "Path")) << "relative to the volume's top folder";
	struct stat st;
	ASSERT_EQ(0, lstat(trash.c_str(), &st));
	EXPECT_EQ(0700u, st.st_mode & 0777);
	EXPECT_FALSE(Exists(HomeTrash() + "/files/on volume.txt"));

	// The ref of the trashed entry names the volume, and asking for that volume's trash must lead
	// to the same files/ folder the entry went to.
	BVolume volume(trashed.device);
	BPath found;
	ASSERT_EQ(B_OK, find_directory(B_TRASH_DIRECTORY, &found, false, &volume));
	EXPECT_EQ(trash + "/files", std::string(found.Path()));
}

// An item of the home trash whose place is on another volume (another
// tool copied it in) cannot be renamed there: refused before any folder
// on the way is made, the item and its info file left as they were.
TEST_F(TrashVolumeTest, RestoringToAnotherVolumeChangesNothing)
{
	std::string item = Item("far");
	entry_ref trashed;
	ASSERT_EQ(B_OK, Trash(item, &trashed));
	std::string info = HomeTrash() + "/info/far.trashinfo";
	std::string place = fTop + "/made/again/far";
	// Replaces the place the kit wrote with one on the mounted volume. The path has no characters
	// that need escaping.
	WriteFile(info, "[Trash Info]\nPath=" + place + "\nDeletionDate=2026-01-01T00:00:00\n");
	EXPECT_EQ(B_CROSS_DEVICE_LINK, restore_from_trash(&trashed));
	// Neither made nor made/again existed, so finding the first would show that folders were
	// created before the refusal.
	EXPECT_FALSE(Exists(fTop + "/made")) << "a folder made on the other volume";
	EXPECT_TRUE(Exists(HomeTrash() + "/files/far"));
	EXPECT_TRUE(Exists(info));
}

// The paths in a volume's info files are relative, so trash-cli must join them to the volume's top
// folder; coming back to the exact original path proves that both sides agree.
TEST_F(TrashVolumeTest, TrashCliRestoresFromTheVolumesTrash)
{
	REQUIRE_TOOL("trash-restore");
	std::vector<std::string> names = {"line\nbreak %", "with blanks"};
	std::vector<std::string> paths;
	for (const std::string& name : names) {
		paths.push_back(VolumeItem(name));
		ASSERT_EQ(B_OK, Trash(paths.back())) << name;
	}
	for (size_t i = 0; i < paths.size(); i++) {
		TrashRestore(paths[i].substr(0, paths[i].find_last_of('/')));
		EXPECT_EQ("volume data", ReadFile(paths[i])) << names[i];
		EXPECT_EQ(names[i], GetXattr(paths[i], "kept"));
	}
}

// A shared .Trash at the top of the volume is passed over while it lacks the sticky bit, in favour
// of .Trash-<uid>. Once the bit is set the next item goes to .Trash/<uid>, so the choice is made
// anew and not remembered from the first item.
TEST_F(TrashVolumeTest, ASharedTrashIsUsedOnlyWhenItIsSafe)
{
	std::string uid = std::to_string(getuid());
	std::string shared = fTop + "/.Trash";
	mkdir(shared.c_str(), 0777);

	// Not sticky: anyone could swap the user's folder in it.
	std::string first = VolumeItem("first");
	ASSERT_EQ(B_OK, Trash(first));
	EXPECT_TRUE(Exists(fTop + "/.Trash-" + uid + "/files/first"));

	chmod(shared.c_str(), 01777);
	std::string second = VolumeItem("second");
	ASSERT_EQ(B_OK, Trash(second));
	EXPECT_TRUE(Exists(shared + "/" + uid + "/files/second"));
	// The path in a shared trash is relative to the volume's top as well, not to the .Trash
	// folder.
	EXPECT_EQ(second.substr(fTop.size() + 1),
		InfoLine(ReadFile(shared + "/" + uid + "/info/second.trashinfo"), "Path"));
}

TEST_F(TrashVolumeTest, AVolumeWithoutAUsableTrashRefusesAndKeepsTheEntry)
{
	std::string uid = std::to_string(getuid());
	// The user's trash folder is a link: someone else's doing.
	ASSERT_EQ(0, symlink("/tmp", (fTop + "/.Trash-" + uid).c_str()));
	std::string path = VolumeItem("stays");
	// With the volume's trash unusable, the home trash on another device would be the one left,
	// and a rename cannot reach it. The entry stays.
	EXPECT_EQ(B_CROSS_DEVICE_LINK, Trash(path));
	EXPECT_TRUE(Exists(path));
	EXPECT_FALSE(Exists(HomeTrash() + "/files/stays")) << "never copied to the home trash";

	// The link goes first, so that the next refusal is due to the read-only volume alone.
	unlink((fTop + "/.Trash-" + uid).c_str());
	// Changes the flags of the mounted volume in place; its contents stay, and with them the entry
	// for the second attempt.
	ASSERT_EQ(0, mount("none", fTop.c_str(), NULL, MS_REMOUNT | MS_RDONLY, NULL)) << strerror(errno);
	EXPECT_EQ(B_READ_ONLY_DEVICE, Trash(path));
	EXPECT_TRUE(Exists(path));
}

// Runs the whole way for one volume: trash-put fills its trash, the kit lists both items, puts one
// back and empties the rest.
TEST_F(TrashVolumeTest, WhatTheDesktopTrashedOnAVolumeIsListedRestoredAndEmptied)
{
	REQUIRE_TOOL("trash-put");
	REQUIRE_TOOL("trash-list");
	std::string back = VolumeItem("comes back"), gone = VolumeItem("goes for good");
	for (const std::string& path : {back, gone}) {
		int status;
		RunTool({"trash-put", path}, "", "/", &status);
		ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	}
	std::string trash = fTop + "/.Trash-" + std::to_string(getuid());
	// If the tool had put the items elsewhere, the checks below would say nothing about the
	// volume's trash, so the test stops here.
	ASSERT_TRUE(Exists(trash + "/files/comes back")) << "trash-put used the volume's trash";

	std::map<std::string, entry_ref> listed = KitListing(fRoot);
	ASSERT_EQ(1u, listed.count(back));
	ASSERT_EQ(1u, listed.count(gone));
	EXPECT_EQ(trash + "/files/comes back", std::string(BPath(&listed[back]).Path()));
	ASSERT_EQ(B_OK, restore_from_trash(&listed[back]));
	EXPECT_EQ("volume data", ReadFile(back));
	EXPECT_EQ("comes back", GetXattr(back, "kept"));

	// The device comes from the listed ref, so the emptying hits the volume that holds the
	// remaining item and not the home trash.
	BVolume volume(listed[gone].device);
	ASSERT_EQ(B_OK, empty_trash(&volume));
	EXPECT_TRUE(Listing(trash + "/files").empty());
	EXPECT_TRUE(Listing(trash + "/info").empty());
	EXPECT_EQ(std::string::npos, RunTool({"trash-list"}).find(gone));
}

} // namespace
