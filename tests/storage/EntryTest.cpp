// BEntry and BDirectory on real folders.
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Path.h>
#include <SymLink.h>

#include <gtest/gtest.h>

#include "OrdinaryUser.h"
#include "ScratchHome.h"
#include "StorageTestSupport.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace storage_test;

namespace {

// Gives a test its own scratch folder, named after the running test. gtest ends the names of
// parameterized tests with "/0", "/1" and so on, so the name handed to MakeScratchDir can contain
// a slash.
class EntryTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fRoot = testlib::MakeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
	}
	// Joins the strings without tidying them, which the tests of "./", "../" and trailing slashes
	// depend on.
	std::string At(const std::string& name) const { return fRoot + "/" + name; }

	std::string fRoot;
};

TEST_F(EntryTest, SetToNeedsTheFolderButNotTheLeaf)
{
	// The folder exists and the leaf does not: a valid entry that names something not there yet,
	// as needed to create it later.
	BEntry abstract(At("missing").c_str());
	EXPECT_EQ(B_OK, abstract.InitCheck());
	EXPECT_FALSE(abstract.Exists());

	BEntry orphan(At("missing/leaf").c_str());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, orphan.InitCheck());

	// A parent that exists but is a file gives another error than a parent that is missing.
	WriteFile(At("file"));
	BEntry underFile(At("file/leaf").c_str());
	EXPECT_EQ(B_NOT_A_DIRECTORY, underFile.InitCheck());

	BEntry empty("");
	EXPECT_EQ(B_ENTRY_NOT_FOUND, empty.InitCheck());
	// The cast picks the constructor that takes a path; a bare NULL would also fit the one that
	// takes an entry_ref pointer.
	BEntry null((const char*)NULL);
	EXPECT_EQ(B_BAD_VALUE, null.InitCheck());
}

TEST_F(EntryTest, RefsNameFolderInodeAndLeaf)
{
	mkdir(At("sub").c_str(), 0755);
	struct stat folder;
	// The inode compared below is that of the containing folder, not of "sub": a ref is the
	// device, the folder's inode and the leaf name.
	ASSERT_EQ(0, stat(fRoot.c_str(), &folder));

	BEntry entry(At("sub").c_str());
	entry_ref ref;
	ASSERT_EQ(B_OK, entry.GetRef(&ref));
	EXPECT_EQ(folder.st_dev, ref.device);
	EXPECT_EQ(folder.st_ino, ref.directory);
	EXPECT_STREQ("sub", ref.name);

	// Other spellings of the same entry give the same ref.
	for (std::string spelling : {At("sub/"), At("./sub"), At("sub/../sub"), fRoot + "//sub"}) {
		// A trailing slash, "./", "../" and a doubled slash must all be resolved before the ref is
		// made, or equal entries would compare as different.
		entry_ref other;
		ASSERT_EQ(B_OK, get_ref_for_path(spelling.c_str(), &other)) << spelling;
		EXPECT_EQ(ref, other) << spelling;
	}
	BEntry fromRef(&ref);
	EXPECT_EQ(entry, fromRef);
	BPath path;
	ASSERT_EQ(B_OK, fromRef.GetPath(&path));
	EXPECT_STREQ(At("sub").c_str(), path.Path());

	// Same device and folder, so the leaf name alone makes the refs differ.
	entry_ref other(ref.device, ref.directory, "other");
	EXPECT_NE(ref, other);
}

TEST_F(EntryTest, DotAndDotDotNameTheFolderItself)
{
	mkdir(At("a").c_str(), 0755);
	mkdir(At("a/b").c_str(), 0755);
	// A ref needs a real leaf name, so "a/b/." has to become "b" in folder a, and "a/b/.." has to
	// become "a" in the scratch folder. GetPath shows the names that were found.
	BEntry dot(At("a/b/.").c_str());
	BEntry dotdot(At("a/b/..").c_str());
	BPath path;
	ASSERT_EQ(B_OK, dot.GetPath(&path));
	EXPECT_STREQ(At("a/b").c_str(), path.Path());
	ASSERT_EQ(B_OK, dotdot.GetPath(&path));
	EXPECT_STREQ(At("a").c_str(), path.Path());
}

TEST_F(EntryTest, RootHasNoParent)
{
	BEntry root("/");
	ASSERT_EQ(B_OK, root.InitCheck());
	EXPECT_TRUE(root.IsDirectory());
	BEntry parent;
	// Both forms of GetParent must refuse at the root, where the kernel's ".." would lead back to
	// the root itself.
	EXPECT_EQ(B_ENTRY_NOT_FOUND, root.GetParent(&parent));
	BDirectory parentDir;
	EXPECT_EQ(B_ENTRY_NOT_FOUND, root.GetParent(&parentDir));
	BPath path;
	ASSERT_EQ(B_OK, root.GetPath(&path));
	EXPECT_STREQ("/", path.Path());
	BEntry dotdot("/..");
	EXPECT_EQ(root, dotdot);

	// "x" is not created: an entry for a missing leaf still knows its folder, so both forms of
	// GetParent work on it. The same parent objects failed above and must be usable again here.
	BEntry child(At("x").c_str());
	ASSERT_EQ(B_OK, child.GetParent(&parent));
	ASSERT_EQ(B_OK, parent.GetPath(&path));
	EXPECT_STREQ(fRoot.c_str(), path.Path());
	ASSERT_EQ(B_OK, child.GetParent(&parentDir));
	node_ref parentNode, rootNode;
	ASSERT_EQ(B_OK, parentDir.GetNodeRef(&parentNode));
	ASSERT_EQ(B_OK, BDirectory(fRoot.c_str()).GetNodeRef(&rootNode));
	// Comparing node_refs checks device and inode, so it proves the same folder whatever path led
	// to it.
	EXPECT_EQ(rootNode, parentNode);
}

TEST_F(EntryTest, NameLengthLimits)
{
	std::string longest(255, 'n');
	std::string tooLong(256, 'n');
	BEntry fits(At(longest).c_str());
	ASSERT_EQ(B_OK, fits.InitCheck());
	// Setting the entry did not create anything; opening the file through it with B_CREATE_FILE
	// does.
	BFile file(&fits, B_READ_WRITE | B_CREATE_FILE);
	EXPECT_EQ(B_OK, file.InitCheck());
	EXPECT_TRUE(fits.Exists());
	char name[B_FILE_NAME_LENGTH];
	ASSERT_EQ(B_OK, fits.GetName(name));
	EXPECT_EQ(longest, name);

	BEntry over(At(tooLong).c_str());
	EXPECT_EQ(B_NAME_TOO_LONG, over.InitCheck());
	// The refused rename must leave the entry set to its old name, which the Exists check after it
	// relies on.
	EXPECT_EQ(B_NAME_TOO_LONG, fits.Rename(tooLong.c_str()));
	EXPECT_TRUE(fits.Exists());
	// This path of 1,101 bytes breaks the path limit, and its single name breaks the name limit
	// too.
	std::string hugePath = "/" + std::string(1100, 'p');
	EXPECT_EQ(B_NAME_TOO_LONG, BEntry(hugePath.c_str()).InitCheck());
}

// One rule in every class: a name takes at most B_FILE_NAME_LENGTH bytes
// and a path B_PATH_NAME_LENGTH, each with its terminating null, whether
// or not the file system would take more.
TEST_F(EntryTest, OneLengthRuleForEveryClass)
{
	// Two files on disk, at paths of 1,023 and 1,024 bytes.
	std::string folder = fRoot;
	// Adds folders of up to 200 bytes until the path is 773 or 774 bytes long, which leaves room
	// for a last name within the name limit. From a root of 40 bytes the lengths go 241, 442, 643,
	// 774.
	while (folder.size() < B_PATH_NAME_LENGTH - 1 - 250) {
		folder += "/" + std::string(std::min<size_t>(200, B_PATH_NAME_LENGTH - 1 - 250 - folder.size()), 'f');
		ASSERT_EQ(0, mkdir(folder.c_str(), 0755)) << folder.size();
	}
	// Fills the path up to 1,023 bytes: after a folder of 774 bytes and a slash, the name takes
	// 1024 - 2 - 774 = 248. With "b" added it is 249, still a legal name, so the path length alone
	// is at fault.
	std::string fits = folder + "/" + std::string(B_PATH_NAME_LENGTH - 2 - folder.size(), 'a');
	std::string over = fits + "b";
	ASSERT_EQ(size_t(B_PATH_NAME_LENGTH - 1), fits.size());
	WriteFile(fits);
	WriteFile(over);
	// The kernel takes the 1,024-byte path and the file is there, so a refusal below comes from
	// the classes and not from the file system.
	ASSERT_TRUE(Exists(over));
	std::string name = std::string(B_FILE_NAME_LENGTH - 1, 'n');
	std::string longName = name + "n";
	const struct {
		const char* label;
		std::string path;
		status_t status;
	} cases[] = {
		{"a path of 1,023 bytes", fits, B_OK},
		{"a path of 1,024 bytes", over, B_NAME_TOO_LONG},
		{"a name of 255 bytes", At(name), B_OK},
		{"a name of 256 bytes", At(longName), B_NAME_TOO_LONG},
		{"a folder of 256 bytes", At(longName) + "/x", B_NAME_TOO_LONG},
	};
	// BNode and BFile need an existing file to return B_OK, so the 255-byte name has to be on disk
	// before the loop.
	WriteFile(At(name));
	for (const auto& c : cases) {
		EXPECT_EQ(c.status, BEntry(c.path.c_str()).InitCheck()) << "BEntry, " << c.label;
		EXPECT_EQ(c.status, BPath(c.path.c_str()).InitCheck()) << "BPath, " << c.label;
		EXPECT_EQ(c.status, BNode(c.path.c_str()).InitCheck()) << "BNode, " << c.label;
		EXPECT_EQ(c.status, BFile(c.path.c_str(), B_READ_ONLY).InitCheck()) << "BFile, " << c.label;
		// These paths lead to files, so a path of legal length gets past the length check and then
		// fails for its kind. One that is too long must still report its length.
		EXPECT_EQ(c.status == B_OK ? B_NOT_A_DIRECTORY : c.status,
			BDirectory(c.path.c_str()).InitCheck()) << "BDirectory, " << c.label;
	}

	BPath path(fRoot.c_str());
	EXPECT_EQ(B_NAME_TOO_LONG, path.Append(longName.c_str()));
	EXPECT_STREQ(fRoot.c_str(), path.Path()) << "a refused Append leaves the path";
	// The limit holds for each part of an appended path: "x" is fine here and the name behind it
	// is not.
	EXPECT_EQ(B_NAME_TOO_LONG, path.Append(("x/" + longName).c_str()));
	// The path object still works after the two refusals.
	EXPECT_EQ(B_OK, path.Append(name.c_str()));
	EXPECT_EQ(B_NAME_TOO_LONG, BPath(fRoot.c_str(), longName.c_str()).InitCheck());
	BDirectory root(fRoot.c_str());
	EXPECT_EQ(B_NAME_TOO_LONG, BFile(&root, longName.c_str(), B_READ_WRITE | B_CREATE_FILE).InitCheck());
	EXPECT_EQ(B_NAME_TOO_LONG, root.CreateDirectory(longName.c_str(), NULL));
	EXPECT_FALSE(Exists(At(longName)));
}

TEST_F(EntryTest, NamesAreBytesNotText)
{
	// The "-" also ends the escape \xe9; a hex digit in its place would be read as part of it.
	const std::string name = "caf\xe9-\xff\xfe";  // Latin-1, not UTF-8
	WriteFile(At(name));
	BDirectory dir(fRoot.c_str());
	BEntry entry;
	// The folder holds one file, so the first entry read must be that file, with "." and ".." left
	// out.
	ASSERT_EQ(B_OK, dir.GetNextEntry(&entry));
	char leaf[B_FILE_NAME_LENGTH];
	ASSERT_EQ(B_OK, entry.GetName(leaf));
	EXPECT_EQ(name, leaf);
	entry_ref ref;
	ASSERT_EQ(B_OK, entry.GetRef(&ref));
	BFile file(&ref, B_READ_ONLY);
	ASSERT_EQ(B_OK, file.InitCheck());
	char data[8] = {};
	// The name must survive the way from the listing through the ref to the open unchanged, or the
	// file would not be found. The 4 bytes are the "data" that WriteFile puts in when given no
	// text.
	EXPECT_EQ(4, file.Read(data, sizeof(data)));
	EXPECT_STREQ("data", data);
	ASSERT_EQ(B_OK, entry.Rename("plain"));
	EXPECT_TRUE(Exists(At("plain")));
	EXPECT_FALSE(Exists(At(name)));
}

// One row of the table for both Rename and MoveTo. targetIsFolder matters only when targetExists
// is set.
struct MoveCase {
	const char* label;
	bool targetExists;
	bool targetIsFolder;
	bool clobber;
	status_t expected;
};

// Adds the table row to EntryTest, so each row runs with a scratch folder of its own.
class EntryMoveTest : public EntryTest, public ::testing::WithParamInterface<MoveCase> {
};

// Rename and MoveTo never replace without clobber; with it, a file gives
// way, a non-empty folder does not.
TEST_P(EntryMoveTest, RenameAndMoveTo)
{
	const MoveCase& c = GetParam();
	// Both operations run in the same scratch folder, so they use different source and target
	// names and the first cannot disturb the second.
	for (bool move : {false, true}) {
		std::string folder = At(move ? "into" : "here");
		mkdir(folder.c_str(), 0755);
		std::string source = At(move ? "moved" : "renamed");
		WriteFile(source, "source");
		std::string target = folder == At("here") ? At("target") : folder + "/target";
		// Rename keeps the entry in its folder, so its target lies beside the source; the MoveTo
		// target lies inside "into".
		if (!move)
			target = At("target-r");
		// The target folder gets a file inside it, which makes it the non-empty folder that
		// clobber must not replace.
		if (c.targetExists && c.targetIsFolder) {
			mkdir(target.c_str(), 0755);
			WriteFile(target + "/inside");
		} else if (c.targetExists)
			WriteFile(target, "target");

		BEntry entry(source.c_str());
		status_t status;
		if (move) {
			BDirectory dir(folder.c_str());
			status = entry.MoveTo(&dir, "target", c.clobber);
		} else
			status = entry.Rename("target-r", c.clobber);
		EXPECT_EQ(c.expected, status) << c.label << (move ? " MoveTo" : " Rename");
		// The path is read after the operation: it must be the new one on success and the old one
		// on failure.
		BPath path;
		ASSERT_EQ(B_OK, entry.GetPath(&path));
		if (c.expected == B_OK) {
			EXPECT_EQ("source", ReadFile(target));
			EXPECT_FALSE(Exists(source));
			EXPECT_STREQ(target.c_str(), path.Path()) << "the entry follows the move";
		} else {
			EXPECT_EQ("source", ReadFile(source));
			EXPECT_STREQ(source.c_str(), path.Path());
			// A refused operation must not have emptied or removed the file in its way.
			if (c.targetExists && !c.targetIsFolder) {
				EXPECT_EQ("target", ReadFile(target));
			}
		}
	}
}

// Without clobber the kind of the target makes no difference, B_FILE_EXISTS either way. With
// clobber a file is replaced, while the full folder gives B_IS_A_DIRECTORY.
INSTANTIATE_TEST_SUITE_P(Cases, EntryMoveTest, ::testing::Values(
	MoveCase{"free name", false, false, false, B_OK},
	MoveCase{"file there", true, false, false, B_FILE_EXISTS},
	MoveCase{"file there, clobber", true, false, true, B_OK},
	MoveCase{"folder there", true, true, false, B_FILE_EXISTS},
	MoveCase{"full folder there, clobber", true, true, true, B_IS_A_DIRECTORY}));

TEST_F(EntryTest, MoveKeepsTheNameAndFollowsAcrossFolders)
{
	mkdir(At("a").c_str(), 0755);
	mkdir(At("b").c_str(), 0755);
	WriteFile(At("a/item"));
	BEntry entry(At("a/item").c_str());
	BDirectory b(At("b").c_str());
	// Without a name the entry keeps its leaf, "item", and its ref must now carry the inode of
	// folder b.
	ASSERT_EQ(B_OK, entry.MoveTo(&b));
	EXPECT_TRUE(Exists(At("b/item")));
	entry_ref ref;
	ASSERT_EQ(B_OK, entry.GetRef(&ref));
	node_ref folder;
	ASSERT_EQ(B_OK, b.GetNodeRef(&folder));
	EXPECT_EQ(folder.node, ref.directory);

	// The entry keeps its folder open: renaming the folder does not lose it.
	ASSERT_EQ(0, rename(At("b").c_str(), At("c").c_str()));
	BPath path;
	ASSERT_EQ(B_OK, entry.GetPath(&path));
	EXPECT_STREQ(At("c/item").c_str(), path.Path());
	EXPECT_TRUE(entry.Exists());
}

TEST_F(EntryTest, RemoveNeedsAnEmptyFolder)
{
	mkdir(At("full").c_str(), 0755);
	WriteFile(At("full/item"));
	mkdir(At("empty").c_str(), 0755);
	WriteFile(At("file"));

	BEntry full(At("full").c_str());
	// Remove does not descend into a folder; the file inside must still be there afterwards.
	EXPECT_EQ(B_DIRECTORY_NOT_EMPTY, full.Remove());
	EXPECT_TRUE(Exists(At("full/item")));

	for (const char* name : {"empty", "file"}) {
		BEntry entry(At(name).c_str());
		EXPECT_EQ(B_OK, entry.Remove()) << name;
		EXPECT_FALSE(Exists(At(name))) << name;
		// Removing the file does not unset the object: it goes on naming the leaf that is now
		// missing, so a second Remove reports B_ENTRY_NOT_FOUND and not a lack of initialization.
		EXPECT_EQ(B_OK, entry.InitCheck()) << "stays set to the abstract entry";
		EXPECT_EQ(B_ENTRY_NOT_FOUND, entry.Remove()) << name;
	}
}

TEST_F(EntryTest, TraverseFollowsLinkChains)
{
	mkdir(At("real").c_str(), 0755);
	// The first link has a relative target, read from the folder the link lies in, and the second
	// an absolute one, so the chain needs both kinds. "loop" points to itself.
	ASSERT_EQ(0, symlink("real", At("link1").c_str()));
	ASSERT_EQ(0, symlink(At("link1").c_str(), At("link2").c_str()));
	ASSERT_EQ(0, symlink("loop", At("loop").c_str()));

	BEntry link(At("link2").c_str());
	EXPECT_TRUE(link.IsSymLink());
	// The second argument asks for links to be followed: link2 leads to link1 and on to "real".
	// Without it, as above, the entry is the link itself.
	BEntry target(At("link2").c_str(), true);
	EXPECT_TRUE(target.IsDirectory());
	EXPECT_EQ(BEntry(At("real").c_str()), target);

	entry_ref ref;
	ASSERT_EQ(B_OK, link.GetRef(&ref));
	// Following works from a ref as well, although the ref names the link.
	BEntry fromRef(&ref, true);
	EXPECT_EQ(target, fromRef);

	// A link that leads back to itself must end with an error and not keep the constructor
	// turning.
	BEntry loop(At("loop").c_str(), true);
	EXPECT_EQ(B_LINK_LIMIT, loop.InitCheck());
}

TEST_F(EntryTest, UnreadableFolder)
{
	// Permissions do not bind root: the checks run as an ordinary user.
	const std::string locked = testlib::MakeOrdinaryUserDir("unreadable") + "/locked";
	// An ASSERT that fails in here returns from the lambda only, which is why the lambda returns
	// nothing; the test function itself goes on.
	testlib::AsOrdinaryUser([&] {
		ASSERT_EQ(0, mkdir(locked.c_str(), 0755));
		WriteFile(locked + "/item");
		// Mode 0 takes away both reading and searching, so the folder can be neither listed nor
		// used on the way to "item".
		ASSERT_EQ(0, chmod(locked.c_str(), 0));
		BDirectory dir(locked.c_str());
		EXPECT_EQ(B_PERMISSION_DENIED, dir.InitCheck());
		BEntry inside((locked + "/item").c_str());
		EXPECT_EQ(B_PERMISSION_DENIED, inside.InitCheck());
		BEntry folder(locked.c_str());
		// Asking about the locked folder itself needs access to its parent alone, so this still
		// works.
		EXPECT_TRUE(folder.IsDirectory());
		// Gives the owner access again; with mode 0 the folder could not be listed or emptied
		// later.
		chmod(locked.c_str(), 0755);
	});
}

// BDirectory ---------------------------------------------------------------

TEST_F(EntryTest, GetNextEntryListsEachEntryOnceThenEnds)
{
	// The hidden file counts like any other, while "." and ".." must not appear.
	std::set<std::string> made = {"a", "b", "c", ".hidden"};
	for (const std::string& name : made)
		WriteFile(At(name));
	mkdir(At("folder").c_str(), 0755);
	made.insert("folder");

	BDirectory dir(fRoot.c_str());
	ASSERT_EQ(B_OK, dir.InitCheck());
	// Counting comes before the first read, so it must not move the position from which
	// GetNextEntry starts.
	EXPECT_EQ(int32(made.size()), dir.CountEntries());
	for (int pass = 0; pass < 2; pass++) {
		// A multiset keeps duplicates, so an entry listed twice fails the comparison; a set would
		// hide it.
		std::multiset<std::string> seen;
		std::vector<entry_ref> refs;
		BEntry entry;
		status_t status;
		while ((status = dir.GetNextEntry(&entry)) == B_OK) {
			char name[B_FILE_NAME_LENGTH];
			entry.GetName(name);
			seen.insert(name);
		}
		EXPECT_EQ(B_ENTRY_NOT_FOUND, status);
		// Reaching the end unsets the entry, so the last one found is not left in it.
		EXPECT_EQ(B_NO_INIT, entry.InitCheck());
		EXPECT_EQ(std::multiset<std::string>(made.begin(), made.end()), seen);
		EXPECT_EQ(B_ENTRY_NOT_FOUND, dir.GetNextEntry(&entry)) << "stays at the end";
		ASSERT_EQ(B_OK, dir.Rewind());
	}
	std::set<std::string> refNames;
	entry_ref ref;
	// Starts from the beginning because of the Rewind that closed the second pass; GetNextRef
	// reads on from the same position as GetNextEntry.
	while (dir.GetNextRef(&ref) == B_OK) {
		refNames.insert(ref.name);
		BEntry check(&ref);
		EXPECT_TRUE(check.Exists()) << ref.name;
	}
	EXPECT_EQ(made, refNames);
}

// A folder whose records take many reads of the kernel's folder listing,
// the first of them small: every entry comes once, on every pass.
TEST_F(EntryTest, GetNextEntryListsAFolderOfManyReadsOnce)
{
	std::set<std::string> made;
	for (int i = 0; i < 700; i++) {
		// The number in front keeps the names apart, and the padding of 20 to 249 letters varies
		// the record sizes. The longest name is 3 + 1 + 249 = 253 bytes, within the limit of 255.
		std::string name = std::to_string(i) + " " + std::string(size_t(20 + i % 230), 'n');
		WriteFile(At(name));
		made.insert(name);
	}
	BDirectory dir(fRoot.c_str());
	ASSERT_EQ(B_OK, dir.InitCheck());
	for (int pass = 0; pass < 2; pass++) {
		SCOPED_TRACE("pass " + std::to_string(pass));
		std::multiset<std::string> seen;
		BEntry entry;
		while (dir.GetNextEntry(&entry) == B_OK) {
			char name[B_FILE_NAME_LENGTH];
			entry.GetName(name);
			seen.insert(name);
		}
		EXPECT_EQ(std::multiset<std::string>(made.begin(), made.end()), seen);
		ASSERT_EQ(B_OK, dir.Rewind());
	}
	// The count runs over the same many reads and must also take each entry once.
	EXPECT_EQ(int32(made.size()), dir.CountEntries());
}

TEST_F(EntryTest, EmptyFolderCountsNothing)
{
	BDirectory dir(fRoot.c_str());
	EXPECT_EQ(0, dir.CountEntries());
	BEntry entry;
	EXPECT_EQ(B_ENTRY_NOT_FOUND, dir.GetNextEntry(&entry));
}

TEST_F(EntryTest, ContainsHonoursTheNodeKind)
{
	WriteFile(At("file"));
	mkdir(At("folder").c_str(), 0755);
	WriteFile(At("folder/deep"));
	symlink("file", At("link").c_str());
	BDirectory dir(fRoot.c_str());

	// The flavor is a mask of accepted kinds. A link counts as a link and is not followed, so
	// "link" is refused as B_FILE_NODE although it points to a file.
	const struct {
		const char* path;
		int32 flavor;
		bool expected;
	} cases[] = {
		{"file", B_ANY_NODE, true},
		{"file", B_FILE_NODE, true},
		{"file", B_DIRECTORY_NODE, false},
		{"folder", B_DIRECTORY_NODE, true},
		{"folder", B_FILE_NODE | B_SYMLINK_NODE, false},
		{"link", B_SYMLINK_NODE, true},
		{"link", B_FILE_NODE, false},
		{"folder/deep", B_FILE_NODE, true},
		{"missing", B_ANY_NODE, false},
	};
	// Each case is asked in three ways that must agree: a path relative to the folder, an absolute
	// path and a BEntry. The entry for "missing" is validly set, yet the folder does not contain
	// it.
	for (const auto& c : cases) {
		EXPECT_EQ(c.expected, dir.Contains(c.path, c.flavor)) << c.path << " " << c.flavor;
		std::string absolute = At(c.path);
		EXPECT_EQ(c.expected, dir.Contains(absolute.c_str(), c.flavor)) << absolute;
		BEntry entry(absolute.c_str());
		EXPECT_EQ(c.expected, dir.Contains(&entry, c.flavor)) << absolute;
	}
	BDirectory folder(At("folder").c_str());
	// "file" lies beside this folder, so an absolute path outside it must be refused even though
	// it exists.
	EXPECT_FALSE(folder.Contains(At("file").c_str()));
	BEntry self(At("folder").c_str());
	EXPECT_FALSE(folder.Contains(&self)) << "a folder does not contain itself";
}

TEST_F(EntryTest, CreateRefusesWhatExists)
{
	BDirectory dir(fRoot.c_str());
	BDirectory made;
	ASSERT_EQ(B_OK, dir.CreateDirectory("new", &made));
	EXPECT_EQ(B_OK, made.InitCheck());
	// The second argument, which receives the new folder, may be null.
	EXPECT_EQ(B_FILE_EXISTS, dir.CreateDirectory("new", NULL));
	WriteFile(At("file"));
	// Any existing node blocks the new folder, here a file given by its absolute path.
	EXPECT_EQ(B_FILE_EXISTS, dir.CreateDirectory(At("file").c_str(), NULL));

	BFile file;
	ASSERT_EQ(B_OK, made.CreateFile("f", &file));
	EXPECT_EQ(3, file.Write("abc", 3));
	EXPECT_EQ(B_FILE_EXISTS, made.CreateFile("f", NULL, true));
	// The same call without failIfExists succeeds and cuts the file back to nothing, so the "abc"
	// written above is gone.
	EXPECT_EQ(B_OK, made.CreateFile("f", NULL));
	EXPECT_EQ("", ReadFile(At("new/f"))) << "CreateFile erases without failIfExists";

	BSymLink link;
	ASSERT_EQ(B_OK, made.CreateSymLink("l", "f", &link));
	char target[B_PATH_NAME_LENGTH];
	// ReadLink returns the target's length, 1 for "f", and ends the text with a null, on which the
	// comparison after it depends.
	EXPECT_EQ(1, link.ReadLink(target, sizeof(target)));
	EXPECT_STREQ("f", target);
	EXPECT_FALSE(link.IsAbsolute());
	BPath linked;
	// A relative target is joined to the folder passed in, and a positive result means that a path
	// was made.
	ASSERT_LT(0, link.MakeLinkedPath(&made, &linked));
	EXPECT_STREQ(At("new/f").c_str(), linked.Path());
	EXPECT_EQ(B_FILE_EXISTS, made.CreateSymLink("l", "g", NULL));

	BEntry found;
	EXPECT_EQ(B_OK, dir.FindEntry("new/f", &found));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, dir.FindEntry("new/none", &found));

	EXPECT_EQ(B_OK, create_directory(At("x/y/z").c_str(), 0755));
	EXPECT_TRUE(BEntry(At("x/y/z").c_str()).IsDirectory());
	// create_directory makes missing parents and accepts a folder that is already there, unlike
	// CreateDirectory above. A file in that place is still an error.
	EXPECT_EQ(B_OK, create_directory(At("x/y").c_str(), 0755));
	EXPECT_EQ(B_NOT_A_DIRECTORY, create_directory(At("file").c_str(), 0755));
}

TEST_F(EntryTest, RootDirectoryAndNodeRefs)
{
	EXPECT_TRUE(BDirectory("/").IsRootDirectory());
	BDirectory dir(fRoot.c_str());
	EXPECT_FALSE(dir.IsRootDirectory());
	node_ref nref;
	ASSERT_EQ(B_OK, dir.GetNodeRef(&nref));
	// A node_ref holds a device and an inode but no name, so the folder's path has to be found
	// again from these two numbers. The path compared below shows that it was.
	BDirectory again(&nref);
	ASSERT_EQ(B_OK, again.InitCheck());
	BEntry entry;
	ASSERT_EQ(B_OK, again.GetEntry(&entry));
	BPath path(&entry);
	EXPECT_STREQ(fRoot.c_str(), path.Path());
	WriteFile(At("f"));
	BDirectory notDir(At("f").c_str());
	EXPECT_EQ(B_NOT_A_DIRECTORY, notDir.InitCheck());
}

} // namespace
