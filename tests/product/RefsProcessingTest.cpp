// Folders handed to the application: the checks, the template pop-up menu
// as it is shown (items, order, icons, place), and what each choice does,
// against the fake Tracker. The menu and the alerts are answered by
// clicks and keys on the private X server.
#include "FakeTrackerControl.h"
#include "MenuDriver.h"
#include "ProductProbe.h"
#include "ScratchHome.h"
#include "ShapeFixtures.h"
#include "Xvfb.h"

#include <gtest/gtest.h>

#include <Node.h>
#include <Screen.h>

#include <dirent.h>
#include <string.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// What one run of ProcessRefs left to look at. Process() fills it; "debug" is the captured text as
// a whole, which the tests print when a check fails, and "lines" is the same text split up.
struct Outcome {
	std::vector<SeenMenu> menus;
	std::vector<SeenAlert> alerts;
	std::vector<std::string> lines;
	std::string debug;
};

// The entries of a folder in the order the file system lists them.
std::vector<std::string> ListingOrder(const std::string& folder)
{
	// readdir promises no sorting, so the expected menu order is read from the folder itself and
	// not written down in the test. A folder that cannot be opened gives an empty list.
	std::vector<std::string> names;
	DIR* dir = opendir(folder.c_str());
	while (dirent* entry = dir != nullptr ? readdir(dir) : nullptr) {
		if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
			names.push_back(entry->d_name);
	}
	if (dir != nullptr)
		closedir(dir);
	return names;
}

// GoogleTest makes a new fixture for each test, so templates, folders and the probe's settings do
// not carry over from one test to the next. A test adds templates and folders, builds a message
// with Refs(), and hands it to Process() with the menu choice and the alert buttons to press.
class RefsProcessing : public testing::Test {
protected:
	void SetUp() override
	{
		std::string error;
		if (!StartDisplay(&error))
			GTEST_FAIL() << error;
		// The order counts: this sets XDG_CONFIG_HOME, which PrepareProductFolder() reads, and the
		// templates have to be in place before the probe is made.
		UseNewSettingsFolder("refs");
		templates = PrepareProductFolder() + "/Templates";
		// remove() deletes a folder only when it is empty, as Plain is here. That leaves Look as
		// the one template a test starts with.
		fs::remove(templates + "/Plain");
		MakeTemplate("Look");
		probe.reset(new ProductProbe());
		probe->do_open = 2;
		place = testlib::MakeScratchDir("place");
		testlib::Xdotool("mousemove 300 250");
	}

	// The file "from <name>" is the template's mark: ShapedAs() looks for it in a folder to tell
	// which template was applied. An existing folder of that name is kept.
	std::string MakeTemplate(const std::string& name)
	{
		const std::string path = templates + "/" + name;
		fs::create_directories(path);
		WriteFile(path + "/from " + name, name);
		return path;
	}

	// The file "own" stands for what the user already had in the folder; it has to be there still
	// after the shaping.
	std::string MakeFolder(const std::string& name)
	{
		const std::string path = place + "/" + name;
		fs::create_directories(path);
		WriteFile(path + "/own", name);
		return path;
	}

	BMessage Refs(const std::vector<std::string>& refs, const std::string& dir_ref = "",
		uint32 what = B_REFS_RECEIVED)
	{
		return RefsMessage(what, refs, dir_ref);
	}

	// Alerts are watched outermost, so one that comes before, after or instead of the menu is
	// answered too. Without a press list the rightmost button is clicked. The message is taken by
	// value because ProcessRefs() gets a pointer it may write through.
	Outcome Process(BMessage message, const MenuChoice& choose,
		const std::vector<int>& press = {})
	{
		Outcome outcome;
		outcome.alerts = AnswerAlerts([&] {
			outcome.debug = CaptureDebug([&] {
				outcome.menus = AnswerMenus([&] { probe->ProcessRefs(&message); }, choose);
			});
		}, press);
		outcome.lines = Lines(outcome.debug);
		return outcome;
	}

	// Whether the folder was shaped as the template of that name.
	bool ShapedAs(const std::string& folder, const std::string& template_name)
	{
		return fs::exists(folder + "/from " + template_name) && fs::exists(folder + "/own");
	}

	std::unique_ptr<ProductProbe> probe;
	std::string templates;
	std::string place;
};

// The label is looked up when the menu is on screen, since the index depends on how many templates
// are listed. It is captured by value, as the returned function outlives this call.
MenuChoice Choose(const std::string& label)
{
	return [label](const SeenMenu& menu) { return ItemIndex(menu, label); };
}

MenuChoice Escape()
{
	return [](const SeenMenu&) { return kEscape; };
}

// The same list is expected for one folder, for two folders and for a window's folder without
// refs. What differs is the wording of the add command, which turns plural with two refs.
TEST_F(RefsProcessing, TheMenuListsTheTemplatesInListingOrderWithTheCommands)
{
	// Mixed case, spaces, quotes and a dollar sign: a label has to be the bare name, neither
	// sorted, escaped nor cut.
	for (const char* name : { "Zebra", "alpha", "Middle one", "Bob's \"odd\" $name" })
		MakeTemplate(name);
	WriteFile(templates + "/a file", "not a template");
	// A link to a folder elsewhere is offered under the link's own name.
	const std::string elsewhere = testlib::MakeScratchDir("elsewhere") + "/Linked look";
	fs::create_directories(elsewhere);
	fs::create_directory_symlink(elsewhere, templates + "/Via link");
	std::vector<std::string> expected_templates;
	for (const std::string& name : ListingOrder(templates)) {
		if (name != "a file")
			expected_templates.push_back(name);
	}

	const std::string one = MakeFolder("One");
	const std::string two = MakeFolder("Two");
	struct Case {
		BMessage message;
		const char* add_label;
	};
	Case cases[] = {
		{ Refs({ one }), "Add as Template…" },
		{ Refs({ one, two }), "Add as Templates…" },
		{ Refs({}, place, 'drpf'), "Add as Template…" },
	};
	for (Case& c : cases) {
		Outcome outcome = Process(c.message, Escape());
		ASSERT_EQ(outcome.menus.size(), 1u) << outcome.debug;
		const SeenMenu& menu = outcome.menus[0];
		// With Look, the four names above and the link there are six templates: the heading is
		// item 0, the templates are 1 to 6, the separator is 7 and the commands are 8 to 10.
		std::vector<std::string> labels = { "Shape as" };
		labels.insert(labels.end(), expected_templates.begin(), expected_templates.end());
		for (const char* command : { "-", c.add_label, "Settings…", "Templates…" })
			labels.push_back(command);
		EXPECT_EQ(menu.labels, labels);
		EXPECT_FALSE(menu.enabled.front()) << "the heading cannot be chosen";
		for (size_t i = 1; i < labels.size(); i++) {
			const bool is_template = i <= expected_templates.size();
			EXPECT_EQ(menu.icon_items[i], is_template) << labels[i];
			if (labels[i] != "-") {
				EXPECT_TRUE(menu.enabled[i]) << labels[i];
			}
		}
		// The plain file among the templates is reported once per run and gets no item.
		EXPECT_EQ(outcome.lines, (std::vector<std::string>{ "entry a file is not a directory!" }));
		// Escape: nothing else happens.
		EXPECT_TRUE(outcome.alerts.empty());
		EXPECT_TRUE(fs::exists(one + "/own"));
		EXPECT_FALSE(fs::exists(one + "/from Look"));
	}
}

// Each template shows its folder's Tracker icon left of its label.
TEST_F(RefsProcessing, TheTemplatesShowTheirTrackerIcons)
{
	const uint8 index = 0x2a;
	const std::string look = templates + "/Look";
	char icon[256];
	memset(icon, index, sizeof(icon));
	BNode node(look.c_str());
	// 256 bytes are 16 x 16 pixels of one byte each. All hold the same colour index, so the icon
	// is a solid square that can be counted on a screenshot.
	ASSERT_EQ(node.WriteAttr("BEOS:M:STD_ICON", 'MICN', 0, icon, sizeof(icon)), ssize_t(256));
	const rgb_color color = BScreen().ColorForIndex(index);
	// Packed as 0xRRGGBB to compare with the screenshot's pixels: red 0x10, green 0x20 and blue
	// 0x30 give 0x102030.
	const uint32_t rgb = (uint32_t(color.red) << 16) | (uint32_t(color.green) << 8) | color.blue;

	const std::string one = MakeFolder("One");
	int icon_pixels = 0;
	// This runs while the menu is open, since the answer that closes it is returned only at the
	// end.
	Outcome outcome = Process(Refs({ one }), [&](const SeenMenu& menu) {
		const BRect item = menu.frames[size_t(ItemIndex(menu, "Look"))];
		// Drawn once the menu's window is: a few screenshots cover it.
		for (int attempt = 0; attempt < 100 && icon_pixels < 256; attempt++) {
			testlib::Image shot = testlib::Screenshot();
			// Counted anew for each screenshot, so that partly drawn icons do not add up to 256.
			// The search covers the item's height and 41 columns from its left edge.
			icon_pixels = 0;
			for (int y = int(item.top); !shot.Empty() && y <= int(item.bottom); y++) {
				for (int x = int(item.left); x <= int(item.left) + 40; x++)
					icon_pixels += shot.At(x, y) == rgb;
			}
		}
		return kEscape;
	});
	ASSERT_EQ(outcome.menus.size(), 1u);
	// The loop stops at 256 or more, but the match has to be exact: a larger count would mean the
	// colour also appears outside the icon.
	EXPECT_EQ(icon_pixels, 256) << "the 16 x 16 icon at the item's left";
}

// The settings window was never shown, yet the menu opens at the pointer.
TEST_F(RefsProcessing, TheMenuOpensAtThePointer)
{
	const std::string one = MakeFolder("One");
	// Two places, because a menu with a fixed position could match one of them by chance. The
	// pointer is moved before the message is processed.
	for (BPoint pointer : { BPoint(300, 250), BPoint(620, 410) }) {
		testlib::Xdotool("mousemove " + std::to_string(int(pointer.x)) + " "
			+ std::to_string(int(pointer.y)));
		Outcome outcome = Process(Refs({ one }), Escape());
		ASSERT_EQ(outcome.menus.size(), 1u);
		EXPECT_NEAR(outcome.menus[0].where.x, pointer.x, 3);
		EXPECT_NEAR(outcome.menus[0].where.y, pointer.y, 3);
	}
}

TEST_F(RefsProcessing, ChoosingATemplateShapesEveryFolderInOrder)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	MakeTemplate("Other");
	const std::string one = MakeFolder("One");
	const std::string two = MakeFolder("Two");
	// A link to a folder: the folder it leads to is shaped, the link stays.
	const std::string three = MakeFolder("Three");
	fs::create_directory_symlink(three, place + "/Link to three");
	// Two comes before One on purpose: the order of the selection has to hold, not the order of
	// names or of creation.
	Outcome outcome = Process(Refs({ two, one, place + "/Link to three" }), Choose("Look"));
	ASSERT_EQ(outcome.menus.size(), 1u);
	EXPECT_TRUE(outcome.alerts.empty());
	for (const std::string& folder : { one, two, three }) {
		EXPECT_TRUE(ShapedAs(folder, "Look")) << folder << "\n" << outcome.debug;
		EXPECT_FALSE(fs::exists(folder + "/from Other"));
	}
	EXPECT_TRUE(fs::is_symlink(place + "/Link to three"));
	// The link is logged as Three, the name of the folder it leads to.
	const std::vector<std::string> order = LinesStarting(outcome.lines, "ShapeRef(");
	// Each folder's line, then the shaping's own.
	EXPECT_EQ(order, (std::vector<std::string>{ "ShapeRef(Two, Look)", "ShapeRef(Two, Look)",
		"ShapeRef(One, Look)", "ShapeRef(One, Look)", "ShapeRef(Three, Look)",
		"ShapeRef(Three, Look)" })) << outcome.debug;
}

// With nothing selected the window's own folder is shaped.
TEST_F(RefsProcessing, WithoutRefsTheWindowsFolderIsShaped)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	const std::string folder = MakeFolder("Window folder");
	Outcome outcome = Process(Refs({}, folder), Choose("Look"));
	ASSERT_EQ(outcome.menus.size(), 1u);
	EXPECT_TRUE(ShapedAs(folder, "Look")) << outcome.debug;
	// One line here, against two for each folder that comes in as a ref: the line written per ref
	// is missing.
	EXPECT_EQ(LinesStarting(outcome.lines, "ShapeRef("),
		(std::vector<std::string>{ "ShapeRef(Window folder, Look)" }));
}

// A template named like a command is a template like any other.
TEST_F(RefsProcessing, ATemplateNamedLikeACommandIsShapedAsATemplate)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	const char* const names[] = { "Settings…", "Templates…", "Add as Template…",
		"Add as Templates…" };
	for (const char* name : names) {
		SCOPED_TRACE(name);
		MakeTemplate(name);
		// A fresh folder for each name, so that the mark found in it comes from this round. The
		// templates of earlier rounds stay in the menu.
		const std::string folder = MakeFolder(std::string("For ") + name);
		// The first item of that label is the template's: the templates
		// come before the commands.
		Outcome outcome = Process(Refs({ folder }), Choose(name));
		ASSERT_EQ(outcome.menus.size(), 1u);
		// An icon marks the chosen item as a template, since the commands have none. The checks
		// below rule out what the commands of these names would do: ask, open the Templates folder
		// or show the settings.
		EXPECT_TRUE(outcome.menus[0].icon_items[size_t(ItemIndex(outcome.menus[0], name))]);
		EXPECT_TRUE(ShapedAs(folder, name)) << outcome.debug;
		EXPECT_TRUE(outcome.alerts.empty()) << "no move-or-copy question";
		EXPECT_TRUE(LinesStarting(tracker.Journal(), "REFS " + templates).empty());
		EXPECT_FALSE(probe->show_settings);
	}
}

TEST_F(RefsProcessing, TheCommandsDoWhatTheySay)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	const std::string folder = MakeFolder("One");
	const auto before = TreeManifest(place);

	// The last of the items: "Templates…".
	Outcome opened = Process(Refs({ folder }), [](const SeenMenu& menu) {
		return int(menu.labels.size()) - 1;
	});
	EXPECT_TRUE(tracker.WaitForRequest("REFS " + templates)) << opened.debug;
	// Checked before "Settings…" is chosen, as nothing in this test sets the flag back afterwards.
	EXPECT_FALSE(probe->show_settings);

	Outcome settings = Process(Refs({ folder }), [](const SeenMenu& menu) {
		return int(menu.labels.size()) - 2;
	});
	EXPECT_TRUE(probe->show_settings);

	// "Add as Template…": the move-or-copy question, answered Cancel.
	Outcome add = Process(Refs({ folder }), Choose("Add as Template…"), { 0 });
	ASSERT_EQ(add.alerts.size(), 1u);
	EXPECT_EQ(add.alerts[0].text, "Would you like to Move or Copy\nto the Templates folder?");
	EXPECT_EQ(CountLines(add.lines, "MoveCopyTemplates()"), 1);

	// Covers all three commands at once: the manifest was taken before the first of them.
	EXPECT_EQ(TreeManifest(place), before);
	EXPECT_FALSE(fs::exists(templates + "/One"));
}

// "Add as Templates…" asks once, then the folders are templates.
TEST_F(RefsProcessing, AddAsTemplatesCopiesTheFoldersIntoTheTemplatesFolder)
{
	const std::string one = MakeFolder("One");
	const std::string two = MakeFolder("Two");
	// The buttons are numbered from the left: 0 Cancel, 1 Move, 2 Copy. One press is enough for
	// two folders, as the question comes once for the whole selection.
	Outcome outcome = Process(Refs({ one, two }), Choose("Add as Templates…"), { 2 /* Copy */ });
	ASSERT_EQ(outcome.menus.size(), 1u);
	ASSERT_EQ(outcome.alerts.size(), 1u) << outcome.debug;
	EXPECT_EQ(outcome.alerts[0].buttons, (std::vector<std::string>{ "Cancel", "Move", "Copy" }));
	EXPECT_EQ(FileData(templates + "/One/own"), "One");
	EXPECT_EQ(FileData(templates + "/Two/own"), "Two");
	EXPECT_TRUE(fs::exists(one + "/own")) << "copied, not moved";
	EXPECT_FALSE(fs::exists(one + "/from Look"));
}

TEST_F(RefsProcessing, AnEntryThatIsNoFolderStopsEverything)
{
	const std::string a = MakeFolder("A");
	const std::string b = MakeFolder("B");
	const std::string c = MakeFolder("C");
	const std::string file = place + "/notes.txt";
	WriteFile(file, "a file");
	// A link to a file is named by the file it leads to.
	fs::create_symlink(file, place + "/Link to notes");
	const auto before = TreeManifest(place);
	// The file stands first, third and last, and once behind a link. Wherever it is, no menu may
	// open and the good folders, even those before it, have to stay as they were.
	const std::vector<std::vector<std::string>> selections = {
		{ file, a, b, c }, { a, b, file, c }, { a, b, c, file }, { a, place + "/Link to notes" },
	};
	for (const auto& selection : selections) {
		Outcome outcome = Process(Refs(selection), Choose("Look"));
		EXPECT_TRUE(outcome.menus.empty());
		ASSERT_EQ(outcome.alerts.size(), 1u);
		EXPECT_EQ(outcome.alerts[0].title, "Nookwrangler Error");
		EXPECT_EQ(outcome.alerts[0].text,
			"'notes.txt' is not a folder.\nNookwrangler can only handle folders.");
		EXPECT_EQ(outcome.alerts[0].buttons, (std::vector<std::string>{ "I see" }));
	}
	EXPECT_EQ(TreeManifest(place), before);
}

TEST_F(RefsProcessing, RefusedFoldersAndEmptyMessagesShowNoMenu)
{
	const std::string folder = MakeFolder("Fine");
	const std::string desktop = std::string(getenv("HOME")) + "/Desktop";
	fs::create_directories(desktop);
	// The good folder comes first, yet it is not shaped either: one refused folder ends the whole
	// request before the menu.
	Outcome refused = Process(Refs({ folder, desktop }), Choose("Look"));
	EXPECT_TRUE(refused.menus.empty());
	ASSERT_EQ(refused.alerts.size(), 1u);
	EXPECT_NE(refused.alerts[0].text.find("vital system folder"), std::string::npos);

	// Neither "refs" nor "dir_ref": refused without a word.
	Outcome empty = Process(BMessage('drpf'), Choose("Look"));
	EXPECT_TRUE(empty.menus.empty());
	EXPECT_TRUE(empty.alerts.empty());
	EXPECT_TRUE(empty.lines.empty()) << empty.debug;
	EXPECT_FALSE(fs::exists(folder + "/from Look"));
}

TEST_F(RefsProcessing, ATemplatesFolderOfFilesOpensThenExplains)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	// With Look gone only files are left, so there is no template to offer.
	fs::remove_all(templates + "/Look");
	WriteFile(templates + "/first.txt", "1");
	WriteFile(templates + "/second.txt", "2");
	const std::string folder = MakeFolder("One");
	// The clock covers the whole run, with the answering of the alert, so the check below is a
	// lower bound and not an exact delay.
	const auto start = std::chrono::steady_clock::now();
	Outcome outcome;
	outcome.alerts = AnswerAlerts([&] {
		outcome.debug = CaptureDebug([&] {
			BMessage message = Refs({ folder });
			outcome.menus = AnswerMenus([&] { probe->ProcessRefs(&message); }, Escape());
		});
	});
	outcome.lines = Lines(outcome.debug);
	EXPECT_TRUE(outcome.menus.empty());
	ASSERT_EQ(outcome.alerts.size(), 1u);
	EXPECT_EQ(outcome.alerts[0].text,
		"You need some templates first.\nCome back when you've created them.");
	EXPECT_EQ(outcome.alerts[0].buttons, (std::vector<std::string>{ "I will" }));
	EXPECT_GE(std::chrono::steady_clock::now() - start, 1s) << "the alert follows a second later";
	EXPECT_EQ(LinesStarting(tracker.Journal(), "REFS "),
		(std::vector<std::string>{ "REFS " + templates }));
	EXPECT_EQ(CountLines(outcome.lines, "entry first.txt is not a directory!"), 1);
	EXPECT_EQ(CountLines(outcome.lines, "entry second.txt is not a directory!"), 1);
}

// The third of five folders, a link, leads nowhere by the time its turn
// comes (it now points at itself): the two before it are shaped, it and
// the two after it are not.
TEST_F(RefsProcessing, AFolderThatCannotBeSetUpWhenItsTurnComesEndsTheShaping)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	std::vector<std::string> folders;
	for (int i = 1; i <= 5; i++)
		folders.push_back(MakeFolder("Folder " + std::to_string(i)));
	// The real folder is kept aside, to check at the end that it was not shaped through the link.
	const std::string target = folders[2];
	folders[2] = place + "/Link to 3";
	fs::create_directory_symlink(target, folders[2]);
	// The link is swapped while the menu is open: after the checks that come before the menu,
	// which it passed as a good link, and before the shaping. Its relative target is looked up in
	// its own folder, so it leads to itself.
	Outcome outcome = Process(Refs(folders), [&](const SeenMenu& menu) {
		fs::remove(folders[2]);
		fs::create_symlink("Link to 3", folders[2]);
		return ItemIndex(menu, "Look");
	});
	ASSERT_EQ(outcome.menus.size(), 1u);
	EXPECT_TRUE(ShapedAs(folders[0], "Look")) << outcome.debug;
	EXPECT_TRUE(ShapedAs(folders[1], "Look"));
	for (const std::string& folder : { target, folders[3], folders[4] })
		EXPECT_FALSE(fs::exists(folder + "/from Look")) << folder;
	EXPECT_EQ(LinesStarting(outcome.lines, "!!!!!!!!!! SetTo() : ").size(), 1u) << outcome.debug;
	// Two folders with two lines each; the broken link ends the run before it gets a line of its
	// own.
	EXPECT_EQ(LinesStarting(outcome.lines, "ShapeRef(").size(), 4u);
}

} // namespace
