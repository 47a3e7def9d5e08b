// The Tracker's scripting suite as the product uses it: the windows by
// index (0 status, 1 Desktop, folder windows from 2), Path, Entry count and
// get, Selection, clean-up, and the errors every reply carries.
#include "FileChecks.h"
#include "TrackerFixture.h"
#include "TrackerRequests.h"

#include "LookAttributes.h"

#include <Directory.h>
#include <File.h>
#include <FindDirectory.h>
#include <Node.h>
#include <Path.h>

#include <OrdinaryUser.h>
#include <ScratchHome.h>
#include <Xvfb.h>

#include <fcntl.h>
#include <stdio.h>
#include <strings.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>

using namespace tracker_test;

namespace {

// Each file holds its own name as its content. The folder has to exist already, as ofstream makes
// no directories.
void MakeFiles(const std::string& folder, const std::vector<std::string>& names)
{
	for (const std::string& name : names)
		std::ofstream(folder + "/" + name) << name;
}

// Checks with EXPECT because ASSERT needs a function that returns void.
entry_ref DesktopRef()
{
	BPath desktop;
	EXPECT_EQ(find_directory(B_DESKTOP_DIRECTORY, &desktop), B_OK);
	entry_ref ref;
	get_ref_for_path(desktop.Path(), &ref);
	return ref;
}

} // namespace

TEST_F(TrackerTest, WindowsByIndexStatusDesktopFoldersAndPastTheEnd)
{
	std::string folder = MakeFolder("Docs");
	MakeFiles(folder, {"a", ".hidden", "b"});
	ASSERT_EQ(Open(folder), 2);

	// An error needs both checks: the reply must carry the code and also no result. Index 3 is the
	// first one past the end here, since the folder window just opened has 2.
	struct Row {
		int32 window;
		const char* property;
		bool hasResult;
		int32 error;
	} rows[] = {
		{0, "Path", false, B_BAD_SCRIPT_SYNTAX},   // the status window has no icon view
		{1, "Path", true, B_OK},                   // the Desktop window
		{2, "Path", true, B_OK},
		{3, "Path", false, B_BAD_INDEX},           // past the last window
		{2000, "Path", false, B_BAD_INDEX},
		{2, "Colour", false, B_BAD_SCRIPT_SYNTAX}, // no such property
	};
	for (const Row& row : rows) {
		SCOPED_TRACE(testing::Message() << "Window " << row.window << " " << row.property);
		BMessage reply = Ask(B_GET_PROPERTY, {row.property, "Poses"}, row.window);
		EXPECT_EQ(HasResult(reply), row.hasResult);
		EXPECT_EQ(ErrorOf(reply), row.error);
	}
	entry_ref shown;
	ASSERT_EQ(Ask(B_GET_PROPERTY, {"Path", "Poses"}, 1).FindRef("result", &shown), B_OK);
	EXPECT_TRUE(shown == DesktopRef()) << shown.name;
	ASSERT_EQ(Ask(B_GET_PROPERTY, {"Path", "Poses"}, 2).FindRef("result", &shown), B_OK);
	EXPECT_TRUE(shown == RefFor(folder)) << shown.name;

	// Every entry counts, dot-files too.
	EXPECT_TRUE(WaitForPoseCount(2, 3)) << PoseCount(2);
	// The status window counts nothing: it has no icon view.
	BMessage count = Ask(B_COUNT_PROPERTIES, {"Entry", "Poses"}, 0);
	EXPECT_FALSE(HasResult(count));
	EXPECT_EQ(ErrorOf(count), B_BAD_SCRIPT_SYNTAX);
	// The product's walk stops at index 3: the first reply without a result.
	EXPECT_EQ(WindowShowing(RefFor(folder)), 2);
}

TEST_F(TrackerTest, WindowsByReverseIndexAndNameAndTheirCount)
{
	std::string first = MakeFolder("First");
	std::string second = MakeFolder("Second");
	ASSERT_EQ(Open(first), 2);
	ASSERT_EQ(Open(second), 3);

	BMessage count(B_COUNT_PROPERTIES);
	count.AddSpecifier("Window");
	int32 windows = -1;
	EXPECT_EQ(Send(count).FindInt32("result", &windows), B_OK);
	// The status window, the Desktop and the two folders just opened.
	EXPECT_EQ(windows, 4);

	// Specifiers are added from the innermost outwards: the Path of the Poses of a Window. The
	// receiver resolves them from the last added, so the window has to be added at the end.
	BMessage reverse(B_GET_PROPERTY);
	reverse.AddSpecifier("Path");
	reverse.AddSpecifier("Poses");
	// AddSpecifier with a number makes a plain index specifier, so the reverse one is put together
	// by hand. Reverse index 0 is the last window, here the one at index 3.
	BMessage specifier(B_REVERSE_INDEX_SPECIFIER);
	specifier.AddString("property", "Window");
	specifier.AddInt32("index", 0);
	reverse.AddSpecifier(&specifier);
	entry_ref shown;
	ASSERT_EQ(Send(reverse).FindRef("result", &shown), B_OK);
	EXPECT_TRUE(shown == RefFor(second));

	BMessage named(B_GET_PROPERTY);
	named.AddSpecifier("Path");
	named.AddSpecifier("Poses");
	named.AddSpecifier("Window", "First");
	ASSERT_EQ(Send(named).FindRef("result", &shown), B_OK);
	EXPECT_TRUE(shown == RefFor(first));
}

TEST_F(TrackerTest, FolderWindowsShiftDownWhenOneCloses)
{
	std::string a = MakeFolder("A"), b = MakeFolder("B"), c = MakeFolder("C");
	ASSERT_EQ(Open(a), 2);
	ASSERT_EQ(Open(b), 3);
	ASSERT_EQ(Open(c), 4);
	CloseWindow(3);
	// C stood at 4 and moves to 3 once B is gone. Waiting for that first lets the checks below ask
	// once, on indexes that have settled.
	EXPECT_TRUE(Eventually([&] { return WindowShowing(RefFor(c)) == 3; }));
	EXPECT_EQ(WindowShowing(RefFor(a)), 2);
	EXPECT_EQ(WindowShowing(RefFor(b)), -1);
	EXPECT_EQ(ErrorOf(Ask(B_GET_PROPERTY, {"Path", "Poses"}, 4)), B_BAD_INDEX);
}

TEST_F(TrackerTest, OneFolderGetsOneWindowHoweverItIsNamed)
{
	std::string folder = MakeFolder("Same");
	ASSERT_EQ(Open(folder), 2);
	std::string link = testlib::ScratchHome() + "/Same link";
	ASSERT_EQ(symlink(folder.c_str(), link.c_str()), 0);
	// Four names for the folder already open: its full path, a path relative to the directory
	// above it, a symbolic link, and the path with "/." at its end. Each run has to succeed
	// without adding a window.
	EXPECT_EQ(RunTracker({folder}).status, 0);
	EXPECT_EQ(RunTracker({"Same"}, testlib::ScratchHome()).status, 0);
	EXPECT_EQ(RunTracker({link}).status, 0);
	EXPECT_EQ(RunTracker({folder + "/."}).status, 0);
	// A folder opened after them shows at 3: no second window came between.
	std::string other = MakeFolder("Other");
	ASSERT_EQ(Open(other), 3);
	EXPECT_EQ(ErrorOf(Ask(B_GET_PROPERTY, {"Path", "Poses"}, 4)), B_BAD_INDEX);
}

TEST_F(TrackerTest, EntriesBySpecifierAndTheSelection)
{
	std::string folder = MakeFolder("Picks");
	MakeFiles(folder, {"one", "two", "three"});
	ASSERT_EQ(Open(folder), 2);
	ASSERT_TRUE(WaitForPoseCount(2, 3));

	// Every index names one of the folder's entries; past the end none.
	std::vector<std::string> names;
	for (int32 i = 0; i < 3; i++) {
		BMessage request(B_GET_PROPERTY);
		request.AddSpecifier("Entry", i);
		request.AddSpecifier("Poses");
		request.AddSpecifier("Window", 2);
		BMessage reply = Send(request);
		entry_ref ref;
		ASSERT_EQ(reply.FindRef("result", &ref), B_OK) << i;
		// An entry_ref holds the device and inode of the directory its entry is in; together they
		// must be the node of the folder shown, however its path is written.
		EXPECT_EQ(node_ref(ref.device, ref.directory), [&] {
			node_ref node;
			BDirectory(folder.c_str()).GetNodeRef(&node);
			return node;
		}());
		names.push_back(ref.name);
	}
	// The order in which a folder lists its entries is not fixed, so the names are sorted before
	// they are compared. This also shows that no entry came twice under two indexes.
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names, (std::vector<std::string>{"one", "three", "two"}));
	// The reverse index counts from the last.
	BMessage last(B_GET_PROPERTY);
	BMessage reverse(B_REVERSE_INDEX_SPECIFIER);
	reverse.AddString("property", "Entry");
	reverse.AddInt32("index", 0);
	last.AddSpecifier(&reverse);
	last.AddSpecifier("Poses");
	last.AddSpecifier("Window", 2);
	BMessage lastReply = Send(last);
	BMessage third(B_GET_PROPERTY);
	third.AddSpecifier("Entry", 2);
	third.AddSpecifier("Poses");
	third.AddSpecifier("Window", 2);
	entry_ref viaReverse, viaIndex;
	// Compared with what index 2 gives, not with a name, because which of the three files is last
	// depends on the order of the folder.
	ASSERT_EQ(lastReply.FindRef("result", &viaReverse), B_OK);
	ASSERT_EQ(Send(third).FindRef("result", &viaIndex), B_OK);
	EXPECT_TRUE(viaReverse == viaIndex);
	BMessage past(B_GET_PROPERTY);
	past.AddSpecifier("Entry", 3);
	past.AddSpecifier("Poses");
	past.AddSpecifier("Window", 2);
	EXPECT_EQ(ErrorOf(Send(past)), B_BAD_INDEX);

	// The selection: set by refs, read back; a ref of another folder is
	// not one of this window's entries.
	BMessage set(B_SET_PROPERTY);
	entry_ref two = RefFor(folder + "/two");
	set.AddRef("data", &two);
	set.AddSpecifier("Selection");
	set.AddSpecifier("Poses");
	set.AddSpecifier("Window", 2);
	EXPECT_EQ(ErrorOf(Send(set)), B_OK);
	BMessage got = Ask(B_GET_PROPERTY, {"Selection", "Poses"}, 2);
	entry_ref selected;
	ASSERT_EQ(got.FindRef("result", &selected), B_OK);
	EXPECT_TRUE(selected == two);
	// A second ref would mean that more than the one entry had been selected.
	EXPECT_FALSE(got.HasRef("result", 1));

	BMessage foreign(B_SET_PROPERTY);
	entry_ref elsewhere = RefFor(testlib::ScratchHome());
	foreign.AddRef("data", &elsewhere);
	foreign.AddSpecifier("Selection");
	foreign.AddSpecifier("Poses");
	foreign.AddSpecifier("Window", 2);
	EXPECT_EQ(ErrorOf(Send(foreign)), B_ENTRY_NOT_FOUND);
}

TEST_F(TrackerTest, CleanUpPutsIconsInGridOrderByNameAndStoresThem)
{
	std::string folder = MakeFolder("Messy");
	std::vector<std::string> names = {"delta", "Alpha", "charlie", "bravo", "echo"};
	MakeFiles(folder, names);
	// A stored place far off: the clean-up brings it back into the grid.
	BNode far((folder + "/echo").c_str());
	// Stored before the window opens, so that the window finds the place when it reads the folder.
	ASSERT_EQ(tracker::write_pose_location(far, BPoint(900, 700)), B_OK);
	ASSERT_EQ(Open(folder), 2);
	ASSERT_TRUE(WaitForPoseCount(2, 5));

	// The places are read from the files straight after this reply, without a wait, so the
	// clean-up has to have stored them by the time it answers.
	BMessage reply = Ask('Tcla', {"Poses"}, 2);
	EXPECT_EQ(ErrorOf(reply), B_OK);

	// Gives Alpha, bravo, charlie, delta, echo, whatever the case of the letters.
	std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
		return strcasecmp(a.c_str(), b.c_str()) < 0;
	});
	std::vector<BPoint> places;
	for (const std::string& name : names) {
		BNode node((folder + "/" + name).c_str());
		BPoint place;
		ASSERT_TRUE(tracker::read_pose_location(node, &place)) << name;
		places.push_back(place);
	}
	// Left to right, then top to bottom, in the order of the names.
	for (size_t i = 1; i < places.size(); i++) {
		// Either a lower row, or the same row and further right. An equal place fails both, so two
		// icons on one cell are caught as well.
		bool after = places[i].y > places[i - 1].y
			|| (places[i].y == places[i - 1].y && places[i].x > places[i - 1].x);
		EXPECT_TRUE(after) << names[i] << " at " << places[i].x << "," << places[i].y
			<< " follows " << names[i - 1] << " at " << places[i - 1].x << "," << places[i - 1].y;
	}
	// The last name is echo, the one stored at y 700: it has to have moved up into the grid.
	EXPECT_LT(places.back().y, 700);
}

TEST_F(TrackerTest, PoseCountRisesToTheFolderEntryCount)
{
	std::string folder = MakeFolder("Many");
	const int kEntries = 20000;
	for (int i = 0; i < kEntries; i++) {
		// Every tenth entry is a dot-file, 2000 of the 20000, so a count that left those out would
		// stop at 18000. The number at the end keeps the names apart.
		std::string name = folder + (i % 10 == 0 ? "/.dot " : "/entry ") + std::to_string(i);
		int fd = open(name.c_str(), O_CREAT | O_WRONLY, 0644);
		ASSERT_GE(fd, 0);
		close(fd);
	}
	BDirectory directory(folder.c_str());
	// CountEntries leaves out "." and "..", so this is the number the window has to arrive at.
	ASSERT_EQ(directory.CountEntries(), kEntries);
	EXPECT_EQ(RunTracker({folder}).status, 0);
	ASSERT_TRUE(Eventually([&] { return WindowShowing(RefFor(folder)) == 2; }));
	std::vector<int32> seen;
	ASSERT_TRUE(Eventually([&] {
		int32 count = PoseCount(2);
		// Only changes are kept: readings of 0, 0, 64, 64, 128 would leave 0, 64, 128. The checks
		// below need the course of the count, not how often it was asked.
		if (seen.empty() || seen.back() != count)
			seen.push_back(count);
		return count == kEntries;
	}, std::chrono::milliseconds(30000))) << "last count " << seen.back();
	// The count may stand still or rise while the folder is read, but never fall.
	EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
	// The window showed icons before the folder was read to its end.
	EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
		[](int32 count) { return count > 0 && count < kEntries; }));
}

namespace {

// The third argument has the directory created if it is missing, so the path can be had before
// anything was thrown away.
std::string TrashFiles()
{
	BPath trash;
	EXPECT_EQ(find_directory(B_TRASH_DIRECTORY, &trash, true), B_OK);
	return trash.Path();
}

} // namespace

TEST_F(TrackerTest, TheTrashRequestMovesTheEntryBeforeItAnswers)
{
	std::string shown = MakeFolder("Shown");
	MakeFiles(shown, {"only"});
	std::string elsewhere = MakeFolder("Elsewhere");
	MakeFiles(elsewhere, {"not shown"});
	ASSERT_EQ(Open(shown), 2);
	ASSERT_TRUE(WaitForPoseCount(2, 1));

	// Through window 1, as the product sends it, for an entry no window
	// shows: gone by the time the answer comes.
	BMessage request = MakeTrashRequest(RefFor(elsewhere + "/not shown"));
	// The file checks after this ask once, without Eventually: a move that finished after the
	// answer would fail them.
	EXPECT_EQ(ErrorOf(Send(request)), B_OK);
	EXPECT_FALSE(Exists(elsewhere + "/not shown"));
	EXPECT_TRUE(Exists(TrashFiles() + "/not shown"));

	// Through a folder window, by index.
	BMessage byIndex(B_DELETE_PROPERTY);
	// The folder has one entry, so index 0 can mean no other.
	byIndex.AddSpecifier("Entry", 0);
	byIndex.AddSpecifier("Poses");
	byIndex.AddSpecifier("Window", 2);
	EXPECT_EQ(ErrorOf(Send(byIndex)), B_OK);
	EXPECT_FALSE(Exists(shown + "/only"));
	EXPECT_TRUE(Exists(TrashFiles() + "/only"));

	// A ref that names nothing.
	BMessage nothing = MakeTrashRequest(entry_ref(RefFor(elsewhere).device,
		[&] { struct stat st; stat(elsewhere.c_str(), &st); return st.st_ino; }(), "gone"));
	// The device and the directory are real, those of Elsewhere; the name alone is missing there.
	// The error has to come from looking up the entry.
	EXPECT_EQ(ErrorOf(Send(nothing)), B_ENTRY_NOT_FOUND);
	// The status window has no icon view to ask.
	BMessage viaStatus = MakeTrashRequest(RefFor(shown), 0);
	EXPECT_EQ(ErrorOf(Send(viaStatus)), B_BAD_SCRIPT_SYNTAX);
	// A refused request must leave the folder where it was.
	EXPECT_TRUE(Exists(shown));
}

// Runs as an ordinary user because root may write into a directory whatever its mode, and the
// refusal under test would not come about. What counts is the mode of the folder, not of the file:
// moving an entry away changes the directory that lists it.
TEST_F(TrackerTest, AReadOnlyFoldersEntryStaysWithAClearError)
{
	std::string home = testlib::MakeOrdinaryUserDir("nobody-home");
	std::string request = TRACKER_REQUEST;
	std::string tracker = testlib::BuiltProgram("Tracker");
	testlib::AsOrdinaryUser([&] {
		for (const char* sub : {"/config", "/data", "/run"})
			ASSERT_EQ(mkdir((home + sub).c_str(), 0700), 0);
		// All four point into the new home, so the Tracker started here keeps to directories this
		// user owns. With XDG_DATA_HOME at home/data, the trash would be home/data/Trash, where
		// the checks below look.
		setenv("HOME", home.c_str(), 1);
		setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
		setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
		setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
		std::string locked = home + "/Locked";
		ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
		std::ofstream(locked + "/kept") << "x";
		// Locked after the file is made, since 0555 forbids new entries as well. Reading and
		// searching stay allowed, so the window can still list the folder.
		ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
		ASSERT_EQ(system(("'" + tracker + "' '" + locked + "' 2>/dev/null").c_str()), 0);
		std::string answer = testlib::CommandOutput("'" + request + "' trash '" + locked + "/kept'");
		// The answer starts with the error as a number. An empty answer reads as 0, which is B_OK,
		// and so fails here too.
		EXPECT_EQ(atoi(answer.c_str()), B_PERMISSION_DENIED) << answer;
		EXPECT_TRUE(Exists(locked + "/kept"));
		EXPECT_FALSE(Exists(home + "/data/Trash/files/kept"));
		// The trash keeps a file and an info record for each entry; a refused move must leave
		// neither behind.
		EXPECT_FALSE(Exists(home + "/data/Trash/info/kept.trashinfo"));
		// Made writable again so that the folder's contents can be removed afterwards.
		chmod(locked.c_str(), 0755);
		testlib::CommandOutput("'" + request + "' quit");
	});
}
