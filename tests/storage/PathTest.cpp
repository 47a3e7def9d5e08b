// BPath: when it normalises, and what it then asks of the file system.
#include <Directory.h>
#include <Entry.h>
#include <Path.h>

#include <gtest/gtest.h>

#include "ScratchHome.h"
#include "StorageTestSupport.h"

#include <string>

namespace {

// SetUp builds a real folder dir/sub and a relative link to dir, so link/sub and dir/sub are two
// spellings of one folder. The spelling a BPath returns therefore shows whether it resolved the
// link.
class PathTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fRoot = testlib::MakeScratchDir("path");
		mkdir((fRoot + "/dir").c_str(), 0755);
		mkdir((fRoot + "/dir/sub").c_str(), 0755);
		symlink("dir", (fRoot + "/link").c_str());
	}
	std::string fRoot;
};

TEST_F(PathTest, NormalisesWhenNeededOrAsked)
{
	const std::string r = fRoot;
	// An empty expected path goes with a failing status; for those rows the loop wants Path() to
	// be NULL, not "".
	const struct {
		std::string path;
		const char* leaf;
		bool normalize;
		status_t status;
		std::string expected;
	} cases[] = {
		// Clean absolute paths are taken as they are, existing or not.
		{r + "/missing/leaf", NULL, false, B_OK, r + "/missing/leaf"},
		{r + "/link/sub", NULL, false, B_OK, r + "/link/sub"},
		{"/", NULL, false, B_OK, "/"},
		// Asked: the folder part is resolved, links included.
		{r + "/link/sub", NULL, true, B_OK, r + "/dir/sub"},
		{r + "/link/new", NULL, true, B_OK, r + "/dir/new"},
		{r + "/missing/leaf", NULL, true, B_ENTRY_NOT_FOUND, ""},
		// Needed: ".", "..", "//", a trailing "/".
		{r + "/dir/./sub", NULL, false, B_OK, r + "/dir/sub"},
		{r + "/dir/sub/..", NULL, false, B_OK, r + "/dir"},
		{r + "/dir/../dir/new", NULL, false, B_OK, r + "/dir/new"},
		{r + "//dir", NULL, false, B_OK, r + "/dir"},
		{r + "/dir/", NULL, false, B_OK, r + "/dir"},
		{r + "/missing/../dir", NULL, false, B_ENTRY_NOT_FOUND, ""},
		{r + "/dir/missing/..", NULL, false, B_ENTRY_NOT_FOUND, ""},
		{"/..", NULL, false, B_OK, "/"},
		// A leaf is a relative path below the folder.
		{r + "/dir", "sub", false, B_OK, r + "/dir/sub"},
		{r + "/dir", "sub/../x", false, B_OK, r + "/dir/x"},
		{r + "/dir", "/abs", false, B_BAD_VALUE, ""},
		{r + "/dir", "", false, B_OK, r + "/dir"},
	};
	for (const auto& c : cases) {
		BPath path;
		EXPECT_EQ(c.status, path.SetTo(c.path.c_str(), c.leaf, c.normalize))
			<< c.path << " + " << (c.leaf ? c.leaf : "(null)");
		// The status must also stay in the object, because callers that use a constructor have no
		// return value to look at.
		EXPECT_EQ(c.status, path.InitCheck());
		if (c.status == B_OK)
			EXPECT_STREQ(c.expected.c_str(), path.Path()) << c.path;
		else
			EXPECT_EQ(NULL, path.Path()) << c.path;
	}
}

TEST_F(PathTest, RelativePathsStartAtTheWorkingFolder)
{
	// The working folder belongs to the whole process, so it is saved here and put back before the
	// results are compared.
	char saved[4096];
	ASSERT_NE(nullptr, getcwd(saved, sizeof(saved)));
	ASSERT_EQ(0, chdir((fRoot + "/dir").c_str()));
	// Both objects are made while dir is the working folder and read after it changed back, which
	// shows that the path was made absolute at construction.
	BPath path("sub/leaf");
	BPath dot(".");
	EXPECT_EQ(0, chdir(saved));
	EXPECT_STREQ((fRoot + "/dir/sub/leaf").c_str(), path.Path());
	EXPECT_STREQ((fRoot + "/dir").c_str(), dot.Path());
}

TEST_F(PathTest, AppendLeafAndParent)
{
	BPath path(fRoot.c_str());
	EXPECT_EQ(B_BAD_VALUE, path.Append("/etc"));
	EXPECT_STREQ(fRoot.c_str(), path.Path()) << "a refused Append leaves the path";
	ASSERT_EQ(B_OK, path.Append("dir/sub"));
	EXPECT_STREQ("sub", path.Leaf());
	BPath parent;
	ASSERT_EQ(B_OK, path.GetParent(&parent));
	EXPECT_EQ(BPath((fRoot + "/dir").c_str()), parent);
	EXPECT_TRUE(parent == (fRoot + "/dir").c_str());

	// One step up from "/tmp" is "/", whose leaf is the empty string and which has no parent of
	// its own. The final GetParent() must fail for that reason.
	BPath top("/tmp");
	ASSERT_EQ(B_OK, top.GetParent(&parent));
	EXPECT_STREQ("/", parent.Path());
	EXPECT_STREQ("", parent.Leaf());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, parent.GetParent(&top));

	BPath unset;
	EXPECT_EQ(B_NO_INIT, unset.InitCheck());
	EXPECT_EQ(B_NO_INIT, unset.Append("x"));
	// An unset path has no leaf at all (NULL), unlike the root folder above, whose leaf is "".
	EXPECT_EQ(NULL, unset.Leaf());
	// The slash and 1100 letters make 1101 characters, in a clean absolute path that would
	// otherwise be taken as it is.
	std::string tooLong = "/" + std::string(1100, 'x');
	EXPECT_EQ(B_NAME_TOO_LONG, BPath(tooLong.c_str()).InitCheck());
}

TEST_F(PathTest, FromDirectoryEntryAndRef)
{
	BDirectory dir((fRoot + "/dir").c_str());
	BPath fromDir(&dir, "sub");
	EXPECT_STREQ((fRoot + "/dir/sub").c_str(), fromDir.Path());
	BEntry entry((fRoot + "/dir/sub").c_str());
	// Folder plus leaf, entry and ref must lead to the same path string, since that is what later
	// comparisons rely on.
	EXPECT_EQ(fromDir, BPath(&entry));
	entry_ref ref;
	ASSERT_EQ(B_OK, entry.GetRef(&ref));
	EXPECT_EQ(fromDir, BPath(&ref));
	BPath copy = fromDir;
	EXPECT_EQ(fromDir, copy);
	BEntry none;
	EXPECT_EQ(B_NO_INIT, BPath(&none).InitCheck());
}

} // namespace
