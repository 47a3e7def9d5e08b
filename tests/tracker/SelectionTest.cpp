// What a person does in a folder window with the mouse and the keys:
// clicks, Shift+clicks, the rubber band, arrows, typed names, and the
// commands that open, make and trash entries.
#include "FileChecks.h"
#include "ScreenChecks.h"
#include "TrackerFixture.h"

#include <FindDirectory.h>
#include <Path.h>

#include <ScratchHome.h>
#include <Xvfb.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>

using namespace tracker_test;

class SelectionTest : public TrackerTest {
protected:
	void SetUp() override
	{
		TrackerTest::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		fFolder = MakeFolder("Work");
		StoreFrame(fFolder, fFrame);
		for (const auto& [name, place] : kEntries) {
			MakeIconFile(fFolder + "/" + name, Nearest(255, 0, 0));
			StorePlace(fFolder + "/" + name, place);
		}
		mkdir((fFolder + "/delta").c_str(), 0755);
		StorePlace(fFolder + "/delta", BPoint(170, 150));
	}

	std::set<std::string> Selected()
	{
		return NamesIn(Ask(B_GET_PROPERTY, {"Selection", "Poses"}, fWindow));
	}
	// Waits until the selection is names; false (and what it was) if not.
	::testing::AssertionResult SelectionBecomes(const std::set<std::string>& names)
	{
		std::set<std::string> now;
		if (Eventually([&] { return (now = Selected()) == names; }))
			return ::testing::AssertionSuccess();
		std::string seen;
		for (const std::string& name : now)
			seen += "\"" + name + "\" ";
		return ::testing::AssertionFailure() << "selected: " << seen;
	}
	BPoint Centre(const char* name)
	{
		for (const auto& [entry, place] : kEntries) {
			if (strcmp(entry, name) == 0)
				return IconCentre(fPoses, place);
		}
		return IconCentre(fPoses, BPoint(170, 150));
	}
	// With path, the Tracker finds its programs there (this process's
	// own PATH is the same again afterwards: xwd and xdotool need it).
	void OpenWork(const std::string& path = "")
	{
		std::string ours = getenv("PATH") != nullptr ? getenv("PATH") : "/usr/bin:/bin";
		if (!path.empty())
			setenv("PATH", path.c_str(), 1);
		fWindow = Open(fFolder);
		setenv("PATH", ours.c_str(), 1);
		ASSERT_EQ(fWindow, 2);
		fPoses = PosesFrame(fWindow, fFrame);
		ASSERT_TRUE(WaitForPoseCount(fWindow, 4));
		std::string seen;
		ASSERT_TRUE(ScreenShows({{Centre("alpha"), Nearest(255, 0, 0).rgb}}, &seen)) << seen;
	}
	// Chooses the item of a menu of the window's menu bar, by scripting.
	int32 Choose(const char* menu, const char* item)
	{
		return TrackerTest::Choose(fWindow, menu, item);
	}
	void Do(const std::string& xdotool)
	{
		ASSERT_EQ(testlib::Xdotool(xdotool), 0) << xdotool;
	}

	static constexpr std::pair<const char*, BPoint> kEntries[] = {
		{"alpha", BPoint(30, 20)}, {"beta", BPoint(170, 20)}, {"cedar", BPoint(30, 150)}};
	BRect fFrame = BRect(100, 100, 520, 420);
	BRect fPoses = fFrame;
	std::string fFolder;
	int32 fWindow = -1;
};

TEST_F(SelectionTest, ClicksShiftClicksAndTheRubberBandSelect)
{
	OpenWork();
	Do(Pointer(Centre("alpha")) + " click 1");
	EXPECT_TRUE(SelectionBecomes({"alpha"}));
	Do("keydown shift " + Pointer(Centre("beta")) + " click 1 keyup shift");
	EXPECT_TRUE(SelectionBecomes({"alpha", "beta"}));
	Do("keydown shift " + Pointer(Centre("alpha")) + " click 1 keyup shift");
	EXPECT_TRUE(SelectionBecomes({"beta"}));
	Do(Pointer(Centre("cedar")) + " click 1");
	EXPECT_TRUE(SelectionBecomes({"cedar"}));
	// Empty space clears it.
	Do(Pointer(BPoint(fPoses.left + 300, fPoses.top + 250)) + " click 1");
	EXPECT_TRUE(SelectionBecomes({}));

	// A band from empty space over alpha and beta but not the row below;
	// with Shift, one more band adds delta to what was selected.
	BPoint start(fPoses.left + 10, fPoses.top + 5);
	Do(Pointer(start) + " mousedown 1 " + Pointer(start + BPoint(60, 30)) + " sleep 0.1 "
		+ Pointer(Centre("beta")) + " sleep 0.1 mouseup 1");
	EXPECT_TRUE(SelectionBecomes({"alpha", "beta"}));
	BPoint below(fPoses.left + 300, fPoses.top + 260);
	Do("keydown shift " + Pointer(below) + " mousedown 1 " + Pointer(below - BPoint(20, 20))
		+ " sleep 0.1 " + Pointer(Centre("delta")) + " sleep 0.1 mouseup 1 keyup shift");
	EXPECT_TRUE(SelectionBecomes({"alpha", "beta", "delta"}));
}

TEST_F(SelectionTest, AllArrowsAndTypedNamesSelect)
{
	OpenWork();
	Do(Pointer(Centre("alpha")) + " click 1");
	ASSERT_TRUE(SelectionBecomes({"alpha"}));
	Do("key alt+a");
	EXPECT_TRUE(SelectionBecomes({"alpha", "beta", "cedar", "delta"}));

	// Past the double-click time: a click on one of the selected icons.
	Do("sleep 0.6 " + Pointer(Centre("alpha")) + " click 1");
	ASSERT_TRUE(SelectionBecomes({"alpha"}));
	struct Step {
		const char* key;
		const char* selected;
	} steps[] = {{"Right", "beta"}, {"Down", "delta"}, {"Left", "cedar"}, {"Up", "alpha"},
		{"Up", "alpha"}};
	for (const Step& step : steps) {
		Do(std::string("key ") + step.key);
		EXPECT_TRUE(SelectionBecomes({step.selected})) << step.key;
	}
	// Letters typed together name one entry; after a pause they start anew.
	Do("type ce");
	EXPECT_TRUE(SelectionBecomes({"cedar"}));
	Do("sleep 1.2 type be");
	EXPECT_TRUE(SelectionBecomes({"beta"}));
	Do("type z");
	EXPECT_TRUE(SelectionBecomes({"beta"})) << "no name starts with \"bez\"";
}

TEST_F(SelectionTest, EnterAndDoubleClickOpenFoldersAndAltUpTheParent)
{
	OpenWork();
	entry_ref delta = RefFor(fFolder + "/delta");
	Do(Pointer(Centre("delta")) + " click 1");
	ASSERT_TRUE(SelectionBecomes({"delta"}));
	Do("key Return");
	int32 opened = -1;
	ASSERT_TRUE(Eventually([&] { return (opened = WindowShowing(delta)) > 0; }))
		<< "no window on delta after Enter";
	CloseWindow(opened);
	ASSERT_TRUE(Eventually([&] { return WindowShowing(delta) < 0; }));
	Do(Pointer(Centre("delta")) + " click --repeat 2 --delay 80 1");
	ASSERT_TRUE(Eventually([&] { return (opened = WindowShowing(delta)) > 0; }))
		<< "no window on delta after a double-click";
	CloseWindow(opened);
	ASSERT_TRUE(Eventually([&] { return WindowShowing(delta) < 0; }));
	// On the name of an icon selected a while ago, the first click of the
	// double-click starts a rename; the second still opens.
	BPoint name = Centre("delta") + BPoint(0, 24);
	Do("sleep 0.6 " + Pointer(Centre("delta")) + " click 1");
	Do("sleep 0.7 " + Pointer(name) + " click --repeat 2 --delay 80 1");
	ASSERT_TRUE(Eventually([&] { return (opened = WindowShowing(delta)) > 0; }))
		<< "no window on delta after a double-click on its name";
	EXPECT_TRUE(Exists(fFolder + "/delta"));
	CloseWindow(opened);
	ASSERT_TRUE(Eventually([&] { return WindowShowing(delta) < 0; }));

	// Alt+Up in Work's window opens the folder Work is in.
	Do(Pointer(BPoint(fPoses.left + 300, fPoses.top + 250)) + " click 1 key alt+Up");
	entry_ref parent = RefFor(testlib::ScratchHome());
	EXPECT_TRUE(Eventually([&] { return WindowShowing(parent) > 0; }))
		<< "no window on Work's parent after Alt+Up";
}

// A file goes to the desktop's opener; without one the user is told so.
TEST_F(SelectionTest, FilesOpenWithXdgOpenOrAnAlertSaysThereIsNone)
{
	std::string bin = testlib::MakeScratchDir("opener-bin");
	std::string record = testlib::ScratchHome() + "/opened";
	std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record << "'\n";
	chmod((bin + "/xdg-open").c_str(), 0755);
	std::string path = getenv("PATH") != nullptr ? getenv("PATH") : "/usr/bin:/bin";
	OpenWork(bin + ":" + path);
	Do(Pointer(Centre("beta")) + " click 1");
	ASSERT_TRUE(SelectionBecomes({"beta"}));
	Do("key Return");
	EXPECT_TRUE(Eventually([&] { return FileText(record) == fFolder + "/beta\n"; }))
		<< FileText(record);
}

TEST_F(SelectionTest, WithoutAnOpenerAnAlertSaysSo)
{
	std::string empty = testlib::MakeScratchDir("no-opener");
	OpenWork(empty);
	Do(Pointer(Centre("beta")) + " click --repeat 2 --delay 80 1");
	// The alert is the Tracker's only window of that name; Enter closes it
	// while the pointer is over it (the keyboard follows the pointer when
	// there is no window manager).
	std::string alert = "xdotool search --onlyvisible --name '^Tracker$' 2>/dev/null";
	EXPECT_TRUE(Eventually([&] { return testlib::CommandOutput(alert) != ""; }))
		<< "no alert window";
	Do("search --onlyvisible --name '^Tracker$' mousemove --window %1 20 20");
	Do("sleep 0.1 key Return");
	EXPECT_TRUE(Eventually([&] { return testlib::CommandOutput(alert) == ""; }))
		<< "the alert did not close";
	EXPECT_TRUE(TrackerRuns());
	EXPECT_EQ(PoseCount(fWindow), 4);
}

TEST_F(SelectionTest, NewFoldersTakeTheNextFreeNameAndTrashKeysTrash)
{
	OpenWork();
	Do(Pointer(BPoint(fPoses.left + 300, fPoses.top + 250)) + " click 1");
	Do("key alt+n");
	EXPECT_TRUE(Eventually([&] { return Exists(fFolder + "/New Folder"); }));
	EXPECT_TRUE(SelectionBecomes({"New Folder"}));
	Do("key alt+n");
	EXPECT_TRUE(Eventually([&] { return Exists(fFolder + "/New Folder 2"); }));
	EXPECT_TRUE(SelectionBecomes({"New Folder 2"}));

	BPath trash;
	ASSERT_EQ(find_directory(B_TRASH_DIRECTORY, &trash, true), B_OK);
	std::string trashed = trash.Path();
	Do("key Delete");
	EXPECT_TRUE(Eventually([&] { return !Exists(fFolder + "/New Folder 2"); }));
	EXPECT_TRUE(Exists(trashed + "/New Folder 2"));
	Do(Pointer(Centre("alpha")) + " click 1");
	ASSERT_TRUE(SelectionBecomes({"alpha"}));
	Do("key alt+t");
	EXPECT_TRUE(Eventually([&] { return !Exists(fFolder + "/alpha"); }));
	EXPECT_TRUE(Exists(trashed + "/alpha"));
	EXPECT_TRUE(Exists(fFolder + "/New Folder"));
}

// The menu bar's items reach the icon view, and the right button opens the
// icon's (or the empty space's) own menu, chosen here with the keys.
TEST_F(SelectionTest, TheMenuBarAndTheContextMenusCarryTheCommands)
{
	OpenWork();
	auto choose = [&](const char* menu, const char* item) { return Choose(menu, item); };
	EXPECT_EQ(choose("Edit", "Select All"), B_OK);
	EXPECT_TRUE(SelectionBecomes({"alpha", "beta", "cedar", "delta"}));
	EXPECT_EQ(choose("File", "New Folder"), B_OK);
	EXPECT_TRUE(Eventually([&] { return Exists(fFolder + "/New Folder"); }));
	EXPECT_TRUE(SelectionBecomes({"New Folder"}));
	EXPECT_EQ(choose("File", "Move to Trash"), B_OK);
	EXPECT_TRUE(Eventually([&] { return !Exists(fFolder + "/New Folder"); }));

	// Empty space: "New Folder" first.
	BPoint empty(fPoses.left + 300, fPoses.top + 250);
	Do(Pointer(empty) + " click 3");
	Do("sleep 0.3 key Down sleep 0.1 key Return");
	EXPECT_TRUE(Eventually([&] { return Exists(fFolder + "/New Folder"); }))
		<< "New Folder from the context menu";
	// An icon's menu: "Open", "Rename", then "Move to Trash"; the right button
	// selects the icon it is pressed on.
	Do("sleep 0.6 " + Pointer(Centre("cedar")) + " click 3");
	EXPECT_TRUE(SelectionBecomes({"cedar"}));
	Do("sleep 0.3 key Down sleep 0.1 key Down sleep 0.1 key Down sleep 0.1 key Return");
	EXPECT_TRUE(Eventually([&] { return !Exists(fFolder + "/cedar"); }))
		<< "Move to Trash from the icon's menu";
	EXPECT_TRUE(Exists(fFolder + "/alpha"));
}

// F2 and a slow second click on the name put a field over it: Enter takes
// what was typed, Escape keeps the old name, a name already there is
// refused with an alert and nothing is renamed.
TEST_F(SelectionTest, NamesAreEditedInPlace)
{
	OpenWork();
	// Keys typed before the field is up would go to the icons: each edit
	// waits until the window holds the field.
	auto renaming = [&] {
		BMessage request(B_GET_PROPERTY);
		request.AddSpecifier("Frame");
		request.AddSpecifier("View", "Rename");
		request.AddSpecifier("View", "Poses");
		request.AddSpecifier("View", "PoseScroll");
		request.AddSpecifier("Window", fWindow);
		BRect frame;
		return Send(request).FindRect("result", &frame) == B_OK;
	};
	auto startEditing = [&](const std::string& gesture) {
		Do(gesture);
		ASSERT_TRUE(Eventually(renaming)) << "no field after " << gesture;
	};
	Do(Pointer(Centre("alpha")) + " click 1");
	ASSERT_TRUE(SelectionBecomes({"alpha"}));
	// The field starts with the whole name selected: typing replaces it.
	// (xdotool's "type" takes the rest of its line as the text.) The three
	// backspaces take "2", the space and "c". The text is ASCII: xdotool
	// types other characters by remapping a key for each, which a loaded
	// display can race; UTF-8 editing is the text view's own test.
	startEditing("key F2");
	Do("type 'abc 2'");
	Do("key BackSpace BackSpace BackSpace");
	Do("type 'c3'");
	Do("key Return");
	EXPECT_TRUE(Eventually([&] { return Exists(fFolder + "/abc3"); }))
		<< "F2 and a new name";
	EXPECT_FALSE(Exists(fFolder + "/alpha"));

	Do("sleep 0.6 " + Pointer(Centre("beta")) + " click 1");
	ASSERT_TRUE(SelectionBecomes({"beta"}));
	startEditing("key F2");
	Do("type gone");
	Do("key Escape");
	// A marker that the keys were taken: Alt+N after them.
	Do("key alt+n");
	EXPECT_TRUE(Eventually([&] { return Exists(fFolder + "/New Folder"); }));
	EXPECT_TRUE(Exists(fFolder + "/beta")) << "Escape kept the old name";
	EXPECT_FALSE(Exists(fFolder + "/gone"));

	// The slow second click, on the name under the icon.
	BPoint name = Centre("cedar") + BPoint(0, 24);
	Do("sleep 0.6 " + Pointer(Centre("cedar")) + " click 1");
	ASSERT_TRUE(SelectionBecomes({"cedar"}));
	startEditing("sleep 0.7 " + Pointer(name) + " click 1");
	Do("key End type ' tree'");
	Do("key Return");
	EXPECT_TRUE(Eventually([&] { return Exists(fFolder + "/cedar tree"); }))
		<< "a slow second click on the name";

	Do("sleep 0.6 " + Pointer(Centre("delta")) + " click 1");
	ASSERT_TRUE(SelectionBecomes({"delta"}));
	startEditing("key F2");
	Do("type beta");
	Do("key Return");
	std::string alert = "xdotool search --onlyvisible --name '^Tracker$' 2>/dev/null";
	EXPECT_TRUE(Eventually([&] { return testlib::CommandOutput(alert) != ""; }))
		<< "no alert for a name already there";
	EXPECT_TRUE(Exists(fFolder + "/delta"));
	struct stat st;
	EXPECT_TRUE(stat((fFolder + "/beta").c_str(), &st) == 0 && S_ISREG(st.st_mode))
		<< "beta was replaced";
}

// The Add-ons menu lists the user's add-ons by name; one is called with
// the window's folder and the selection; one that cannot be loaded is
// told in an alert and the Tracker goes on.
TEST_F(SelectionTest, AddOnsAreListedAndCalledWithTheFolderAndTheSelection)
{
	BPath addOns;
	ASSERT_EQ(find_directory(B_USER_ADDONS_DIRECTORY, &addOns, true), B_OK);
	std::string folder = std::string(addOns.Path()) + "/Tracker";
	mkdir(folder.c_str(), 0755);
	ASSERT_EQ(system(("cp '" RECORDING_ADD_ON "' '" + folder + "/Recorder'").c_str()), 0);
	std::ofstream(folder + "/Broken") << "not an image";
	OpenWork();
	auto choose = [&](const char* item) { return Choose("Add-ons", item); };
	std::string record = testlib::ScratchHome() + "/add-on record";
	Do(Pointer(Centre("alpha")) + " click 1");
	Do("keydown shift " + Pointer(Centre("cedar")) + " click 1 keyup shift");
	ASSERT_TRUE(SelectionBecomes({"alpha", "cedar"}));
	ASSERT_EQ(choose("Recorder"), B_OK);
	std::string expected = "dir " + fFolder + "\nwhat B_REFS_RECEIVED\n";
	std::string withRefs = expected + "ref " + fFolder + "/alpha\nref " + fFolder + "/cedar\n";
	EXPECT_TRUE(Eventually([&] { return FileText(record) == withRefs; })) << FileText(record);
	// Nothing selected: no refs.
	Do(Pointer(BPoint(fPoses.left + 300, fPoses.top + 250)) + " click 1");
	ASSERT_TRUE(SelectionBecomes({}));
	ASSERT_EQ(choose("Recorder"), B_OK);
	EXPECT_TRUE(Eventually([&] { return FileText(record) == expected; })) << FileText(record);

	ASSERT_EQ(choose("Broken"), B_OK);
	std::string alert = "xdotool search --onlyvisible --name '^Tracker$' 2>/dev/null";
	EXPECT_TRUE(Eventually([&] { return testlib::CommandOutput(alert) != ""; }))
		<< "no alert for an add-on that cannot be loaded";
	EXPECT_TRUE(TrackerRuns());
	EXPECT_EQ(PoseCount(fWindow), 4);
}
