// Shaping a folder as a template, against the fake Tracker: what ends up
// on disk (entries, attributes, the Trash), the trace it writes, the
// requests the Tracker got, and the alerts for the failures that leave
// the user's entries somewhere other than asked.
#include "FakeTrackerControl.h"
#include "ProductProbe.h"
#include "ScratchHome.h"
#include "ShapeFixtures.h"

#include <gtest/gtest.h>

#include <Node.h>

#include <sys/xattr.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The attribute that the trace's "copyattr -n _trk/pinfo_le" copies, under its xattr name, which
// has "user." in front.
const char* const kPosition = "user._trk/pinfo_le";

// What one call of ShapeRef() gave back. The lines are the debug text split up for exact checks;
// the text itself is kept to be printed when a check fails.
struct Outcome {
	status_t status = B_OK;
	std::string debug;
	std::vector<std::string> lines;
	std::vector<SeenAlert> alerts;
};

class ShapeRef : public testing::Test {
protected:
	void SetUp() override
	{
		std::string error;
		if (!StartDisplay(&error))
			GTEST_FAIL() << error;
		UseNewSettingsFolder("shape");
		templates = PrepareProductFolder() + "/Templates";
		probe.reset(new ProductProbe());
		// With 2 no window is reopened, even if one was open before. The tests that need another
		// choice set it themselves.
		probe->do_open = 2;
		trash = std::string(getenv("XDG_DATA_HOME")) + "/Trash";
		// Anything an earlier test left in the Trash would spoil the exact listings made of it
		// below.
		fs::remove_all(trash);
		place = testlib::MakeScratchDir("place");
		MakeTemplate();
		folder = place + "/Docs";
		MakeFolder(folder);
	}

	// The template: a look in attributes, entries of its own, one of them
	// named like an entry of the folder, and a position of its own.
	void MakeTemplate()
	{
		look = templates + "/Look";
		fs::create_directories(look + "/Template sub");
		WriteFile(look + "/Template note", "from the template");
		// MakeFolder() writes a file of the same name holding "mine", so the content alone tells
		// which of the two survived.
		WriteFile(look + "/Shared", "template");
		WriteFile(look + "/Template sub/inner", "inner");
		BNode node(look.c_str());
		BRect frame(10, 20, 300, 400);
		node.WriteAttr("_trk/windframe", B_RECT_TYPE, 0, &frame, sizeof(frame));
		const char icon[256] = { 1, 2, 3 };
		node.WriteAttr("BEOS:M:STD_ICON", 'MICN', 0, icon, sizeof(icon));
		// The template and the folder get different position values, so a test can tell whose
		// position ended up on the shaped folder.
		SetXattr(look, kPosition, "template position");
	}

	// Gives the folder one entry of each kind that has to survive the move: a file with an
	// attribute, a subfolder with content and a relative link. create_symlink() throws if the link
	// is already there, so a test that calls this again removes the old folder first.
	void MakeFolder(const std::string& path)
	{
		fs::create_directories(path + "/Sub");
		WriteFile(path + "/Shared", "mine");
		WriteFile(path + "/own.txt", "own");
		WriteFile(path + "/Sub/deep.txt", "deep");
		SetXattr(path + "/own.txt", "user.note", "kept");
		fs::create_symlink("own.txt", path + "/link");
		SetXattr(path, kPosition, "folder position");
	}

	// Runs one shaping inside two wrappers: the inner one captures the debug output, the outer one
	// answers and collects the alerts raised meanwhile. ref_out receives the ref as ShapeRef()
	// left it, which for a link is no longer the ref that was passed in.
	Outcome Shape(const std::string& path, const char* template_name = "Look",
		entry_ref* ref_out = nullptr)
	{
		Outcome outcome;
		entry_ref ref;
		EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
		outcome.alerts = AnswerAlerts([&] {
			outcome.debug = CaptureDebug([&] { outcome.status = probe->ShapeRef(&ref, template_name); });
		});
		outcome.lines = Lines(outcome.debug);
		if (ref_out != nullptr)
			*ref_out = ref;
		return outcome;
	}

	// The folder's entries after a clean shaping: the template's and its own.
	void ExpectUnion(const std::string& shaped, const std::string& shared)
	{
		// The template brings three names and the folder four, with "Shared" in both, which makes
		// six. The listing is compared as a whole, so an extra entry fails too.
		EXPECT_EQ(Listing(shaped), (std::map<std::string, std::string>{
			{ "Template note", "file" }, { "Template sub", "dir" }, { "Shared", "file" },
			{ "own.txt", "file" }, { "Sub", "dir" }, { "link", "link" } }));
		// The caller says whose "Shared" is expected: "mine" normally, "template" when clobbering
		// is on.
		EXPECT_EQ(FileData(shaped + "/Shared"), shared);
		EXPECT_EQ(FileData(shaped + "/Sub/deep.txt"), "deep");
		EXPECT_EQ(FileData(shaped + "/Template sub/inner"), "inner");
		EXPECT_EQ(fs::read_symlink(shaped + "/link"), "own.txt");
		EXPECT_EQ(Xattrs(shaped + "/own.txt").at("user.note"), "kept");
	}

	std::unique_ptr<ProductProbe> probe;
	std::string templates;
	std::string look;
	std::string trash;
	// The parent of the folder. The temporary copy is made here as well, so listings of it show
	// whether one was left behind.
	std::string place;
	std::string folder;
};

TEST_F(ShapeRef, TheFolderTakesTheTemplatesLookInPlace)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	Outcome outcome = Shape(folder);
	EXPECT_EQ(outcome.status, B_OK) << outcome.debug;
	EXPECT_TRUE(outcome.alerts.empty());

	ExpectUnion(folder, "mine");
	// The folder's position went to the template, and from there with all
	// the template's attributes to the shaped folder.
	EXPECT_EQ(Xattrs(look).at(kPosition), "folder position");
	EXPECT_EQ(Xattrs(folder), Xattrs(look));
	EXPECT_EQ(Listing(place), (std::map<std::string, std::string>{ { "Docs", "dir" } }));
	// The emptied folder is in the Trash, the template's entry it replaced
	// is gone.
	EXPECT_EQ(Listing(trash + "/files"), (std::map<std::string, std::string>{ { "Docs", "dir" } }));
	EXPECT_TRUE(Listing(trash + "/files/Docs").empty());
	EXPECT_NE(FileData(trash + "/info/Docs.trashinfo").find("Path=" + folder), std::string::npos);

	// The whole trace is compared, order included. The position must reach the template before the
	// template is copied; the other way round the shaped folder would carry "template position".
	// "loop: 0" shows that the first poll was enough.
	const std::vector<std::string> trace = {
		"ShapeRef(Docs, Look)",
		"original_name: Docs",
		"new_name: New Docs",
		"original_path: " + folder,
		"original_path_string: \"" + folder + "\"",
		"original_parent_path: " + place,
		"template_path_string: \"" + look + "\"",
		"new_path_string: \"" + place + "/New Docs\"",
		"copy X/Y position: ",
		"copyattr -n _trk/pinfo_le \"" + folder + "\" \"" + look + "\"",
		"copy template -> temp: ",
		"copyattr -d -r \"" + look + "\" \"" + place + "/New Docs\"",
		"loop: 0",
		"was_open == false",
	};
	EXPECT_EQ(outcome.lines, trace) << outcome.debug;
	// The journal is compared as a whole: one path query and one PDEL that names the folder by its
	// full path, and no other request.
	EXPECT_EQ(tracker.Journal(), (std::vector<std::string>{ PathQuery(1),
		"PDEL Entry{" + folder + "}|Poses|Window[1]" }));
}

TEST_F(ShapeRef, TheTemporaryNameSkipsNamesTakenByAnyKindOfEntry)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	WriteFile(place + "/New Docs", "a file");
	// The link's target does not exist, so a test that follows links would take the name for free.
	// With "New Docs" held by a file and this name by the link, the next candidate is "Docs
	// (temporary 3)".
	fs::create_symlink("nowhere", place + "/Docs (temporary 2)");
	Outcome outcome = Shape(folder);
	EXPECT_EQ(outcome.status, B_OK);
	EXPECT_EQ(CountLines(outcome.lines, "new_name: Docs (temporary 3)"), 1) << outcome.debug;
	EXPECT_EQ(FileData(place + "/New Docs"), "a file");
	EXPECT_EQ(fs::read_symlink(place + "/Docs (temporary 2)"), "nowhere");
	ExpectUnion(folder, "mine");
	// The shaped copy has taken the folder's name, so nothing may remain under the temporary one.
	EXPECT_FALSE(fs::exists(place + "/Docs (temporary 3)"));
}

TEST_F(ShapeRef, ClobberLeavesTheTemplatesEntryAndTrashesTheFolders)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	probe->do_clobber = true;
	Outcome outcome = Shape(folder);
	EXPECT_EQ(outcome.status, B_OK);
	ExpectUnion(folder, "template");
	// The folder's own file was not moved over the template's, so it went to the Trash along with
	// the folder.
	EXPECT_EQ(FileData(trash + "/files/Docs/Shared"), "mine");
}

TEST_F(ShapeRef, DeletingTheFolderInsteadOfTrashingIt)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	probe->do_move = false;
	probe->do_open = 3;
	Outcome outcome = Shape(folder);
	EXPECT_EQ(outcome.status, B_OK);
	ExpectUnion(folder, "mine");
	EXPECT_FALSE(fs::exists(trash + "/files"));
	// Without the Trash the Tracker gets no request at all, neither the PDEL nor the path query
	// that comes before it.
	EXPECT_TRUE(tracker.Journal().empty());
	EXPECT_EQ(outcome.lines.back(), "was_open == false");
}

// The folder keeps an entry (clobbering is on), so it cannot be deleted:
// the shaped copy keeps its temporary name and the user is told where the
// entries are.
TEST_F(ShapeRef, AFolderThatCannotBeDeletedIsReported)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	probe->do_move = false;
	probe->do_clobber = true;
	Outcome outcome = Shape(folder);
	EXPECT_NE(outcome.status, B_OK);
	// ASSERT, because the checks below index the first alert and would read past the end of an
	// empty vector.
	ASSERT_EQ(outcome.alerts.size(), 1u) << outcome.debug;
	EXPECT_EQ(outcome.alerts[0].title, "Nookwrangler Error");
	EXPECT_EQ(outcome.alerts[0].text, "'Docs' could not be deleted.\n\nIts contents are now in "
		"'New Docs', in " + place + ".\nThe entries whose names the template already had stay "
		"in 'Docs'.");
	EXPECT_EQ(outcome.alerts[0].buttons, std::vector<std::string>{ "I see" });
	EXPECT_EQ(CountLines(outcome.lines, "original_entry.Remove() : Directory not empty"), 1)
		<< outcome.debug;
	// "Shared" stayed behind because the template already had that name; it is what keeps the
	// folder from being removed. The other entries have moved to the copy.
	EXPECT_EQ(Listing(folder), (std::map<std::string, std::string>{ { "Shared", "file" } }));
	EXPECT_EQ(FileData(place + "/New Docs/own.txt"), "own");
	EXPECT_EQ(FileData(place + "/New Docs/Shared"), "template");
	// Nothing after the disposal ran.
	EXPECT_EQ(CountLines(outcome.lines, "was_open == false"), 0);
}

TEST_F(ShapeRef, TheIconPositionComesFromTheFolderOrNowhere)
{
	const struct {
		const char* what;
		bool keep;
		bool folder_has_position;
		const char* expected;  // nullptr: no position at all
	} cases[] = {
		{ "kept", true, true, "folder position" },
		// Not the template's, nor that of whichever folder went before.
		{ "kept, but the folder has none", true, false, nullptr },
		{ "new position", false, true, nullptr },
	};
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	for (const auto& c : cases) {
		// After a round the path holds the shaped folder with the template's entries, so each case
		// starts from a newly made one.
		fs::remove_all(folder);
		MakeFolder(folder);
		// Each round overwrites or removes the template's own position, so it is put back first.
		// Otherwise the later cases could not show that it is not used.
		SetXattr(look, kPosition, "template position");
		if (!c.folder_has_position)
			removexattr(folder.c_str(), kPosition);
		probe->do_keep_position = c.keep;
		Outcome outcome = Shape(folder);
		EXPECT_EQ(outcome.status, B_OK) << c.what;
		auto shaped = Xattrs(folder);
		auto kept = Xattrs(look);
		if (c.expected != nullptr) {
			EXPECT_EQ(shaped[kPosition], c.expected) << c.what;
			EXPECT_EQ(kept[kPosition], c.expected) << c.what;
		} else {
			// count() looks without changing the map. Reading with [] would insert an empty value
			// under the missing name.
			EXPECT_EQ(shaped.count(kPosition), 0u) << c.what;
			EXPECT_EQ(kept.count(kPosition), 0u) << c.what;
		}
		EXPECT_EQ(shaped, kept) << c.what;
		// The copy of the position runs only when it is wanted and the folder has one, so the
		// three cases expect 1, 0 and 0 such lines.
		EXPECT_EQ(CountLines(outcome.lines, "copy X/Y position: "),
			c.keep && c.folder_has_position ? 1 : 0) << c.what;
	}
}

TEST_F(ShapeRef, ALinkToAFolderShapesTheFolderAndStaysALink)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	fs::create_directory_symlink("Docs", place + "/Link to Docs");
	entry_ref ref;
	Outcome outcome = Shape(place + "/Link to Docs", "Look", &ref);
	EXPECT_EQ(outcome.status, B_OK);
	EXPECT_EQ(outcome.lines.front(), "ShapeRef(Link to Docs, Look)");
	EXPECT_EQ(CountLines(outcome.lines, "original_name: Docs"), 1);
	// ShapeRef() changed the caller's ref from the link to the folder it leads to.
	EXPECT_EQ(std::string(ref.name), "Docs");
	// The link's target is the relative name "Docs". The shaped folder ends up with that same
	// name, so the link leads to it without being touched.
	EXPECT_EQ(fs::read_symlink(place + "/Link to Docs"), "Docs");
	ExpectUnion(folder, "mine");
}

TEST_F(ShapeRef, AnEmptyFolderAndATemplateByLink)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	std::string empty = place + "/Empty";
	fs::create_directory(empty);
	fs::create_directory_symlink(look, templates + "/Look link");
	Outcome outcome = Shape(empty, "Look link");
	EXPECT_EQ(outcome.status, B_OK) << outcome.debug;
	// The trace shows the path of the real template, not of the link.
	EXPECT_EQ(CountLines(outcome.lines, "template_path_string: \"" + look + "\""), 1);
	// The new folder has no position, so the template loses its own as well, as in the case "kept,
	// but the folder has none". Both trees can therefore match completely, attributes of the top
	// included.
	EXPECT_EQ(TreeManifest(empty), TreeManifest(look));
}

TEST_F(ShapeRef, AFolderGoneBeforeItsTurnIsSkipped)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	std::string gone = place + "/Gone";
	std::string file = place + "/Now a file";
	fs::create_directory(gone);
	fs::create_directory(file);
	entry_ref gone_ref, file_ref;
	// The refs are made while both folders still exist. An entry_ref holds the parent directory
	// and a name, so it can outlive the entry and later meet a file of the same name.
	ASSERT_EQ(get_ref_for_path(gone.c_str(), &gone_ref), B_OK);
	ASSERT_EQ(get_ref_for_path(file.c_str(), &file_ref), B_OK);
	fs::remove(gone);
	fs::remove(file);
	WriteFile(file, "plain");
	auto before = Xattrs(look);
	const std::pair<entry_ref*, status_t> cases[] = { { &gone_ref, B_ENTRY_NOT_FOUND },
		{ &file_ref, B_NOT_A_DIRECTORY } };
	for (auto [ref, expected] : cases) {
		status_t status = B_OK;
		std::string debug = CaptureDebug([&] { status = probe->ShapeRef(ref, "Look"); });
		EXPECT_EQ(status, expected);
		// Exactly two lines: the call and the reason for skipping. Any further step would add a
		// line to the trace.
		EXPECT_EQ(debug, "ShapeRef(" + std::string(ref->name) + ", Look)\nShapeRef(): '"
			+ ref->name + "' is no longer a folder, skipped\n");
	}
	EXPECT_EQ(Listing(place), (std::map<std::string, std::string>{ { "Docs", "dir" },
		{ "Now a file", "file" } }));
	// The check for a folder has to come before the position step, which would otherwise already
	// have changed the template.
	EXPECT_EQ(Xattrs(look), before);
	EXPECT_TRUE(tracker.Journal().empty());
}

// A folder of the folder clashes with a non-empty one of the template:
// the move stops there, and the user learns that the entries are split.
TEST_F(ShapeRef, AMoveThatFailsMidwayIsReported)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	fs::create_directories(look + "/Sub");
	// This file makes the clash real: a rename can replace an empty directory but fails on one
	// that holds something.
	WriteFile(look + "/Sub/template.txt", "t");
	std::map<std::string, std::map<std::string, std::string>> entries;
	// Records each entry in full before the shaping, to be compared with both places afterwards.
	for (const auto& [name, kind] : Listing(folder))
		entries[name] = TreeManifest(folder + "/" + name);
	Outcome outcome = Shape(folder);
	EXPECT_NE(outcome.status, B_OK);
	ASSERT_EQ(outcome.alerts.size(), 1u) << outcome.debug;
	EXPECT_EQ(outcome.alerts[0].title, "Nookwrangler Error");
	EXPECT_EQ(outcome.alerts[0].text, "'Docs' could not be shaped: not all of its contents could "
		"be moved (Directory not empty).\n\nIts contents are now split between 'Docs' and "
		"'New Docs', both in " + place + ".");
	EXPECT_EQ(CountLines(outcome.lines, "original_content_entry.MoveTo() : Directory not empty"),
		1);
	EXPECT_TRUE(fs::exists(place + "/New Docs/Template note"));
	EXPECT_TRUE(LinesStarting(tracker.Journal(), "PDEL").empty());
	// Every entry of the folder is whole in exactly one of the two folders.
	for (const auto& [name, manifest] : entries) {
		// Adds two comparisons: 1 means whole in one place, 0 lost or damaged, 2 present twice. A
		// missing path gives an empty manifest, which never equals a recorded one, since that
		// holds at least the entry itself.
		int found = (TreeManifest(folder + "/" + name) == manifest)
			+ (TreeManifest(place + "/New Docs/" + name) == manifest);
		EXPECT_EQ(found, 1) << name;
	}
}

// The Tracker refuses the Trash, or there is none: after the 250 polls the
// user is told where the entries are.
TEST_F(ShapeRef, AFolderThatDoesNotGoToTheTrashIsReported)
{
	for (bool running : { true, false }) {
		std::unique_ptr<FakeTracker> tracker;
		if (running) {
			tracker.reset(new FakeTracker);
			ASSERT_TRUE(tracker->Running());
			tracker->Set({}, "refuse");
		}
		fs::remove_all(folder);
		// The round before left its copy here. The name would then be taken, the next copy would
		// get another one, and the alert's text would not match.
		fs::remove_all(place + "/New Docs");
		MakeFolder(folder);
		Outcome outcome = Shape(folder);
		EXPECT_NE(outcome.status, B_OK) << running;
		// The polls are counted from 0, so the last of 250 prints 249.
		EXPECT_EQ(CountLines(outcome.lines, "loop: 249"), 1) << running;
		EXPECT_EQ(CountLines(outcome.lines, "loop: 250"), 0) << running;
		ASSERT_EQ(outcome.alerts.size(), 1u) << running;
		EXPECT_EQ(outcome.alerts[0].text, "'Docs' could not be moved to the Trash.\n\nIts "
			"contents are now in 'New Docs', in " + place + ".");
		EXPECT_TRUE(Listing(folder).empty());
		// The entries were moved before the Trash was asked, so the copy is complete, only still
		// under its temporary name.
		ExpectUnion(place + "/New Docs", "mine");
		EXPECT_EQ(CountLines(outcome.lines, "was_open == false"), 0);
	}
}

// Reopening as do_open says, with the window opened by the Tracker after
// the rename, waited for and cleaned up.
TEST_F(ShapeRef, TheWindowIsReopenedAsTheSettingsSay)
{
	const struct {
		// The choice under test: 1 opens the window although none was open, 2 leaves it closed
		// although one was, and 3 goes by whether it was open before.
		int8 open;
		bool open_before;
		bool reopened;
	} cases[] = {
		{ 1, false, true },
		{ 2, true, false },
		{ 3, false, false },
		{ 3, true, true },
	};
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	// Makes a reopened window get a clean-up as well, so the Tcla request can serve as proof that
	// the window was found.
	probe->do_clean_up = true;
	for (const auto& c : cases) {
		std::string what = "do_open " + std::to_string(c.open) + (c.open_before ? ", open" : "");
		fs::remove_all(folder);
		MakeFolder(folder);
		// The window of the parent comes first, which is why the folder's window is expected as
		// Window[2] below.
		std::vector<FakeWindow> windows = { FakeWindow{place} };
		if (c.open_before)
			windows.push_back(FakeWindow{folder});
		tracker.Set(windows);
		// The journal keeps growing over the rounds, so its length is noted here and the older
		// requests are cut off after the shaping.
		size_t before = tracker.Journal().size();
		probe->do_open = c.open;
		// The Tracker opens the window once the shaped folder has its name.
		std::atomic<bool> done(false);
		std::thread opener([&] {
			// The folder's name alone says nothing, as the old folder has it too. "Template note"
			// comes from the template only, so it appears under this path once the shaped copy has
			// taken the name.
			while (!done && !fs::exists(folder + "/Template note"))
				std::this_thread::sleep_for(5ms);
			if (!done)
				tracker.Open(FakeWindow{folder});
		});
		Outcome outcome = Shape(folder);
		// Must be set before join(): if the shaping failed, the file never appears, and the thread
		// would otherwise wait for it for good.
		done = true;
		opener.join();
		EXPECT_EQ(outcome.status, B_OK) << what;
		EXPECT_EQ(CountLines(outcome.lines, c.open_before ? "was_open == true"
			: "was_open == false"), 1) << what;
		std::vector<std::string> journal = tracker.Journal();
		journal.erase(journal.begin(), journal.begin() + before);
		if (c.reopened) {
			EXPECT_EQ(CountLines(outcome.lines, "WaitForOpeningFolder()"), 1) << what;
			EXPECT_EQ(CountLines(outcome.lines, " woohoo !"), 1) << what << outcome.debug;
			EXPECT_EQ(outcome.lines.back(), "CleanUpWindow()") << what;
			// The whole list is compared, so a second clean-up request would fail the test just as
			// a missing one would.
			EXPECT_EQ(LinesStarting(journal, "Tcla"),
				std::vector<std::string>{ "Tcla Poses|Window[2]" }) << what;
		} else {
			EXPECT_EQ(outcome.lines.back(), c.open_before ? "was_open == true"
				: "was_open == false") << what;
			EXPECT_TRUE(LinesStarting(journal, "Tcla").empty()) << what;
		}
		ExpectUnion(folder, "mine");
	}
}

} // namespace

namespace {

// Looks that other file managers keep travel with the template like any
// attribute or entry: Dolphin's view properties (an xattr and a
// .directory file), GIO's metadata where it is kept as xattrs, and a
// Windows-style desktop.ini.
TEST_F(ShapeRef, LooksKeptByOtherFileManagersTravelToo)
{
	const std::map<std::string, std::string> foreign = {
		{ "user.kde.fm.viewproperties#1", "<?xml version=\"1.0\"?><ViewProperties><ViewMode>1</ViewMode></ViewProperties>" },
		{ "user.xdg.comment", "Holiday pictures" },
		{ "user.metadata::custom-icon", "file:///usr/share/icons/hicolor/48x48/apps/folder.png" },
		{ "user.metadata::nautilus-icon-view-sort-by", "name" },
	};
	for (const auto& [name, value] : foreign)
		SetXattr(look, name, value);
	WriteFile(look + "/.directory", "[Dolphin]\nViewMode=1\nPreviewsShown=true\n");
	// WriteFile() and FileData() work in binary mode, so the \r\n line ends can be compared byte
	// for byte.
	WriteFile(look + "/desktop.ini", "[.ShellClassInfo]\r\nIconResource=folder.ico,0\r\n");

	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	Outcome outcome = Shape(folder);
	ASSERT_EQ(outcome.status, B_OK) << outcome.debug;

	std::map<std::string, std::string> shaped = Xattrs(folder);
	// A missing attribute is inserted as an empty string by [], which still fails here, since none
	// of the values above is empty.
	for (const auto& [name, value] : foreign)
		EXPECT_EQ(shaped[name], value) << name;
	EXPECT_EQ(FileData(folder + "/.directory"), "[Dolphin]\nViewMode=1\nPreviewsShown=true\n");
	EXPECT_EQ(FileData(folder + "/desktop.ini"), "[.ShellClassInfo]\r\nIconResource=folder.ico,0\r\n");
	// The folder's own entries must still be there alongside the files that came with the
	// template.
	EXPECT_EQ(FileData(folder + "/own.txt"), "own");
}

} // namespace
