// Icons dragged with the mouse: within their window (every selected icon
// moves and keeps its place), to another folder window or onto a folder's
// icon (the entries move there with their attributes, their icons where
// they were let go), across volumes (copied, the source removed only
// after the copy), and what is refused or fails (an alert, nothing lost).
#include "FileChecks.h"
#include "ScreenChecks.h"
#include "TrackerFixture.h"

#include "LookAttributes.h"
#include "PoseLayout.h"

#include <Messenger.h>
#include <Node.h>

#include <Command.h>
#include <MissingTool.h>
#include <ScratchHome.h>
#include <Wait.h>
#include <Xvfb.h>

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

using namespace tracker_test;

namespace {

constexpr char kColourAttr[] = "test:colour";

void WriteFile(const std::string& path, const std::string& text)
{
	std::ofstream(path) << text;
}

std::string ColourOf(const std::string& path)
{
	BNode node(path.c_str());
	char value[32] = {};
	ssize_t size = node.ReadAttr(kColourAttr, B_STRING_TYPE, 0, value, sizeof(value) - 1);
	return size > 0 ? std::string(value, size_t(size)) : "<none>";
}

void SetColour(const std::string& path, const std::string& colour)
{
	BNode node(path.c_str());
	ASSERT_EQ(node.WriteAttr(kColourAttr, B_STRING_TYPE, 0, colour.data(), colour.size()),
		ssize_t(colour.size()));
}

bool PlaceOf(const std::string& path, BPoint* place)
{
	BNode node(path.c_str());
	return node.InitCheck() == B_OK && tracker::read_pose_location(node, place);
}

} // namespace

class DragDropTest : public TrackerTest {
protected:
	void SetUp() override
	{
		TrackerTest::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		if (!testlib::HaveTool("xdotool"))
			TESTLIB_MISSING_TOOL("no xdotool");
		fWork = MakeFolder("Work");
		StoreFrame(fWork, kLeft);
		MakeIconFile(fWork + "/doc", Nearest(255, 0, 0));
		WriteFile(fWork + "/doc", "the doc's data");
		SetColour(fWork + "/doc", "red");
		StorePlace(fWork + "/doc", kDocPlace);
		ASSERT_EQ(mkdir((fWork + "/box").c_str(), 0755), 0);
		StorePlace(fWork + "/box", kBoxPlace);
		WriteFile(fWork + "/box/inner", "inside");
		SetColour(fWork + "/box/inner", "green");
	}
	void TearDown() override
	{
		TrackerTest::TearDown();
		if (!fMounted.empty())
			umount2(fMounted.c_str(), MNT_DETACH);
	}

	// Opens the folder in a window with that frame; where its icons are.
	BRect OpenAt(const std::string& folder, BRect frame, int32 poses, int32* index = nullptr)
	{
		StoreFrame(folder, frame);
		int32 window = Open(folder);
		EXPECT_GT(window, 1) << folder;
		EXPECT_TRUE(WaitForPoseCount(window, poses)) << folder;
		if (index != nullptr)
			*index = window;
		return PosesFrame(window, frame);
	}
	void WaitForDoc(BRect poses)
	{
		std::string seen;
		ASSERT_TRUE(ScreenShows({{IconCentre(poses, kDocPlace), Nearest(255, 0, 0).rgb}}, &seen))
			<< seen;
	}
	// Selects both of the Work window's icons with the rubber band.
	void SelectBoth(BRect poses)
	{
		BPoint start(poses.left + 5, poses.top + 5);
		ASSERT_EQ(testlib::Xdotool(Pointer(start) + " mousedown 1 " + Pointer(start + BPoint(120, 40))
			+ " sleep 0.1 " + Pointer(start + BPoint(240, 90)) + " sleep 0.1 mouseup 1"), 0);
		std::set<std::string> both = {"box", "doc"};
		std::set<std::string> now;
		ASSERT_TRUE(Eventually([&] {
			return (now = NamesIn(Ask(B_GET_PROPERTY, {"Selection", "Poses"}, fWorkWindow)))
				== both;
		})) << now.size() << " selected";
	}
	// Opens the Work window and one on shelf, selects both of Work's
	// icons and drags them by doc's icon into shelf's window; where doc's
	// icon is to stand there then (each icon keeps its place to the
	// pointer), and shelf's icon view.
	void DragBothOnto(const std::string& shelf, BPoint* docPlace, BRect* shelfPoses = nullptr)
	{
		BRect left = OpenAt(fWork, kLeft, 2, &fWorkWindow);
		BRect right = OpenAt(shelf, kRight, 0);
		WaitForDoc(left);
		SelectBoth(left);
		BPoint grab = IconCentre(left, kDocPlace);
		BPoint drop(right.left + 100, right.top + 150);
		Drag(grab, drop);
		*docPlace = drop - right.LeftTop() - (grab - left.LeftTop() - kDocPlace);
		if (shelfPoses != nullptr)
			*shelfPoses = right;
	}
	// Waits for the Tracker's alert and closes it with Enter (the
	// keyboard follows the pointer when there is no window manager).
	void CloseAlert()
	{
		std::string alert = "xdotool search --onlyvisible --name '^Tracker$' 2>/dev/null";
		ASSERT_TRUE(Eventually([&] { return testlib::CommandOutput(alert) != ""; }))
			<< "no alert window";
		ASSERT_EQ(testlib::Xdotool("search --onlyvisible --name '^Tracker$' mousemove --window %1 20 20"),
			0);
		ASSERT_EQ(testlib::Xdotool("sleep 0.1 key Return"), 0);
		ASSERT_TRUE(Eventually([&] { return testlib::CommandOutput(alert) == ""; }))
			<< "the alert did not close";
	}
	// A folder "Shelf" on a tmpfs of that size (in KiB) mounted in the
	// scratch home; skipped (failed under CI) when not root.
	void MakeShelfOnVolume(const char* name, int kilobytes, std::string* shelf)
	{
		std::string point = testlib::MakeScratchDir(name);
		if (getuid() != 0) {
			if (testlib::InCI())
				FAIL() << "CI runs as root and mounts a tmpfs";
			GTEST_SKIP() << "mounting a tmpfs needs root";
		}
		std::string options = "size=" + std::to_string(kilobytes) + "k";
		ASSERT_EQ(mount("tmpfs", point.c_str(), "tmpfs", 0, options.c_str()), 0)
			<< "mounting a tmpfs failed: " << strerror(errno);
		fMounted = point;
		*shelf = point + "/Shelf";
		ASSERT_EQ(mkdir(shelf->c_str(), 0755), 0);
	}

	static constexpr BRect kLeft = BRect(30, 100, 400, 420);
	static constexpr BRect kRight = BRect(560, 100, 930, 420);
	static constexpr BPoint kDocPlace = BPoint(30, 20);
	static constexpr BPoint kBoxPlace = BPoint(170, 20);
	std::string fWork;
	int32 fWorkWindow = -1;
	std::string fMounted;
};

TEST_F(DragDropTest, EverySelectedIconMovesAndKeepsItsPlaceAfterReopening)
{
	BRect poses = OpenAt(fWork, kLeft, 2, &fWorkWindow);
	WaitForDoc(poses);
	SelectBoth(poses);
	BPoint grab = IconCentre(poses, kDocPlace);
	Drag(grab, grab + BPoint(40, 100));

	BPoint doc, box;
	EXPECT_TRUE(Eventually([&] {
		return PlaceOf(fWork + "/doc", &doc) && doc == kDocPlace + BPoint(40, 100)
			&& PlaceOf(fWork + "/box", &box) && box == kBoxPlace + BPoint(40, 100);
	})) << doc.x << "," << doc.y << " " << box.x << "," << box.y;

	CloseWindow(fWorkWindow);
	poses = OpenAt(fWork, kLeft, 2);
	std::string seen;
	EXPECT_TRUE(ScreenShows({{IconCentre(poses, kDocPlace + BPoint(40, 100)),
		Nearest(255, 0, 0).rgb}}, &seen)) << seen;
}

TEST_F(DragDropTest, IconsDroppedOnAnotherWindowMoveThereWhereTheyWereLetGo)
{
	std::string shelf = MakeFolder("Shelf");
	BPoint docPlace;
	BRect right;
	DragBothOnto(shelf, &docPlace, &right);

	ASSERT_TRUE(Eventually([&] { return Exists(shelf + "/doc") && Exists(shelf + "/box/inner"); }))
		<< "nothing arrived";
	EXPECT_FALSE(Exists(fWork + "/doc"));
	EXPECT_FALSE(Exists(fWork + "/box"));
	EXPECT_EQ(FileText(shelf + "/doc"), "the doc's data");
	EXPECT_EQ(ColourOf(shelf + "/doc"), "red");
	EXPECT_EQ(ColourOf(shelf + "/box/inner"), "green");
	// Each icon stands to the drop point as it stood to the pointer.
	BPoint doc, box;
	ASSERT_TRUE(PlaceOf(shelf + "/doc", &doc));
	ASSERT_TRUE(PlaceOf(shelf + "/box", &box));
	EXPECT_EQ(doc, docPlace) << doc.x << "," << doc.y;
	EXPECT_EQ(box, docPlace + (kBoxPlace - kDocPlace)) << box.x << "," << box.y;
	std::string seen;
	EXPECT_TRUE(ScreenShows({{IconCentre(right, docPlace), Nearest(255, 0, 0).rgb}}, &seen))
		<< seen;
}

TEST_F(DragDropTest, IconsDroppedOnAFolderIconMoveIntoThatFolder)
{
	std::string shelf = MakeFolder("Shelf");
	ASSERT_EQ(mkdir((shelf + "/tray").c_str(), 0755), 0);
	const BPoint trayPlace(200, 150);
	StorePlace(shelf + "/tray", trayPlace);
	// A link to the folder takes drops too; it stands in the grid's first
	// place (a link keeps no attributes of its own).
	ASSERT_EQ(symlink("tray", (shelf + "/to tray").c_str()), 0);
	BRect left = OpenAt(fWork, kLeft, 2, &fWorkWindow);
	BRect right = OpenAt(shelf, kRight, 2);
	WaitForDoc(left);

	// Within the window, onto the icon of the folder beside it.
	Drag(IconCentre(left, kDocPlace), IconCentre(left, kBoxPlace));
	ASSERT_TRUE(Eventually([&] { return Exists(fWork + "/box/doc"); })) << "not moved in";
	EXPECT_EQ(ColourOf(fWork + "/box/doc"), "red");
	BPoint place;
	EXPECT_FALSE(PlaceOf(fWork + "/box/doc", &place)) << "the old window's place stayed";
	ASSERT_TRUE(WaitForPoseCount(fWorkWindow, 1));

	// From one window onto a folder's icon in another.
	Drag(IconCentre(left, kBoxPlace), IconCentre(right, trayPlace));
	ASSERT_TRUE(Eventually([&] { return Exists(shelf + "/tray/box/doc"); })) << "not moved in";
	EXPECT_FALSE(Exists(fWork + "/box"));
	EXPECT_EQ(ColourOf(shelf + "/tray/box/inner"), "green");

	// Onto the link's icon: into the folder it leads to.
	std::string outside = testlib::MakeScratchDir("outside") + "/linked";
	WriteFile(outside, "through the link");
	BPoint link = IconCentre(right, tracker::PoseLayout(32).CellLocation(0));
	EXPECT_EQ(testlib::CommandStatus(std::string(XDND_SOURCE) + " --move "
		+ std::to_string(int(link.x)) + " " + std::to_string(int(link.y)) + " '" + outside + "'"),
		0);
	EXPECT_EQ(FileText(shelf + "/tray/linked"), "through the link");
}

// Each refusal shows an alert and leaves everything as it was.
TEST_F(DragDropTest, IntoItselfAndOntoATakenNameAreRefused)
{
	ASSERT_EQ(mkdir((fWork + "/box/sub").c_str(), 0755), 0);
	StorePlace(fWork + "/box/sub", BPoint(60, 60));
	WriteFile(fWork + "/box/doc", "another doc");
	StorePlace(fWork + "/box/doc", BPoint(200, 60));
	BRect left = OpenAt(fWork, kLeft, 2, &fWorkWindow);
	BRect right = OpenAt(fWork + "/box", kRight, 3);
	WaitForDoc(left);

	struct Case {
		const char* what;
		BPoint from;
		BPoint to;
	} cases[] = {
		{"a folder into its own window", IconCentre(left, kBoxPlace),
			BPoint(right.left + 150, right.top + 200)},
		{"a folder onto a folder inside it", IconCentre(left, kBoxPlace),
			IconCentre(right, BPoint(60, 60))},
		{"onto a name the folder holds", IconCentre(left, kDocPlace),
			BPoint(right.left + 150, right.top + 200)},
	};
	for (const Case& c : cases) {
		Drag(c.from, c.to);
		CloseAlert();
		EXPECT_EQ(FileText(fWork + "/doc"), "the doc's data") << c.what;
		EXPECT_EQ(FileText(fWork + "/box/doc"), "another doc") << c.what;
		EXPECT_TRUE(Exists(fWork + "/box/inner")) << c.what;
		EXPECT_FALSE(Exists(fWork + "/box/box")) << c.what;
		EXPECT_FALSE(Exists(fWork + "/box/sub/box")) << c.what;
	}
}

TEST_F(DragDropTest, AcrossVolumesEntriesAreCopiedWithAttributesThenRemoved)
{
	std::string shelf;
	MakeShelfOnVolume("volume", 8192, &shelf);
	if (IsSkipped() || HasFatalFailure())
		return;
	BPoint docPlace;
	DragBothOnto(shelf, &docPlace);

	ASSERT_TRUE(Eventually([&] { return !Exists(fWork + "/box") && !Exists(fWork + "/doc"); }))
		<< "the sources stayed";
	EXPECT_EQ(FileText(shelf + "/doc"), "the doc's data");
	EXPECT_EQ(FileText(shelf + "/box/inner"), "inside");
	EXPECT_EQ(ColourOf(shelf + "/doc"), "red");
	EXPECT_EQ(ColourOf(shelf + "/box/inner"), "green");
	BPoint doc;
	ASSERT_TRUE(PlaceOf(shelf + "/doc", &doc));
	EXPECT_EQ(doc, docPlace);
}

TEST_F(DragDropTest, AVolumeThatFillsMidwayLeavesTheSourcesWhole)
{
	std::string shelf;
	MakeShelfOnVolume("small", 256, &shelf);
	if (IsSkipped() || HasFatalFailure())
		return;
	// More than the volume holds, in the folder that is copied second.
	std::string big(400 * 1024, 'x');
	WriteFile(fWork + "/box/big", big);
	BPoint docPlace;
	DragBothOnto(shelf, &docPlace);

	CloseAlert();
	EXPECT_EQ(FileText(fWork + "/doc"), "the doc's data");
	EXPECT_EQ(FileText(fWork + "/box/big"), big);
	EXPECT_EQ(ColourOf(fWork + "/box/inner"), "green");
	EXPECT_FALSE(Exists(shelf + "/doc"));
	EXPECT_FALSE(Exists(shelf + "/box"));
}

// Files from another program: moved or copied as it asks, onto the
// window or onto a folder's icon; the program is told what was done, once
// it is done (and that nothing was, when the drop was refused).
TEST_F(DragDropTest, FilesFromAnotherProgramAreMovedOrCopiedAsItAsks)
{
	std::string outside = testlib::MakeScratchDir("outside");
	for (const char* name : {"moved", "copied", "boxed"}) {
		WriteFile(outside + "/" + name, name);
		SetColour(outside + "/" + name, "blue");
	}
	BRect poses = OpenAt(fWork, kLeft, 2, &fWorkWindow);
	WaitForDoc(poses);
	const BPoint free = poses.LeftTop() + BPoint(100, 200);
	const struct {
		const char* flag;
		const char* name;
		BPoint at;
		std::string lands;
		bool sourceStays;
		const char* performed;
	} cases[] = {
		{"--move", "moved", free, fWork + "/moved", false, "XdndActionMove"},
		{"", "copied", free + BPoint(100, 0), fWork + "/copied", true, "XdndActionCopy"},
		{"--move", "boxed", IconCentre(poses, kBoxPlace), fWork + "/box/boxed", false,
			"XdndActionMove"},
	};
	auto drop = [&](const char* flag, BPoint at, const std::string& source) {
		return testlib::RunCommand(std::string(XDND_SOURCE) + " " + flag + " "
			+ std::to_string(int(at.x)) + " " + std::to_string(int(at.y)) + " '" + source + "'");
	};
	for (const auto& c : cases) {
		std::string source = outside + "/" + c.name;
		auto result = drop(c.flag, c.at, source);
		EXPECT_EQ(result.status, 0) << c.name;
		EXPECT_EQ(result.output, std::string(c.performed) + "\n") << c.name;
		// Told once done: the entry is there already.
		EXPECT_TRUE(Exists(c.lands)) << c.name;
		EXPECT_EQ(Exists(source), c.sourceStays) << c.name;
		EXPECT_EQ(FileText(c.lands), c.name);
		EXPECT_EQ(ColourOf(c.lands), "blue") << c.name;
	}
	// A name the folder holds already: refused, and the program hears so.
	WriteFile(outside + "/doc", "an outside doc");
	auto refused = drop("--move", free, outside + "/doc");
	EXPECT_EQ(refused.status, 3);
	EXPECT_EQ(refused.output, "None\n");
	CloseAlert();
	EXPECT_EQ(FileText(outside + "/doc"), "an outside doc");
	EXPECT_EQ(FileText(fWork + "/doc"), "the doc's data");
	BPoint place;
	ASSERT_TRUE(PlaceOf(fWork + "/moved", &place));
	EXPECT_EQ(place, free - poses.LeftTop() - BPoint(16, 16));
}

// Dragged onto an ordinary X11 program's window, icons arrive there as a
// text/uri-list; the other program copies, so the entries stay.
TEST_F(DragDropTest, IconsDraggedToAnotherProgramArriveAsAUriList)
{
	std::string record = testlib::MakeScratchDir("recorder") + "/dropped";
	pid_t recorder;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, record.c_str(),
		O_WRONLY | O_CREAT | O_TRUNC, 0600);
	const char* argv[] = {XDND_RECORDER, "560", "100", "300", "300", nullptr};
	ASSERT_EQ(posix_spawn(&recorder, XDND_RECORDER, &actions, nullptr,
		const_cast<char**>(argv), environ), 0);
	posix_spawn_file_actions_destroy(&actions);
	BRect poses = OpenAt(fWork, kLeft, 2, &fWorkWindow);
	WaitForDoc(poses);
	ASSERT_TRUE(Eventually([] {
		return testlib::CommandOutput(
			"xdotool search --onlyvisible --name '^xdnd_recorder$' 2>/dev/null") != "";
	})) << "the recorder has no window";
	SelectBoth(poses);
	Drag(IconCentre(poses, kDocPlace), BPoint(700, 250));

	int status = -1;
	EXPECT_TRUE(testlib::ReapWithin(recorder, &status)) << "nothing was dropped";
	EXPECT_EQ(WEXITSTATUS(status), 0);
	// In the order of the icons, which is the folder's listing order.
	std::string list = FileText(record);
	std::string doc = "file://" + fWork + "/doc\r\n", box = "file://" + fWork + "/box\r\n";
	EXPECT_TRUE(list == doc + box || list == box + doc) << list;
	EXPECT_EQ(FileText(fWork + "/doc"), "the doc's data");
	EXPECT_TRUE(Exists(fWork + "/box/inner"));
}

// A Tracker asked to quit while it moves entries to another volume ends
// the move first: the copy whole and the source gone, not both left.
TEST_F(DragDropTest, QuittingFinishesAMoveUnderWay)
{
	std::string shelf;
	MakeShelfOnVolume("volume", 8192, &shelf);
	if (IsSkipped() || HasFatalFailure())
		return;
	// copyattr slowed down, with a mark once it runs; the platform's bin
	// folder already on PATH, so that the Tracker puts nothing before it.
	std::string bin = testlib::MakeScratchDir("slow-bin");
	std::string copyattr = testlib::BuiltProgram("copyattr");
	std::string started = bin + "/started";
	std::ofstream(bin + "/copyattr") << "#!/bin/sh\ntouch '" << started << "'\nsleep 1\nexec '"
		<< copyattr << "' \"$@\"\n";
	ASSERT_EQ(chmod((bin + "/copyattr").c_str(), 0755), 0);
	std::string ours = getenv("PATH");
	std::string slowed = bin + ":" + copyattr.substr(0, copyattr.rfind('/')) + ":" + ours;
	setenv("PATH", slowed.c_str(), 1);
	BRect right = OpenAt(shelf, kRight, 0);
	setenv("PATH", ours.c_str(), 1);

	std::string command = std::string(XDND_SOURCE) + " --move "
		+ std::to_string(int(right.left + 100)) + " " + std::to_string(int(right.top + 100)) + " '"
		+ fWork + "/doc' >/dev/null &";
	ASSERT_EQ(system(command.c_str()), 0);
	ASSERT_TRUE(Eventually([&] { return Exists(started); })) << "no copy began";
	BMessenger(kTrackerSignature).SendMessage(B_QUIT_REQUESTED);
	EXPECT_TRUE(Eventually([&] { return !Exists(fWork + "/doc"); })) << "the source stayed";
	EXPECT_EQ(FileText(shelf + "/doc"), "the doc's data");
	EXPECT_TRUE(Eventually([&] { return !TrackerRuns(); })) << "the Tracker did not quit";
}
