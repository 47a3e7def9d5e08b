// The copyattr command, run as the product runs it, checked with diff and
// getfattr (from the attr package).
#include <Node.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include "Command.h"
#include "MissingTool.h"
#include "OrdinaryUser.h"
#include "ScratchHome.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>

namespace {

struct Result {
	int status;
	std::string output;  // stdout and stderr
};

// The redirection is appended to the whole text, so in a pipeline or a list joined with && it
// applies to the last command only. In AttributeDump that is sort, and getfattr's messages stay
// out of the dump.
Result Shell(const std::string& command)
{
	testlib::CommandResult run = testlib::RunCommand(command + " 2>&1");
	return { run.status, run.output };
}

// Single quotes keep the shell from splitting names with spaces, which these tests use on purpose.
// The path must not contain a single quote itself.
std::string Quote(const std::string& path)
{
	return "'" + path + "'";
}

// The arguments go into the command line as they are, so callers quote each path first.
std::string Copyattr(const std::string& arguments)
{
	return Quote(testlib::BuiltProgram("copyattr")) + " " + arguments;
}

// The user attributes of a tree, paths relative to its top.
std::string AttributeDump(const std::string& top)
{
	// Changing into the folder first makes the paths relative, so dumps of two trees can be
	// compared as text. -P keeps getfattr from following links, hex makes binary values printable,
	// and sort removes differences in the order the folders are read.
	return Shell("cd " + Quote(top) + " && getfattr -R -P -d -m '^user\\.' -e hex . | sort").output;
}

void Write(const std::string& path, const std::string& data)
{
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	ASSERT_LE(0, fd);
	// A single write must take everything; a short one counts as a failure.
	ASSERT_EQ(ssize_t(data.size()), write(fd, data.data(), data.size()));
	close(fd);
}

void Attribute(const std::string& path, const char* name, type_code type, const std::string& value)
{
	BNode node(path.c_str());
	ASSERT_EQ(ssize_t(value.size()), node.WriteAttr(name, type, 0, value.data(), value.size()))
		<< path;
}

class CopyattrTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!testlib::HaveTool("getfattr"))
			TESTLIB_MISSING_TOOL("getfattr (package attr) is not installed");
		fRoot = testlib::MakeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
	}

	// A template folder as the product keeps them: attributes on the
	// folder, its files and subfolders, a link, odd names and modes.
	std::string MakeTree()
	{
		std::string top = fRoot + "/template";
		mkdir(top.c_str(), 0755);
		mkdir((top + "/sub dir").c_str(), 0750);
		Write(top + "/a file", "alpha");
		// Far larger than the other files, so a copy that stopped after one small buffer would
		// show.
		Write(top + "/sub dir/b", std::string(200000, 'b'));
		Write(top + "/empty", "");
		chmod((top + "/empty").c_str(), 0600);
		Write(top + "/run", "#!/bin/sh\n");
		chmod((top + "/run").c_str(), 0755);
		// One link stays inside the tree and is relative, the other is absolute and leads out of
		// it. Both must arrive as links with the same text.
		symlink("a file", (top + "/link").c_str());
		symlink("/etc/passwd", (top + "/outside").c_str());
		// The length is given because the value contains zero bytes; made from the bare literal,
		// the string would end after the first four.
		Attribute(top, "_trk/pinfo_le", B_RAW_TYPE, std::string("\x01\x02\x03\x04\0\0\0\0", 8));
		Attribute(top, "_trk/columns_le", B_MESSAGE_TYPE, "columns");
		Attribute(top + "/a file", "BEOS:TYPE", B_MIME_STRING_TYPE, "text/plain");
		Attribute(top + "/a file", "_trk/pinfo_le", B_RAW_TYPE, "pos");
		Attribute(top + "/sub dir", "BEOS:L:STD_ICON", B_LARGE_ICON_TYPE, std::string(1024, '\x3f'));
		Attribute(top + "/sub dir/b", "note", B_STRING_TYPE, "inner");
		// A time far in the past, so a copy that merely got the current time cannot match by
		// chance.
		struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
		// Done last, since creating entries in the folder or writing to the file would set the
		// time anew.
		utimensat(AT_FDCWD, (top + "/sub dir").c_str(), old, 0);
		utimensat(AT_FDCWD, (top + "/a file").c_str(), old, 0);
		return top;
	}

	std::string fRoot;
};

TEST_F(CopyattrTest, DataAndAttributesRecursively)
{
	std::string source = MakeTree();
	std::string target = fRoot + "/copy of it";
	Result result = Shell(Copyattr("-d -r " + Quote(source) + " " + Quote(target)));
	ASSERT_EQ(0, result.status) << result.output;
	// Without -v a successful copy prints nothing.
	EXPECT_EQ("", result.output);

	// --no-dereference makes diff compare the links themselves and not what they point to.
	Result diff = Shell("diff -r --no-dereference " + Quote(source) + " " + Quote(target));
	EXPECT_EQ(0, diff.status) << diff.output;
	std::string dump = AttributeDump(source);
	// Two empty dumps would be equal as well, so make sure first that the source's attributes were
	// really listed.
	EXPECT_NE(std::string::npos, dump.find("user._trk/pinfo_le")) << dump;
	EXPECT_EQ(dump, AttributeDump(target));

	// readlink adds no terminating zero; the zeroed buffer supplies it.
	char link[256] = {};
	ASSERT_LT(0, readlink((target + "/outside").c_str(), link, sizeof(link)));
	EXPECT_STREQ("/etc/passwd", link) << "links are copied, not followed";
	// The empty name is the copied folder itself. A folder's time can only match if it is set
	// after its contents have been written.
	for (const char* name : {"", "/sub dir", "/a file", "/empty", "/run", "/sub dir/b"}) {
		struct stat from, to;
		ASSERT_EQ(0, lstat((source + name).c_str(), &from));
		ASSERT_EQ(0, lstat((target + name).c_str(), &to));
		EXPECT_EQ(from.st_mode, to.st_mode) << name;
		EXPECT_EQ(from.st_mtim.tv_sec, to.st_mtim.tv_sec) << name;
		EXPECT_EQ(from.st_mtim.tv_nsec, to.st_mtim.tv_nsec) << name;
	}
	attr_info info;
	BNode copied((target + "/a file").c_str());
	ASSERT_EQ(B_OK, copied.GetAttrInfo("BEOS:TYPE", &info));
	EXPECT_EQ(uint32(B_MIME_STRING_TYPE), info.type) << "type codes travel along";
}

TEST_F(CopyattrTest, OneAttributeOnly)
{
	std::string source = MakeTree();
	std::string target = fRoot + "/other";
	mkdir(target.c_str(), 0755);
	Attribute(target, "keep", B_STRING_TYPE, "mine");
	// An older, shorter value under the name to be copied: it must be replaced, while "keep" stays
	// as it is.
	Attribute(target, "_trk/pinfo_le", B_RAW_TYPE, "old");

	Result result = Shell(Copyattr("-n _trk/pinfo_le " + Quote(source) + " " + Quote(target)));
	ASSERT_EQ(0, result.status) << result.output;
	BNode node(target.c_str());
	char buffer[16] = {};
	// The source's value has 8 bytes, so getting 8 back shows that the three of "old" were
	// replaced.
	EXPECT_EQ(8, node.ReadAttr("_trk/pinfo_le", 0, 0, buffer, sizeof(buffer)));
	EXPECT_EQ(0, memcmp("\x01\x02\x03\x04", buffer, 4));
	attr_info info;
	EXPECT_EQ(B_ENTRY_NOT_FOUND, node.GetAttrInfo("_trk/columns_le", &info)) << "only the one named";
	EXPECT_EQ(B_OK, node.GetAttrInfo("keep", &info)) << "others are left alone";
	// rmdir succeeds only on an empty folder, which proves that no file came along. It also
	// removes the target, so the second half has to make it again.
	EXPECT_EQ(0, rmdir(target.c_str())) << "no data copied";

	mkdir(target.c_str(), 0755);
	result = Shell(Copyattr(Quote(source) + " " + Quote(target)));
	ASSERT_EQ(0, result.status) << result.output;
	// A new node is needed: the earlier one was opened on the folder that has since been removed.
	BNode all(target.c_str());
	EXPECT_EQ(B_OK, all.GetAttrInfo("_trk/columns_le", &info)) << "without -n, all of them";
}

TEST_F(CopyattrTest, DataOfFilesAndSeveralSources)
{
	std::string source = MakeTree();
	std::string into = fRoot + "/into";
	mkdir(into.c_str(), 0755);
	// With several sources the last path is an existing folder, and each file lands in it under
	// its own name.
	Result result = Shell(Copyattr("-d " + Quote(source + "/a file") + " " + Quote(source + "/run")
		+ " " + Quote(into)));
	ASSERT_EQ(0, result.status) << result.output;
	EXPECT_EQ(0, Shell("cmp " + Quote(source + "/a file") + " " + Quote(into + "/a file")).status);
	EXPECT_EQ(0, Shell("cmp " + Quote(source + "/run") + " " + Quote(into + "/run")).status);
	BNode node((into + "/a file").c_str());
	attr_info info;
	EXPECT_EQ(B_OK, node.GetAttrInfo("BEOS:TYPE", &info));

	// Nothing exists at this path, so it becomes the name of the copy itself.
	std::string single = fRoot + "/single";
	result = Shell(Copyattr("-d -v " + Quote(source + "/a file") + " " + Quote(single)));
	ASSERT_EQ(0, result.status) << result.output;
	EXPECT_NE(std::string::npos, result.output.find(single)) << "-v names the copy";
	EXPECT_EQ(0, Shell("cmp " + Quote(source + "/a file") + " " + Quote(single)).status);

	// The kernel's files tell no size: what they hold is copied all the same.
	std::string version = fRoot + "/version";
	result = Shell(Copyattr("-d /proc/version " + Quote(version)));
	ASSERT_EQ(0, result.status) << result.output;
	// Keeps the comparison below from passing on two empty outputs.
	EXPECT_NE("", Shell("cat " + Quote(version)).output);
	EXPECT_EQ(Shell("cat /proc/version").output, Shell("cat " + Quote(version)).output);
}

TEST_F(CopyattrTest, FailuresExitNonZeroWithAMessage)
{
	std::string source = MakeTree();
	const struct {
		const char* label;
		std::string arguments;
		const char* message;
	} cases[] = {
		{"no arguments", "", "usage"},
		{"one path", Quote(source), "usage"},
		{"unknown option", "-x " + Quote(source) + " " + Quote(fRoot + "/x"), "usage"},
		{"missing source", "-d -r " + Quote(fRoot + "/none") + " " + Quote(fRoot + "/x"), "none"},
		{"folder without -r", "-d " + Quote(source) + " " + Quote(fRoot + "/x"), "template"},
		{"into itself", "-d -r " + Quote(source) + " " + Quote(source + "/sub dir/inner"), "itself"},
		{"missing attribute", "-n nothing " + Quote(source) + " " + Quote(fRoot), "nothing"},
		{"attributes onto nothing", Quote(source) + " " + Quote(fRoot + "/x"), "x"},
		{"several into a file", "-d " + Quote(source + "/a file") + " " + Quote(source + "/run")
			+ " " + Quote(source + "/empty"), "empty"},
	};
	for (const auto& c : cases) {
		Result result = Shell(Copyattr(c.arguments));
		EXPECT_NE(0, result.status) << c.label;
		// Each message is just a fragment to look for: "usage" for a wrong call, otherwise mostly
		// a part of the path or attribute that caused the trouble.
		EXPECT_NE(std::string::npos, result.output.find(c.message)) << c.label << ": " << result.output;
	}
	// The cases that name a target which does not exist yet share the path x, so one look after
	// the loop covers them all.
	EXPECT_NE(0, access((fRoot + "/x").c_str(), F_OK)) << "nothing made by a failed copy";
	EXPECT_NE(0, access((source + "/sub dir/inner").c_str(), F_OK));
	// Help that was asked for is a success, whereas the usage text for a wrong call comes with a
	// failing status.
	Result help = Shell(Copyattr("-h"));
	EXPECT_EQ(0, help.status);
	EXPECT_NE(std::string::npos, help.output.find("-d"));
}

// Copying a file onto itself, under any of its names, must leave it
// whole: the target is compared with the source before it is written.
TEST_F(CopyattrTest, RefusesToCopyAFileOntoItself)
{
	const std::string data = "precious data";
	std::string dir = fRoot + "/d";
	mkdir(dir.c_str(), 0755);
	mkdir((dir + "/sub").c_str(), 0755);
	mkdir((fRoot + "/e").c_str(), 0755);
	Write(fRoot + "/f", data);
	Write(dir + "/sub/inner", data);
	Write(fRoot + "/e/f", data);
	// A second name for the same inode: the paths differ, so comparing them as text would not
	// notice that source and target are one file.
	ASSERT_EQ(0, link((fRoot + "/f").c_str(), (fRoot + "/hard").c_str()));
	ASSERT_EQ(0, symlink("f", (fRoot + "/soft").c_str()));
	const struct {
		const char* label;
		std::string command;
		std::string file;  // what must keep its data
	} cases[] = {
		{"the same path", Copyattr("-d " + Quote(fRoot + "/f") + " " + Quote(fRoot + "/f")),
			fRoot + "/f"},
		{"a hard link", Copyattr("-d " + Quote(fRoot + "/f") + " " + Quote(fRoot + "/hard")),
			fRoot + "/f"},
		{"a link to the source", Copyattr("-d " + Quote(fRoot + "/f") + " " + Quote(fRoot + "/soft")),
			fRoot + "/f"},
		{"a folder into its parent", Copyattr("-d -r " + Quote(dir + "/sub") + " " + Quote(dir)),
			dir + "/sub/inner"},
		{"into its own folder", "cd " + Quote(fRoot + "/e") + " && " + Copyattr("-d f ."),
			fRoot + "/e/f"},
	};
	for (const auto& c : cases) {
		// In "a folder into its parent" the target d exists, so the copy would go to d/sub, which
		// is the source. In "into its own folder" the target is ".", and f would land on e/f,
		// again the source.
		Result result = Shell(c.command);
		EXPECT_EQ(1, result.status) << c.label << ": " << result.output;
		EXPECT_NE(std::string::npos, result.output.find("are the same file"))
			<< c.label << ": " << result.output;
		// Read back from the disk, because opening the target for writing with truncation would
		// already have emptied the source.
		EXPECT_EQ(data, Shell("cat " + Quote(c.file)).output) << c.label;
	}
	struct stat st;
	// lstat looks at the link itself; the refused copy must not have replaced it with a file.
	ASSERT_EQ(0, lstat((fRoot + "/soft").c_str(), &st));
	EXPECT_TRUE(S_ISLNK(st.st_mode));

	// A link onto itself is refused too, and stays a link.
	Result result = Shell(Copyattr("-d " + Quote(fRoot + "/soft") + " " + Quote(fRoot + "/soft")));
	EXPECT_EQ(1, result.status) << result.output;
	ASSERT_EQ(0, lstat((fRoot + "/soft").c_str(), &st));
	EXPECT_TRUE(S_ISLNK(st.st_mode));
}


TEST_F(CopyattrTest, HardLinksStayLinkedWithinTheCopy)
{
	std::string source = fRoot + "/linked";
	mkdir(source.c_str(), 0755);
	mkdir((source + "/sub").c_str(), 0755);
	Write(source + "/x", "shared");
	Attribute(source + "/x", "note", B_STRING_TYPE, "on the node");
	// The inode now has names in two different folders, so the copy has to remember it across the
	// whole tree and not just within one folder.
	ASSERT_EQ(0, link((source + "/x").c_str(), (source + "/sub/y").c_str()));
	ASSERT_EQ(0, link((source + "/x").c_str(), (source + "/z").c_str()));
	Write(source + "/alone", "alone");
	// The source file "alone" has two links, but the second name lies outside the tree. Its copy
	// must therefore end up with a link count of 1.
	ASSERT_EQ(0, link((source + "/alone").c_str(), (fRoot + "/outside").c_str()));

	std::string target = fRoot + "/copy";
	Result result = Shell(Copyattr("-d -r " + Quote(source) + " " + Quote(target)));
	ASSERT_EQ(0, result.status) << result.output;
	struct stat x, y, z, alone, original;
	ASSERT_EQ(0, stat((target + "/x").c_str(), &x));
	ASSERT_EQ(0, stat((target + "/sub/y").c_str(), &y));
	ASSERT_EQ(0, stat((target + "/z").c_str(), &z));
	ASSERT_EQ(0, stat((target + "/alone").c_str(), &alone));
	ASSERT_EQ(0, stat((source + "/x").c_str(), &original));
	EXPECT_EQ(3u, x.st_nlink) << "the three names share one copy";
	EXPECT_EQ(x.st_ino, y.st_ino);
	EXPECT_EQ(x.st_ino, z.st_ino);
	EXPECT_NE(original.st_ino, x.st_ino) << "a copy, not a link to the source";
	EXPECT_EQ(1u, alone.st_nlink) << "a link from outside the copied tree is not followed";
	EXPECT_EQ("shared", Shell("cat " + Quote(target + "/sub/y")).output);
	EXPECT_EQ(AttributeDump(source), AttributeDump(target));
	struct stat from, to;
	// Adding the name y to the copied folder changes that folder's time, so the time has to be set
	// after the linking.
	ASSERT_EQ(0, stat((source + "/sub").c_str(), &from));
	ASSERT_EQ(0, stat((target + "/sub").c_str(), &to));
	EXPECT_EQ(from.st_mtim.tv_sec, to.st_mtim.tv_sec) << "linking keeps the folder's time";
	EXPECT_EQ(from.st_mtim.tv_nsec, to.st_mtim.tv_nsec);

	// Onto a copy where one name already is the source itself: refused,
	// and no other name of the copy becomes one.
	std::string again = fRoot + "/again";
	mkdir(again.c_str(), 0755);
	// The target folder exists, so the source is copied into it as again/linked. The clash has to
	// be prepared at that place.
	mkdir((again + "/linked").c_str(), 0755);
	ASSERT_EQ(0, link((source + "/x").c_str(), (again + "/linked/x").c_str()));
	result = Shell(Copyattr("-d -r " + Quote(source) + " " + Quote(again)));
	EXPECT_EQ(1, result.status) << result.output;
	EXPECT_NE(std::string::npos, result.output.find("are the same file")) << result.output;
	EXPECT_EQ("shared", Shell("cat " + Quote(source + "/x")).output);
	for (const char* name : {"/z", "/sub/y"}) {
		// The refusal leaves open whether the other names get made. If one exists, it must not
		// share the source's inode, or writing to the copy would change the source.
		struct stat st;
		if (stat((again + "/linked" + name).c_str(), &st) == 0) {
			EXPECT_NE(original.st_ino, st.st_ino) << name << " is a name of the source";
		}
	}
}

TEST_F(CopyattrTest, HolesStayHoles)
{
	// 64 MiB, or 67108864 bytes. The data blocks then start at 33554432, at 0 and at 67104768, so
	// there is a hole on both sides, only after, or only before the data.
	const off_t size = 64 << 20;
	const struct {
		const char* name;
		off_t dataAt;  // one block of data there, holes around it
	} files[] = {{"middle", size / 2}, {"start", 0}, {"end", size - 4096}};
	std::string source = fRoot + "/sparse";
	mkdir(source.c_str(), 0755);
	for (const auto& file : files) {
		std::string path = source + "/" + file.name;
		int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		ASSERT_LE(0, fd);
		// Extends the empty file to its full size without writing anything, which leaves it one
		// single hole where the file system supports that.
		ASSERT_EQ(0, ftruncate(fd, size));
		std::string block(4096, 'd');
		ASSERT_EQ(ssize_t(block.size()), pwrite(fd, block.data(), block.size(), file.dataAt));
		close(fd);
		struct stat st;
		ASSERT_EQ(0, stat(path.c_str(), &st));
		// st_blocks counts units of 512 bytes. If the source already takes up its full size, there
		// are no holes to keep and the test says nothing.
		if (st.st_blocks * 512 >= size)
			GTEST_SKIP() << "this file system keeps no holes";
	}
	std::string target = fRoot + "/copy";
	Result result = Shell(Copyattr("-d -r " + Quote(source) + " " + Quote(target)));
	ASSERT_EQ(0, result.status) << result.output;
	for (const auto& file : files) {
		std::string copy = target + "/" + file.name;
		// Holes read as zeros, so cmp checks the contents whether or not the copy has any.
		EXPECT_EQ(0, Shell("cmp " + Quote(source + "/" + file.name) + " " + Quote(copy)).status)
			<< file.name;
		struct stat st;
		ASSERT_EQ(0, stat(copy.c_str(), &st));
		EXPECT_EQ(size, st.st_size) << file.name;
		// Only 4096 bytes are data. The bound of 1 MiB leaves the file system room for its own way
		// of allocating and is still far below 64 MiB.
		EXPECT_GT(1 << 20, st.st_blocks * 512) << file.name << " came out full";
	}
}

// A file is its owner's alone until it is complete: its mode comes last.
// Seen by an ordinary user, who may not add attributes to a read-only
// file: a copy that took its final mode first could not be finished.
TEST_F(CopyattrTest, AFileTakesItsModeOnceComplete)
{
	std::string root = testlib::MakeOrdinaryUserDir("mode");
	std::string source = root + "/ro";
	std::string target = root + "/copy";
	// Root is not held back by file modes, so the order of the copy's steps would not matter there
	// and the test would prove nothing.
	testlib::AsOrdinaryUser([&] {
		mkdir(source.c_str(), 0755);
		Write(source + "/locked", "read only");
		Attribute(source + "/locked", "BEOS:TYPE", B_MIME_STRING_TYPE, "text/plain");
		// The source is prepared in the same order as the copy needs: data, attribute, and the
		// read-only mode last.
		chmod((source + "/locked").c_str(), 0444);
		Result result = Shell(Copyattr("-d -r " + Quote(source) + " " + Quote(target)));
		ASSERT_EQ(0, result.status) << result.output;
		struct stat st;
		ASSERT_EQ(0, stat((target + "/locked").c_str(), &st));
		// The mask drops the file type and leaves the permission bits, including set-user-ID,
		// set-group-ID and sticky.
		EXPECT_EQ(0444u, st.st_mode & 07777);
		EXPECT_EQ(AttributeDump(source), AttributeDump(target));
		EXPECT_EQ("read only", Shell("cat " + Quote(target + "/locked")).output);
	});
}

} // namespace
