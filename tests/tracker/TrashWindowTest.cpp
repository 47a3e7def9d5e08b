// The Trash window: the freedesktop Trash as the Tracker shows it, with
// what trash-put and gio trash put there, Restore (menu and the icon's
// menu) agreeing with trash-restore, a clash refused, Empty Trash after
// its question.
#include "FileChecks.h"
#include "ScreenChecks.h"
#include "TrackerFixture.h"

#include <FindDirectory.h>
#include <Path.h>

#include <MissingTool.h>
#include <ScratchHome.h>
#include <Xvfb.h>

#include <dirent.h>
#include <errno.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <set>

using namespace tracker_test;

namespace {

void WriteText(const std::string& path, const std::string& text)
{
	std::ofstream(path) << text;
}

std::string Xattr(const std::string& path, const char* name)
{
	char value[256];
	ssize_t size = getxattr(path.c_str(), name, value, sizeof(value));
	return size < 0 ? "<none>" : std::string(value, size);
}

std::set<std::string> Names(const std::string& folder)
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

// A visible window of that title, by xdotool; "" when there is none.
std::string WindowNamed(const char* title)
{
	return testlib::CommandOutput(std::string("xdotool search --onlyvisible --name '^") + title
		+ "$' 2>/dev/null");
}

// A path of /proc/self/mounts, its escapes (\040 for a space) undone.
std::string MountPath(const std::string& escaped)
{
	std::string path;
	for (size_t i = 0; i < escaped.size(); i++) {
		if (escaped[i] == '\\' && i + 3 < escaped.size()) {
			path += char(std::stoi(escaped.substr(i + 1, 3), nullptr, 8));
			i += 3;
		} else {
			path += escaped[i];
		}
	}
	return path;
}

// The Trash window shows the trashes of every mounted volume and Empty
// Trash empties them all: a test keeps to trashes of its own in a mount
// namespace of its program's, where the volumes' trashes already there
// (the machine's, other tests') lie under empty folders and what other
// tests mount later does not come in. "" or what went wrong.
std::string KeepToOwnTrashes()
{
	if (unshare(CLONE_NEWNS) != 0)
		return std::string("no mount namespace of its own: ") + strerror(errno);
	if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
		return std::string("the mounts stay shared: ") + strerror(errno);
	std::vector<std::string> trashes;
	std::ifstream mounts("/proc/self/mounts");
	std::string line;
	std::string uid = std::to_string(geteuid());
	while (std::getline(mounts, line)) {
		std::istringstream fields(line);
		std::string device, point;
		fields >> device >> point;
		point = MountPath(point);
		for (const std::string& trash : {point + "/.Trash", point + "/.Trash-" + uid}) {
			struct stat st;
			if (stat(trash.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
				trashes.push_back(trash);
		}
	}
	for (const std::string& trash : trashes) {
		if (mount("tmpfs", trash.c_str(), "tmpfs", 0, "size=16k,mode=0700") != 0)
			return "cannot cover " + trash + ": " + strerror(errno);
	}
	return "";
}

} // namespace

class TrashWindowTest : public TrackerTest {
protected:
	void SetUp() override
	{
		if (std::string error = KeepToOwnTrashes(); !error.empty()) {
			if (testlib::InCI())
				FAIL() << error;
			GTEST_SKIP() << error << " (needs root)";
		}
		TrackerTest::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		for (const char* tool : {"trash-put", "trash-list", "trash-restore", "gio"}) {
			if (!testlib::HaveTool(tool))
				TESTLIB_MISSING_TOOL(std::string(tool) + " is missing (scripts/deps installs it)");
		}
		fData = getenv("XDG_DATA_HOME");
		fTrash = fData + "/Trash";
		system(("rm -rf '" + fTrash + "'").c_str());
	}

	// A file in a folder of its own, with an attribute and a solid icon
	// at a stored place (kept in the Trash: a rename keeps attributes).
	std::string Item(const std::string& folder, const char* name, BPoint place)
	{
		std::string holder = MakeFolder(folder);
		std::string path = holder + "/" + name;
		MakeIconFile(path, Nearest(0, 0, 255));
		StorePlace(path, place);
		setxattr(path.c_str(), "user.kept", name, strlen(name), 0);
		return path;
	}
	void Trasher(const std::string& command, const std::string& path)
	{
		testlib::CommandResult result = testlib::RunCommand(command + " '" + path + "' 2>&1");
		ASSERT_EQ(result.status, 0) << command << ": " << result.output;
		ASSERT_FALSE(Exists(path)) << command << " left " << path;
	}
	// The Trash window is a folder window: index 2 when it is the first.
	void OpenTrash(int32 index = 2)
	{
		fWindow = Open(fTrash + "/files");
		ASSERT_EQ(fWindow, index) << "the Trash window in the order of opening";
		ASSERT_TRUE(Eventually([] { return WindowNamed("Trash") != ""; }))
			<< "no window titled Trash";
		BMessage request(B_GET_PROPERTY);
		request.AddSpecifier("Frame");
		request.AddSpecifier("Window", fWindow);
		BRect frame;
		ASSERT_EQ(Send(request).FindRect("result", &frame), B_OK);
		fPoses = PosesFrame(fWindow, frame);
	}
	std::set<std::string> Selected()
	{
		return NamesIn(Ask(B_GET_PROPERTY, {"Selection", "Poses"}, fWindow));
	}
	bool SelectionBecomes(const std::set<std::string>& names)
	{
		return Eventually([&] { return Selected() == names; });
	}
	// Selects by typing the start of what the icon is called on screen.
	void TypeToSelect(const char* start, const char* inFiles)
	{
		ASSERT_EQ(testlib::Xdotool(Pointer(BPoint(fPoses.right - 20, fPoses.bottom - 20))
			+ " click 1 sleep 1.2 type " + start), 0);
		ASSERT_TRUE(SelectionBecomes({inFiles})) << "typing \"" << start << "\" selects " << inFiles;
	}
	// Opens the context menu at where and chooses the item downs down.
	void ChooseFromContextMenu(BPoint where, int downs)
	{
		ASSERT_EQ(testlib::Xdotool(Pointer(where) + " click 3"), 0);
		ASSERT_TRUE(Eventually([] { return WindowNamed("PoseContext") != ""; })) << "no menu";
		std::string keys;
		for (int i = 0; i < downs; i++)
			keys += " key Down sleep 0.1";
		ASSERT_EQ(testlib::Xdotool("sleep 0.2" + keys + " key Return"), 0);
	}
	// Waits for the alert of that title and answers it with the keys.
	void Answer(const char* title, const char* keys)
	{
		ASSERT_TRUE(Eventually([&] { return WindowNamed(title) != ""; })) << "no alert " << title;
		// The keyboard follows the pointer when there is no window manager.
		ASSERT_EQ(testlib::Xdotool(std::string("search --onlyvisible --name '^") + title
			+ "$' mousemove --window %1 20 20"), 0);
		ASSERT_EQ(testlib::Xdotool("sleep 0.1 key " + std::string(keys)), 0);
		ASSERT_TRUE(Eventually([&] { return WindowNamed(title) == ""; }))
			<< "the alert " << title << " stayed";
	}

	std::string fData;
	std::string fTrash;
	int32 fWindow = -1;
	BRect fPoses;
};

// Icons carry the names the items had, whoever trashed them, and what is
// trashed while the window is open comes in.
TEST_F(TrashWindowTest, ItemsShowUnderTheirOwnNamesAndArriveLive)
{
	Trasher("trash-put", Item("one", "notes.txt", BPoint(20, 20)));
	// Another trasher's numbering, and a name of its own in files/.
	Trasher("gio trash", Item("two", "notes.txt", BPoint(120, 20)));
	std::set<std::string> inFiles = Names(fTrash + "/files");
	ASSERT_EQ(inFiles.size(), 2u);
	std::string second = *inFiles.rbegin() == "notes.txt" ? *inFiles.begin() : *inFiles.rbegin();
	ASSERT_NE(second, "notes.txt");
	std::string kde = MakeFolder("three") + "/zebra stripes";
	WriteText(kde, "kde");
	ASSERT_EQ(rename(kde.c_str(), (fTrash + "/files/K7").c_str()), 0);
	WriteText(fTrash + "/info/K7.trashinfo", "[Trash Info]\nPath=" + kde + "\nDeletionDate=2026-01-01T00:00:00\n");

	OpenTrash();
	ASSERT_TRUE(WaitForPoseCount(fWindow, 3));
	TypeToSelect("zebra", "K7");
	// Both are "notes.txt" on screen: the first in the order of names.
	TypeToSelect("notes", "notes.txt");

	Trasher("trash-put", Item("four", "apricot", BPoint(20, 120)));
	ASSERT_TRUE(WaitForPoseCount(fWindow, 4)) << "trash-put's item came in";
	Trasher("gio trash", Item("five", "blueberry", BPoint(120, 120)));
	ASSERT_TRUE(WaitForPoseCount(fWindow, 5)) << "gio's item came in";
	TypeToSelect("blue", "blueberry");
	std::string seen;
	EXPECT_TRUE(ScreenShows({{IconCentre(fPoses, BPoint(120, 120)), Nearest(0, 0, 255).rgb}}, &seen))
		<< "the item's own icon at its stored place: " << seen;

	// An info file that comes after its item names it anew.
	std::string late = MakeFolder("six") + "/cherry";
	WriteText(late, "late");
	ASSERT_EQ(rename(late.c_str(), (fTrash + "/files/X1").c_str()), 0);
	ASSERT_TRUE(WaitForPoseCount(fWindow, 6));
	WriteText(fTrash + "/info/X1.trashinfo.tmp", "[Trash Info]\nPath=" + late + "\n");
	ASSERT_EQ(rename((fTrash + "/info/X1.trashinfo.tmp").c_str(),
		(fTrash + "/info/X1.trashinfo").c_str()), 0);
	EXPECT_TRUE(Eventually([&] {
		testlib::Xdotool(Pointer(BPoint(fPoses.right - 20, fPoses.bottom - 20))
			+ " click 1 sleep 1.2 type cher");
		return Selected() == std::set<std::string>{"X1"};
	})) << "the late info file gave the icon its name";
}

// Restored from the window (File menu and the icon's menu) and with
// trash-restore, each item is the same file at the same place with its
// attributes; the desktop's tools see it gone from the Trash.
TEST_F(TrashWindowTest, RestoreAgreesWithTrashRestore)
{
	std::string byMenu = Item("menu", "menu one", BPoint(20, 20));
	std::string byIcon = Item("icon", "icon two", BPoint(120, 20));
	std::string byCli = Item("cli", "cli three", BPoint(220, 20));
	std::vector<std::pair<std::string, struct stat>> before;
	for (const std::string& path : {byMenu, byIcon, byCli}) {
		struct stat st;
		ASSERT_EQ(lstat(path.c_str(), &st), 0);
		before.push_back({path, st});
		Trasher("trash-put", path);
	}
	OpenTrash();
	ASSERT_TRUE(WaitForPoseCount(fWindow, 3));

	TypeToSelect("menu", "menu one");
	ASSERT_EQ(Choose(fWindow, "File", "Restore"), B_OK);
	ASSERT_TRUE(Eventually([&] { return Exists(byMenu); })) << "the menu restored nothing";

	BPoint icon = IconCentre(fPoses, BPoint(120, 20));
	ASSERT_EQ(testlib::Xdotool(Pointer(icon) + " click 1"), 0);
	ASSERT_TRUE(SelectionBecomes({"icon two"}));
	// The icon's menu: Restore is its only item.
	ChooseFromContextMenu(icon, 1);
	ASSERT_TRUE(Eventually([&] { return Exists(byIcon); })) << "the icon's menu restored nothing";

	std::string folder = byCli.substr(0, byCli.find_last_of('/'));
	testlib::CommandResult restored = testlib::RunCommand(
		"cd '" + folder + "' && echo 0 | trash-restore 2>&1");
	ASSERT_EQ(restored.status, 0) << restored.output;
	ASSERT_TRUE(WaitForPoseCount(fWindow, 0));

	for (const auto& [path, st] : before) {
		struct stat now;
		ASSERT_EQ(lstat(path.c_str(), &now), 0) << path;
		EXPECT_EQ(now.st_ino, st.st_ino) << path << ": the same file, renamed back";
		EXPECT_EQ(now.st_mode, st.st_mode) << path;
		EXPECT_EQ(now.st_mtim.tv_sec, st.st_mtim.tv_sec) << path;
		std::string leaf = path.substr(path.find_last_of('/') + 1);
		EXPECT_EQ(Xattr(path, "user.kept"), leaf);
		EXPECT_NE(Xattr(path, "user._trk/pinfo_le"), "<none>") << "the stored place came back";
	}
	EXPECT_TRUE(Names(fTrash + "/info").empty());
	// (Tests beside this one trash on volumes of their own.)
	EXPECT_EQ(testlib::CommandOutput("trash-list 2>/dev/null").find(testlib::ScratchHome()),
		std::string::npos);
}

TEST_F(TrashWindowTest, RestoringOverAnItemThereRefusesWithAnAlert)
{
	std::string path = Item("clash", "clash.txt", BPoint(20, 20));
	Trasher("trash-put", path);
	WriteText(path, "made since");
	OpenTrash();
	ASSERT_TRUE(WaitForPoseCount(fWindow, 1));
	TypeToSelect("clash", "clash.txt");
	ASSERT_EQ(Choose(fWindow, "File", "Restore"), B_OK);
	Answer("Tracker", "Return");
	EXPECT_EQ(FileText(path), "made since");
	EXPECT_TRUE(Exists(fTrash + "/files/clash.txt"));
	EXPECT_TRUE(Exists(fTrash + "/info/clash.txt.trashinfo"));
	EXPECT_EQ(PoseCount(fWindow), 1);
}

TEST_F(TrashWindowTest, EmptyTrashDeletesEverythingAfterItsQuestion)
{
	Trasher("trash-put", Item("a", "first", BPoint(20, 20)));
	std::string tree = MakeFolder("b") + "/a tree";
	mkdir(tree.c_str(), 0755);
	WriteText(tree + "/inside", "deep");
	Trasher("gio trash", tree);
	OpenTrash();
	ASSERT_TRUE(WaitForPoseCount(fWindow, 2));

	ASSERT_EQ(Choose(fWindow, "File", "Empty Trash"), B_OK);
	Answer("Empty Trash", "Escape");
	EXPECT_EQ(Names(fTrash + "/files").size(), 2u) << "Cancel deletes nothing";

	// From the empty space's menu this time (Select All, Clean Up, a
	// line, Empty Trash); Enter is "Empty".
	ChooseFromContextMenu(BPoint(fPoses.right - 40, fPoses.bottom - 40), 3);
	Answer("Empty Trash", "Return");
	ASSERT_TRUE(WaitForPoseCount(fWindow, 0));
	EXPECT_TRUE(Names(fTrash + "/files").empty());
	EXPECT_TRUE(Names(fTrash + "/info").empty());
	// (Tests beside this one trash on volumes of their own.)
	EXPECT_EQ(testlib::CommandOutput("trash-list 2>/dev/null").find(testlib::ScratchHome()),
		std::string::npos);
}

// What cannot be deleted (here a folder another volume is mounted on)
// stays listed, and an alert says so; the rest goes.
TEST_F(TrashWindowTest, WhatEmptyTrashCannotDeleteStaysAndAnAlertSaysSo)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "needs root to mount a volume in the Trash";
	Trasher("trash-put", Item("a", "goes", BPoint(20, 20)));
	std::string busy = MakeFolder("busy");
	Trasher("trash-put", busy);
	std::string point = fTrash + "/files/busy";
	ASSERT_EQ(mount("none", point.c_str(), "tmpfs", 0, "size=1m"), 0) << strerror(errno);
	struct Unmount {
		std::string point;
		~Unmount() { umount2(point.c_str(), MNT_DETACH); }
	} unmount{point};
	OpenTrash();
	ASSERT_TRUE(WaitForPoseCount(fWindow, 2));
	ASSERT_EQ(Choose(fWindow, "File", "Empty Trash"), B_OK);
	Answer("Empty Trash", "Return");
	Answer("Tracker", "Return");
	EXPECT_EQ(Names(fTrash + "/files"), std::set<std::string>{"busy"});
	EXPECT_EQ(Names(fTrash + "/info"), std::set<std::string>{"busy.trashinfo"});
	EXPECT_TRUE(WaitForPoseCount(fWindow, 1));
}

// Icons dropped on the Trash window are trashed with their info files.
TEST_F(TrashWindowTest, WhatIsDroppedOnTheWindowIsTrashedProperly)
{
	std::string folder = MakeFolder("Work");
	BRect frame(60, 60, 360, 300);
	StoreFrame(folder, frame);
	std::string path = folder + "/dropped";
	MakeIconFile(path, Nearest(0, 0, 255));
	StorePlace(path, BPoint(20, 20));
	std::string emptied = MakeFolder("emptied");
	Trasher("trash-put", emptied);
	StoreFrame(fTrash + "/files", BRect(500, 60, 800, 300));
	ASSERT_EQ(Open(folder), 2);
	BRect workPoses = PosesFrame(2, frame);
	OpenTrash(3);
	ASSERT_TRUE(WaitForPoseCount(fWindow, 1));

	Drag(IconCentre(workPoses, BPoint(20, 20)), BPoint(fPoses.left + 150, fPoses.top + 150));
	ASSERT_TRUE(Eventually([&] { return !Exists(path); })) << "the drop moved nothing";
	EXPECT_TRUE(Exists(fTrash + "/files/dropped"));
	EXPECT_NE(FileText(fTrash + "/info/dropped.trashinfo").find("Path=" + path + "\n"),
		std::string::npos) << "an info file, so that it can be restored";
	EXPECT_NE(testlib::CommandOutput("trash-list 2>/dev/null").find(" " + path + "\n"),
		std::string::npos);
	EXPECT_TRUE(WaitForPoseCount(fWindow, 2));
}

// Icons dragged out of the Trash window (into a folder's window, onto a
// folder's icon, into a window on another volume, where they are copied)
// leave it whole: no info file or size line stays to list a ghost.
TEST_F(TrashWindowTest, WhatIsDraggedOutLeavesNoInfoBehind)
{
	if (geteuid() != 0) {
		if (testlib::InCI())
			FAIL() << "CI runs as root and mounts a tmpfs";
		GTEST_SKIP() << "mounting a tmpfs needs root";
	}
	std::string tree = MakeFolder("a") + "/tree";
	ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
	WriteText(tree + "/inside", "deep");
	StorePlace(tree, BPoint(20, 20));
	Trasher("trash-put", tree);
	WriteText(fTrash + "/directorysizes", "4 1600000000 tree\n");
	Trasher("gio trash", Item("b", "onto icon", BPoint(120, 20)));
	Trasher("trash-put", Item("c", "elsewhere", BPoint(220, 20)));

	std::string shelf = MakeFolder("Shelf"), inner = shelf + "/Inner";
	ASSERT_EQ(mkdir(inner.c_str(), 0755), 0);
	StorePlace(inner, BPoint(150, 20));
	std::string volume = testlib::MakeScratchDir("trash-drag-volume");
	ASSERT_EQ(mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=1m"), 0) << strerror(errno);
	struct Unmount {
		std::string point;
		~Unmount() { umount2(point.c_str(), MNT_DETACH); }
	} unmount{volume};
	BRect shelfFrame(30, 100, 400, 400), volumeFrame(30, 440, 400, 740);
	StoreFrame(shelf, shelfFrame);
	StoreFrame(volume, volumeFrame);
	StoreFrame(fTrash + "/files", BRect(560, 100, 930, 400));
	ASSERT_EQ(Open(shelf), 2);
	ASSERT_EQ(Open(volume), 3);
	BRect shelfPoses = PosesFrame(2, shelfFrame), volumePoses = PosesFrame(3, volumeFrame);
	OpenTrash(4);
	ASSERT_TRUE(WaitForPoseCount(fWindow, 3));

	struct Case {
		BPoint place;  // in the Trash window
		const char* inFiles;
		BPoint to;
		std::string arrives;
	} cases[] = {
		{BPoint(20, 20), "tree", BPoint(shelfPoses.left + 60, shelfPoses.top + 150), shelf + "/tree"},
		{BPoint(120, 20), "onto icon", IconCentre(shelfPoses, BPoint(150, 20)),
			inner + "/onto icon"},
		{BPoint(220, 20), "elsewhere", BPoint(volumePoses.left + 60, volumePoses.top + 150),
			volume + "/elsewhere"},
	};
	int32 left = 3;
	for (const Case& dragged : cases) {
		SCOPED_TRACE(dragged.inFiles);
		Drag(IconCentre(fPoses, dragged.place), dragged.to);
		ASSERT_TRUE(Eventually([&] { return Exists(dragged.arrives); })) << "nothing arrived";
		EXPECT_TRUE(Eventually([&] {
			return !Exists(fTrash + "/files/" + dragged.inFiles)
				&& !Exists(fTrash + "/info/" + dragged.inFiles + ".trashinfo");
		})) << "the item or its info file stayed in the Trash";
		EXPECT_TRUE(WaitForPoseCount(fWindow, --left));
	}
	EXPECT_EQ(FileText(shelf + "/tree/inside"), "deep");
	EXPECT_EQ(FileText(volume + "/elsewhere"), FileText(inner + "/onto icon"));
	EXPECT_FALSE(Exists(fTrash + "/directorysizes")) << "the moved folder's size line stayed";
	std::string listing = testlib::CommandOutput("trash-list 2>/dev/null");
	EXPECT_EQ(listing.find(testlib::ScratchHome()), std::string::npos) << listing;
}

// The volumes' trashes show in the one Trash window beside the home
// trash, followed as items come and as volumes come and go; Restore puts
// an item back on its own volume (and refuses one whose place is on
// another), Empty Trash empties every trash.
TEST_F(TrashWindowTest, TheVolumesTrashesShowBesideTheHomeOne)
{
	if (geteuid() != 0) {
		if (testlib::InCI())
			FAIL() << "CI runs as root and mounts a tmpfs";
		GTEST_SKIP() << "mounting a tmpfs needs root";
	}
	struct Volume {
		std::string point;
		Volume(const char* name) : point(testlib::MakeScratchDir(name)) {}
		~Volume() { umount2(point.c_str(), MNT_DETACH); }
		bool Mount() { return mount("tmpfs", point.c_str(), "tmpfs", 0, "size=1m") == 0; }
		// Its trash, made by hand as another desktop would, with one item
		// whose info file gives a path below the volume's top.
		std::string TrashOne(const std::string& inFiles, const std::string& relative)
		{
			std::string trash = point + "/.Trash-" + std::to_string(geteuid());
			mkdir(trash.c_str(), 0700);
			mkdir((trash + "/files").c_str(), 0700);
			mkdir((trash + "/info").c_str(), 0700);
			WriteText(trash + "/files/" + inFiles, "on the volume");
			WriteText(trash + "/info/" + inFiles + ".trashinfo",
				"[Trash Info]\nPath=" + relative + "\nDeletionDate=2026-01-01T00:00:00\n");
			return trash;
		}
	} volume("trash-volume"), later("trash-volume-later");
	ASSERT_TRUE(volume.Mount()) << strerror(errno);
	std::string volumeTrash = volume.TrashOne("V1", "docs/pear");
	Trasher("trash-put", Item("home", "apple", BPoint(20, 20)));
	// Copied into the home trash by another tool: its place is on the volume.
	WriteText(fTrash + "/files/far", "far away");
	WriteText(fTrash + "/info/far.trashinfo",
		"[Trash Info]\nPath=" + volume.point + "/away/far\nDeletionDate=2026-01-01T00:00:00\n");

	OpenTrash();
	ASSERT_TRUE(WaitForPoseCount(fWindow, 3)) << "the home items and the volume's";
	TypeToSelect("far", "far");
	ASSERT_EQ(Choose(fWindow, "File", "Restore"), B_OK);
	Answer("Tracker", "Return");
	EXPECT_FALSE(Exists(volume.point + "/away")) << "a folder made on the other volume";
	EXPECT_TRUE(Exists(fTrash + "/info/far.trashinfo"));
	EXPECT_EQ(PoseCount(fWindow), 3);

	std::string second = volume.point + "/quince";
	WriteText(second, "trashed later");
	Trasher("trash-put", second);
	ASSERT_TRUE(Exists(volumeTrash + "/files/quince")) << "trash-put used the volume's trash";
	ASSERT_TRUE(WaitForPoseCount(fWindow, 4)) << "what came into the volume's trash";

	TypeToSelect("pear", "V1");
	ASSERT_EQ(Choose(fWindow, "File", "Restore"), B_OK);
	ASSERT_TRUE(Eventually([&] { return Exists(volume.point + "/docs/pear"); }))
		<< "restored to its place on the volume";
	EXPECT_EQ(FileText(volume.point + "/docs/pear"), "on the volume");
	EXPECT_FALSE(Exists(volumeTrash + "/info/V1.trashinfo"));
	ASSERT_TRUE(WaitForPoseCount(fWindow, 3));

	ASSERT_EQ(Choose(fWindow, "File", "Empty Trash"), B_OK);
	Answer("Empty Trash", "Return");
	ASSERT_TRUE(WaitForPoseCount(fWindow, 0)) << "every trash emptied";
	EXPECT_TRUE(Names(volumeTrash + "/files").empty());
	EXPECT_TRUE(Names(volumeTrash + "/info").empty());
	EXPECT_TRUE(Names(fTrash + "/files").empty());
	// The volume trash's own folder opened is the one Trash window.
	EXPECT_EQ(RunTracker({volumeTrash + "/files"}).status, 0);
	EXPECT_TRUE(Eventually([&] { return WindowShowing(RefFor(fTrash + "/files")) == fWindow; }));
	EXPECT_EQ(WindowShowing(RefFor(volumeTrash + "/files")), -1) << "a second Trash window";

	// A volume mounted while the window is open, whose trash is made
	// then, brings it along, and takes it away again when unmounted.
	ASSERT_TRUE(later.Mount()) << strerror(errno);
	std::string plum = later.point + "/plum";
	WriteText(plum, "plum");
	Trasher("trash-put", plum);
	EXPECT_TRUE(WaitForPoseCount(fWindow, 1)) << "the trash made on a volume mounted later: "
		<< PoseCount(fWindow) << " icons";
	ASSERT_EQ(umount2(later.point.c_str(), MNT_DETACH), 0) << strerror(errno);
	EXPECT_TRUE(WaitForPoseCount(fWindow, 0)) << "the unmounted volume's trash stayed";
}

// The Window menu's "Trash" opens it, made when missing, after the
// folder windows there are: indices keep their order of opening.
TEST_F(TrashWindowTest, TheWindowMenuOpensTheTrash)
{
	int32 work = Open(MakeFolder("Work"));
	ASSERT_EQ(work, 2);
	fWindow = work;
	ASSERT_EQ(Choose(fWindow, "Window", "Trash"), B_OK);
	ASSERT_TRUE(Eventually([] { return WindowNamed("Trash") != ""; }));
	BPath trash;
	ASSERT_EQ(find_directory(B_TRASH_DIRECTORY, &trash), B_OK);
	EXPECT_EQ(WindowShowing(RefFor(trash.Path())), 3);
	// The trash folder itself (files/ and info/) is the Trash window too.
	CloseWindow(3);
	ASSERT_TRUE(Eventually([] { return WindowNamed("Trash") == ""; }));
	EXPECT_EQ(RunTracker({fTrash}).status, 0);
	EXPECT_TRUE(Eventually([] { return WindowNamed("Trash") != ""; }));
	EXPECT_TRUE(Eventually([&] { return WindowShowing(RefFor(trash.Path())) == 3; }));
	EXPECT_EQ(WindowShowing(RefFor(fTrash)), -1) << "no window of the trash's own folders";
}
