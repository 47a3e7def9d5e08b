// A ref is (device, folder inode, name): found again in this team after
// its folder moved, and in another team that never saw the folder.
#include <Entry.h>
#include <Path.h>

#include <gtest/gtest.h>

#include "ScratchHome.h"
#include "StorageTestSupport.h"

#include <stdio.h>
#include <sys/wait.h>

#include <string>

using namespace storage_test;

namespace {

std::string ResolveInChild(const entry_ref& ref)
{
	std::string command = std::string(REF_HELPER) + " " + std::to_string(ref.device) + " "
		+ std::to_string(ref.directory) + " '" + ref.name + "'";
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == NULL)
		return "popen failed";
	char line[4096] = {};
	if (fgets(line, sizeof(line), pipe) == NULL)
		line[0] = '\0';
	pclose(pipe);
	std::string result = line;
	if (!result.empty() && result.back() == '\n')
		result.pop_back();
	return result;
}

TEST(RefTest, AnotherTeamFindsTheFolder)
{
	std::string folder = testlib::MakeScratchDir("deep") + "/a/b";
	ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
	WriteFile(folder + "/file");
	entry_ref ref;
	ASSERT_EQ(B_OK, get_ref_for_path((folder + "/file").c_str(), &ref));
	EXPECT_EQ(folder + "/file", ResolveInChild(ref));

	entry_ref abstract(ref.device, ref.directory, "not yet there");
	EXPECT_EQ(folder + "/not yet there", ResolveInChild(abstract));
}

TEST(RefTest, FollowsAMovedFolderAndForgetsAGoneOne)
{
	std::string base = testlib::MakeScratchDir("moved");
	mkdir((base + "/old").c_str(), 0755);
	entry_ref ref;
	ASSERT_EQ(B_OK, get_ref_for_path((base + "/old/item").c_str(), &ref));
	ASSERT_EQ(0, rename((base + "/old").c_str(), (base + "/new").c_str()));
	BEntry entry(&ref);
	BPath path;
	ASSERT_EQ(B_OK, entry.GetPath(&path));
	EXPECT_EQ(base + "/new/item", path.Path());

	entry.Unset();
	ASSERT_EQ(0, rmdir((base + "/new").c_str()));
	// The folder's inode may be handed to a new folder at once (tests run in
	// parallel), and then the ref rightly names that one; what must never
	// come back is the path of the folder that is gone.
	BEntry gone(&ref);
	if (gone.InitCheck() == B_OK) {
		BPath reused;
		ASSERT_EQ(B_OK, gone.GetPath(&reused));
		EXPECT_NE(base + "/new/item", reused.Path());
	} else
		EXPECT_EQ(B_ENTRY_NOT_FOUND, gone.InitCheck());
	std::string inChild = ResolveInChild(ref);
	EXPECT_NE(base + "/new/item", inChild);
	EXPECT_NE(base + "/old/item", inChild);

	entry_ref nameless(ref.device, ref.directory, NULL);
	EXPECT_EQ(B_BAD_VALUE, BEntry(&nameless).InitCheck());
	entry_ref slashed(ref.device, ref.directory, "a/b");
	EXPECT_EQ(B_BAD_VALUE, BEntry(&slashed).InitCheck());
}

TEST(RefTest, RefsCompareAllThreeParts)
{
	entry_ref a(1, 2, "x");
	EXPECT_EQ(a, entry_ref(1, 2, "x"));
	EXPECT_NE(a, entry_ref(9, 2, "x"));
	EXPECT_NE(a, entry_ref(1, 9, "x"));
	EXPECT_NE(a, entry_ref(1, 2, "y"));
	EXPECT_NE(a, entry_ref(1, 2, NULL));
	entry_ref copy;
	copy = a;
	EXPECT_EQ(a, copy);
	EXPECT_NE(a.name, copy.name) << "the name is copied, not shared";
	EXPECT_TRUE(entry_ref(1, 2, "a") < a);
}

} // namespace
