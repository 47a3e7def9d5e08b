// Folder windows follow their folders by node: entries that come, go, move
// between two watched folders or are renamed; a stored place that changes;
// the folder itself renamed, trashed or removed.
#include "ScreenChecks.h"
#include "TrackerFixture.h"
#include "TrackerRequests.h"

#include "LookAttributes.h"

#include <Directory.h>
#include <Node.h>
#include <OS.h>

#include <ScratchHome.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>

using namespace tracker_test;

class LiveTrackerTest : public TrackerTest {
protected:
	// The names the window shows, by the Entry get with no index.
	std::set<std::string> Shown(int32 window)
	{
		return NamesIn(Ask(B_GET_PROPERTY, {"Entry", "Poses"}, window));
	}
	bool WaitForShown(int32 window, const std::set<std::string>& names)
	{
		return Eventually([&] { return Shown(window) == names; });
	}
	std::string Title(int32 window)
	{
		BMessage reply = Ask(B_GET_PROPERTY, {"Title"}, window);
		const char* title = nullptr;
		return reply.FindString("result", &title) == B_OK ? title : "<none>";
	}
};

TEST_F(LiveTrackerTest, EntriesComeGoAndMoveBetweenTwoWatchedFolders)
{
	std::string a = MakeFolder("A"), b = MakeFolder("B");
	std::ofstream(a + "/first") << "1";
	ASSERT_EQ(Open(a), 2);
	ASSERT_EQ(Open(b), 3);
	ASSERT_TRUE(WaitForShown(2, {"first"}));

	std::ofstream(a + "/made") << "2";
	ASSERT_EQ(mkdir((a + "/folder").c_str(), 0755), 0);
	EXPECT_TRUE(WaitForShown(2, {"first", "made", "folder"}));
	ASSERT_EQ(rename((a + "/made").c_str(), (a + "/renamed").c_str()), 0);
	EXPECT_TRUE(WaitForShown(2, {"first", "renamed", "folder"}));
	ASSERT_EQ(rename((a + "/renamed").c_str(), (b + "/moved over").c_str()), 0);
	EXPECT_TRUE(WaitForShown(2, {"first", "folder"}));
	EXPECT_TRUE(WaitForShown(3, {"moved over"}));
	// Out to a folder no window shows, and in from one.
	std::string outside = MakeFolder("Outside");
	ASSERT_EQ(rename((a + "/first").c_str(), (outside + "/first").c_str()), 0);
	std::ofstream(outside + "/coming") << "3";
	ASSERT_EQ(rename((outside + "/coming").c_str(), (b + "/coming").c_str()), 0);
	EXPECT_TRUE(WaitForShown(2, {"folder"}));
	EXPECT_TRUE(WaitForShown(3, {"moved over", "coming"}));
	ASSERT_EQ(rmdir((a + "/folder").c_str()), 0);
	ASSERT_EQ(unlink((b + "/coming").c_str()), 0);
	EXPECT_TRUE(WaitForShown(2, {}));
	EXPECT_TRUE(WaitForShown(3, {"moved over"}));
	EXPECT_EQ(PoseCount(3), 1);
}

TEST_F(LiveTrackerTest, AFolderFillingWhileShownCountsEveryEntry)
{
	std::string folder = MakeFolder("Filling");
	ASSERT_EQ(Open(folder), 2);
	const int kEntries = 10000;
	for (int i = 0; i < kEntries; i++) {
		int fd = open((folder + "/entry " + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
		ASSERT_GE(fd, 0);
		close(fd);
	}
	EXPECT_TRUE(Eventually([&] { return PoseCount(2) == kEntries; },
		std::chrono::milliseconds(30000))) << PoseCount(2);
	EXPECT_EQ(BDirectory(folder.c_str()).CountEntries(), PoseCount(2));
}

TEST_F(LiveTrackerTest, AStoredPlaceThatChangesMovesTheIcon)
{
	std::string folder = MakeFolder("Places");
	BRect frame(100, 100, 500, 400);
	StoreFrame(folder, frame);
	std::string file = folder + "/icon";
	PaletteColour red = Nearest(255, 0, 0);
	MakeIconFile(file, red);
	StorePlace(file, BPoint(40, 40));
	ASSERT_EQ(Open(folder), 2);
	BRect poses = PosesFrame(2, frame);
	std::string seen;
	ASSERT_TRUE(ScreenShows({{IconCentre(poses, BPoint(40, 40)), red.rgb}}, &seen)) << seen;
	StorePlace(file, BPoint(220, 150));
	EXPECT_TRUE(ScreenShows({{IconCentre(poses, BPoint(220, 150)), red.rgb},
		{IconCentre(poses, BPoint(40, 40)), 0xffffff}}, &seen)) << seen;
}

TEST_F(LiveTrackerTest, ARenamedFolderTakesItsNewTitleAndPath)
{
	std::string folder = MakeFolder("Before");
	ASSERT_EQ(Open(folder), 2);
	std::string after = testlib::ScratchHome() + "/After";
	ASSERT_EQ(rename(folder.c_str(), after.c_str()), 0);
	EXPECT_TRUE(Eventually([&] { return Title(2) == "After"; })) << Title(2);
	EXPECT_EQ(WindowShowing(RefFor(after)), 2);
	EXPECT_TRUE(Eventually([&] {
		int32 cookie = 0;
		thread_info info;
		while (get_next_thread_info(TrackerTeam(), &cookie, &info) == B_OK) {
			if (strcmp(info.name, "w>After") == 0)
				return true;
		}
		return false;
	}));
}

TEST_F(LiveTrackerTest, AFolderTrashedOrRemovedClosesItsWindow)
{
	std::string trashed = MakeFolder("Docs");
	std::string removed = MakeFolder("Removed");
	std::string stays = MakeFolder("Stays");
	ASSERT_EQ(Open(trashed), 2);
	ASSERT_EQ(Open(removed), 3);
	ASSERT_EQ(Open(stays), 4);
	BMessage request = MakeTrashRequest(RefFor(trashed));
	ASSERT_EQ(ErrorOf(Send(request)), B_OK);
	ASSERT_EQ(rmdir(removed.c_str()), 0);
	EXPECT_TRUE(Eventually([&] { return WindowShowing(RefFor(stays)) == 2; }));
	EXPECT_EQ(ErrorOf(Ask(B_GET_PROPERTY, {"Path", "Poses"}, 3)), B_BAD_INDEX);
	// A new folder under the trashed one's name is another folder: no
	// window shows it until it is opened.
	std::string again = MakeFolder("Docs");
	EXPECT_EQ(WindowShowing(RefFor(again)), -1);
	EXPECT_EQ(Open(again), 3);
}

TEST_F(LiveTrackerTest, ChangesWhileTheFolderIsReadAreAllShownInTheEnd)
{
	// Entries go and come while the window reads the folder and before its
	// watch begins: the window ends up showing the folder as it is.
	std::string folder = MakeFolder("Busy");
	const int kEntries = 20000;
	for (int i = 0; i < kEntries; i++) {
		int fd = open((folder + "/old " + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
		ASSERT_GE(fd, 0);
		close(fd);
	}
	EXPECT_EQ(RunTracker({folder}).status, 0);
	for (int i = 0; i < kEntries; i += 4)
		ASSERT_EQ(unlink((folder + "/old " + std::to_string(i)).c_str()), 0);
	for (int i = 0; i < 2000; i++) {
		int fd = open((folder + "/new " + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
		ASSERT_GE(fd, 0);
		close(fd);
	}
	int32 expected = BDirectory(folder.c_str()).CountEntries();
	ASSERT_EQ(expected, kEntries - kEntries / 4 + 2000);
	ASSERT_TRUE(Eventually([&] { return WindowShowing(RefFor(folder)) == 2; }));
	EXPECT_TRUE(Eventually([&] { return PoseCount(2) == expected; },
		std::chrono::milliseconds(30000))) << PoseCount(2) << " of " << expected;
	std::set<std::string> shown = Shown(2);
	EXPECT_EQ(int32(shown.size()), expected);
	EXPECT_EQ(shown.count("old 0"), 0u);
	EXPECT_EQ(shown.count("old 1"), 1u);
	EXPECT_EQ(shown.count("new 1999"), 1u);
}

TEST_F(LiveTrackerTest, AWindowNeverShowsAFolderThatTookItsFoldersName)
{
	// Asked at once, before any word of the move can have come: the window
	// names its folder where it is now, and not the new one in its place.
	std::string folder = MakeFolder("Place");
	ASSERT_EQ(Open(folder), 2);
	std::string moved = testlib::ScratchHome() + "/Moved away";
	ASSERT_EQ(rename(folder.c_str(), moved.c_str()), 0);
	std::string again = MakeFolder("Place");
	entry_ref shown;
	ASSERT_EQ(Ask(B_GET_PROPERTY, {"Path", "Poses"}, 2).FindRef("result", &shown), B_OK);
	EXPECT_TRUE(shown == RefFor(moved)) << shown.name;
	EXPECT_FALSE(shown == RefFor(again));
	// Removed, it names nothing.
	ASSERT_EQ(rmdir(moved.c_str()), 0);
	BMessage reply = Ask(B_GET_PROPERTY, {"Path", "Poses"}, 2);
	EXPECT_FALSE(reply.HasRef("result") && [&] {
		entry_ref ref;
		reply.FindRef("result", &ref);
		return ref == RefFor(again);
	}());
}
