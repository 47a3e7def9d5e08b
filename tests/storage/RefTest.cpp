// A ref is (device, folder inode, name): found again in this team after
// its folder moved, and in another team that never saw the folder.
#include <AppDefs.h>
#include <Entry.h>
#include <Message.h>
#include <Path.h>

#include <gtest/gtest.h>

#include "Command.h"
#include "ScratchHome.h"
#include "StorageTestSupport.h"

#include <stdio.h>
#include <sys/wait.h>

#include <sstream>
#include <string>
#include <vector>

using namespace storage_test;

namespace {

// What a process that never saw the folders prints for the requests (see
// RefHelper.cpp), a line per ref.
std::vector<std::string> RunHelper(const std::string& requests)
{
	std::vector<std::string> lines;
	std::istringstream output(testlib::CommandOutput(std::string(REF_HELPER) + " " + requests));
	for (std::string line; std::getline(output, line);)
		lines.push_back(line);
	return lines;
}

std::string RefRequest(const entry_ref& ref)
{
	return "ref " + std::to_string(ref.device) + " " + std::to_string(ref.directory) + " '"
		+ ref.name + "'";
}

std::string ResolveInChild(const entry_ref& ref)
{
	std::vector<std::string> lines = RunHelper(RefRequest(ref));
	return lines.size() == 1 ? lines[0] : "no answer";
}

// A file holding a flattened message with the refs, for the helper.
std::string MessageFile(const std::string& path, const std::vector<entry_ref>& refs)
{
	BMessage message(B_REFS_RECEIVED);
	for (const entry_ref& ref : refs)
		message.AddRef("refs", &ref);
	std::string flat(message.FlattenedSize(), '\0');
	if (message.Flatten(flat.data(), flat.size()) != B_OK)
		return "";
	WriteFile(path, flat);
	return "message '" + path + "'";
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

// A folder that moved where a walk of its volume cannot reach in time is
// still found near where the ref said it was. Not found, it is not looked
// for again, until a ref brings its path.
TEST(RefTest, AMovedFolderIsLookedForWhereTheRefSaidItWas)
{
	// More folders above the one looked for than any walk visits.
	std::string base = testlib::MakeScratchDir("crowd");
	for (int i = 0; i < 21000; i++)
		ASSERT_EQ(0, mkdir((base + "/" + std::to_string(i)).c_str(), 0755));
	std::string folder = base + "/deep/a/b";
	ASSERT_EQ(0, system(("mkdir -p '" + folder + "/old'").c_str()));
	entry_ref ref;
	ASSERT_EQ(B_OK, get_ref_for_path((folder + "/old/item").c_str(), &ref));
	std::string carried = MessageFile(base + "/carried", {ref});
	ASSERT_EQ(0, rename((folder + "/old").c_str(), (folder + "/new").c_str()));
	entry_ref current;
	ASSERT_EQ(B_OK, get_ref_for_path((folder + "/new/item").c_str(), &current));
	std::string moved = MessageFile(base + "/moved", {current});

	std::vector<std::string> lines = RunHelper(carried);
	ASSERT_EQ(1u, lines.size());
	EXPECT_EQ(folder + "/new/item", lines[0]) << "looked for near its old path first";

	lines = RunHelper(RefRequest(ref) + " " + RefRequest(ref) + " " + moved);
	ASSERT_EQ(3u, lines.size());
	EXPECT_EQ(0u, lines[0].rfind("error", 0)) << "beyond the walk: " << lines[0];
	EXPECT_EQ(0u, lines[1].rfind("error", 0)) << lines[1];
	EXPECT_EQ(folder + "/new/item", lines[2]) << "a ref with the path is believed at once";
}

// The kernel's file systems hold no folders of the user's: refs into them
// are not looked for there.
TEST(RefTest, PseudoFileSystemsAreNotWalked)
{
	for (const char* path : {"/proc/sys/kernel", "/sys/class/net"}) {
		entry_ref ref;
		ASSERT_EQ(B_OK, get_ref_for_path(path, &ref)) << path;
		std::string answer = ResolveInChild(ref);
		EXPECT_EQ(0u, answer.rfind("error", 0)) << path << ": " << answer;
	}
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
