// Shaping with the platform's Tracker under a private X server: the
// shaped folder's attributes (as getfattr reads them) equal the
// template's, its entries are the union, the old folder is in the
// freedesktop Trash and trash-restore brings it back, and a reopened
// window shows the template's frame, background and icon places.
#include "FakeTrackerControl.h"
#include "MissingTool.h"
#include "ProductFixtures.h"
#include "ProductProbe.h"
#include "ScratchHome.h"
#include "ShapeFixtures.h"
#include "Xvfb.h"

#include <gtest/gtest.h>

#include <AppDefs.h>
#include <GraphicsDefs.h>
#include <Messenger.h>
#include <Node.h>
#include <Rect.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const char* const kTrackerSignature = "application/x-vnd.Be-TRAK";
const BRect kTemplateFrame(140, 110, 539, 409);
const rgb_color kTemplateColor = { 40, 160, 90, 255 };
const BPoint kNotePlace(240, 140);

// getfattr's dump of a node, without the line that names it.
std::string AttributeDump(const std::string& path)
{
	std::string dump = testlib::CommandOutput("getfattr -d -m - -e hex --absolute-names '"
		+ path + "' 2>&1");
	size_t first_line = dump.find('\n');
	return first_line == std::string::npos ? dump : dump.substr(first_line + 1);
}

BPoint StoredPlace(const std::string& path)
{
	BNode node(path.c_str());
	BPoint place(-1, -1);
	node.ReadAttr("_trk/pinfo_le", B_POINT_TYPE, 0, &place, sizeof(place));
	return place;
}

// Whether a window of the Tracker shows the folder.
bool ShowsFolder(const entry_ref& folder)
{
	BMessenger tracker(kTrackerSignature);
	for (int32 i = 1; i < 100; i++) {
		BMessage request(B_GET_PROPERTY);
		request.AddSpecifier("Path");
		request.AddSpecifier("Poses");
		request.AddSpecifier("Window", i);
		BMessage reply;
		int32 error = B_OK;
		entry_ref shown;
		if (tracker.SendMessage(&request, &reply, 5000000, 5000000) != B_OK
			|| (reply.FindInt32("error", &error) == B_OK && error == B_BAD_INDEX))
			return false;
		if (reply.FindRef("result", &shown) == B_OK && shown == folder)
			return true;
	}
	return false;
}

struct Case {
	explicit Case(const std::string& what) : what(what) {}

	std::string what;
	bool do_move = true;
	int8 do_open = 3;
	bool do_clobber = false;
	bool do_keep_position = true;
	bool do_clean_up = false;
	bool open_before = false;
	std::function<void(const std::string& place, const std::string& folder)> prepare;
	std::string shape;  // what is handed to the shaping; the folder itself when empty
	bool empty = false;
};

class EndToEnd : public testing::Test {
protected:
	void SetUp() override
	{
		std::string error;
		if (!StartDisplay(&error))
			GTEST_FAIL() << error;
		// Without them the checks below would compare two error messages.
		for (const char* tool : { "getfattr", "trash-list", "trash-restore", "xwininfo",
				"xdotool" }) {
			if (!testlib::HaveTool(tool))
				TESTLIB_MISSING_TOOL(std::string(tool) + " is missing (scripts/deps installs it)");
		}
		UseNewSettingsFolder("e2e");
		templates = PrepareProductFolder() + "/Templates";
		probe.reset(new ProductProbe());
		trash = std::string(getenv("XDG_DATA_HOME")) + "/Trash";
		ASSERT_TRUE(BMessenger(kTrackerSignature).IsValid()) << "the Tracker did not start";
		CloseFolderWindows();
		MakeTemplate();
	}

	// One Tracker for all the cases, started by its command (which hands
	// over and returns) and ended with the program.
	static void SetUpTestSuite()
	{
		std::string error;
		if (!StartDisplay(&error))
			return;
		StartPlatformTracker();
	}

	static void TearDownTestSuite() { EndPlatformTracker(); }

	// The template's clashing folder is empty: a folder of the folder can
	// take its place (a non-empty one it could not replace).
	void MakeTemplate()
	{
		look = templates + "/Look";
		fs::create_directories(look + "/Clash folder");
		WriteFile(look + "/Template note", "from the template");
		WriteFile(look + "/Clash file", "template");
		BNode node(look.c_str());
		node.WriteAttr("_trk/windframe", B_RECT_TYPE, 0, &kTemplateFrame, sizeof(kTemplateFrame));
		node.WriteAttr("_trk/viewcolor", B_RGB_COLOR_TYPE, 0, &kTemplateColor,
			sizeof(kTemplateColor));
		BPoint own(400, 300);
		node.WriteAttr("_trk/pinfo_le", B_POINT_TYPE, 0, &own, sizeof(own));
		BNode note((look + "/Template note").c_str());
		note.WriteAttr("_trk/pinfo_le", B_POINT_TYPE, 0, &kNotePlace, sizeof(kNotePlace));
	}

	// Shapes a folder made for the case and checks everything after.
	void ShapeAndCheck(const Case& c);

	void MakeFolder(const std::string& folder, bool empty)
	{
		fs::create_directories(folder);
		SetXattr(folder, "user.own", "the folder's own attribute");
		BNode node(folder.c_str());
		BPoint place(120, 60);
		node.WriteAttr("_trk/pinfo_le", B_POINT_TYPE, 0, &place, sizeof(place));
		if (empty)
			return;
		fs::create_directories(folder + "/Clash folder");
		WriteFile(folder + "/Clash file", "mine");
		WriteFile(folder + "/own.txt", "own");
		WriteFile(folder + "/Clash folder/mine inside", "mine inside");
		fs::create_symlink("own.txt", folder + "/link");
	}

	std::unique_ptr<ProductProbe> probe;
	std::string templates;
	std::string look;
	std::string trash;
};

// The window shows the template's frame and background, and the
// template's note where the template keeps it (unless cleaned up).
void ExpectTemplateWindow(const std::string& title, bool cleaned_up)
{
	Geometry g;
	ASSERT_TRUE(WaitUntil([&] {
		g = WindowInside(title);
		return g.x >= 0;
	})) << "no window " << title;
	EXPECT_EQ(g.x, int(kTemplateFrame.left));
	EXPECT_EQ(g.y, int(kTemplateFrame.top));
	EXPECT_EQ(g.width, int(kTemplateFrame.Width()) + 1);
	EXPECT_EQ(g.height, int(kTemplateFrame.Height()) + 1);
	uint32 background = (uint32(kTemplateColor.red) << 16) | (kTemplateColor.green << 8)
		| kTemplateColor.blue;
	// The icons stand below the window's menu bar, as tall as its font.
	BMessage request(B_GET_PROPERTY), reply;
	request.AddSpecifier("Frame");
	request.AddSpecifier("View", "PoseScroll");
	request.AddSpecifier("Window", title.c_str());
	BRect poses;
	ASSERT_EQ(BMessenger("application/x-vnd.Be-TRAK").SendMessage(&request, &reply), B_OK);
	ASSERT_EQ(reply.FindRect("result", &poses), B_OK) << "no icon view in " << title;
	int top = g.y + int(poses.top);
	testlib::Image shot;
	// Drawn once the icons are in; a few tries cover the first frames.
	bool drawn = WaitUntil([&] {
		shot = testlib::Screenshot();
		return !shot.Empty() && shot.At(g.x + g.width - 30, top + 10) == background;
	}, 5s);
	EXPECT_TRUE(drawn) << "the template's background is not shown";
	if (!drawn || cleaned_up)
		return;
	// Something is drawn in the icon's square where the note stands.
	int drawn_pixels = 0;
	for (int dy = 0; dy < 32; dy++) {
		for (int dx = 0; dx < 32; dx++) {
			drawn_pixels += shot.At(g.x + int(kNotePlace.x) + dx, top + int(kNotePlace.y) + dy)
				!= background;
		}
	}
	EXPECT_GT(drawn_pixels, 100) << "no icon where the template keeps its note";
}

void EndToEnd::ShapeAndCheck(const Case& c)
{
	SCOPED_TRACE(c.what);
	std::string place = testlib::MakeScratchDir("place");
	std::string folder = place + "/Docs";
	MakeFolder(folder, c.empty);
	if (c.prepare)
		c.prepare(place, folder);
	const std::string old_attributes = AttributeDump(folder);
	const BPoint old_place = StoredPlace(folder);
	fs::remove_all(trash);
	probe->do_move = c.do_move;
	probe->do_open = c.do_open;
	probe->do_clobber = c.do_clobber;
	probe->do_keep_position = c.do_keep_position;
	probe->do_clean_up = c.do_clean_up;
	if (c.open_before) {
		ASSERT_EQ(system(("'" + testlib::BuiltProgram("Tracker") + "' '" + folder + "'")
			.c_str()), 0);
		ASSERT_TRUE(WaitUntil([&] { return WindowInside("Docs").x >= 0; }));
	}

	entry_ref ref;
	ASSERT_EQ(get_ref_for_path((c.shape.empty() ? folder : place + "/" + c.shape).c_str(),
		&ref), B_OK);
	status_t status = B_ERROR;
	std::string debug;
	std::vector<SeenAlert> alerts = AnswerAlerts([&] {
		debug = CaptureDebug([&] { status = probe->ShapeRef(&ref, "Look"); });
	});
	ASSERT_EQ(status, B_OK) << debug;
	EXPECT_TRUE(alerts.empty());
	EXPECT_EQ(std::string(ref.name), "Docs");

	// The look: every attribute as the template has it, the position
	// included (the folder's, or none).
	EXPECT_EQ(AttributeDump(folder), AttributeDump(look));
	BPoint place_now = StoredPlace(folder);
	if (c.do_keep_position) {
		EXPECT_EQ(place_now, old_place);
	} else {
		EXPECT_EQ(place_now, BPoint(-1, -1));
		EXPECT_EQ(StoredPlace(look), BPoint(-1, -1));
	}

	std::map<std::string, std::string> expected = {
		{ "Template note", "file" }, { "Clash file", "file" }, { "Clash folder", "dir" } };
	if (!c.empty) {
		expected["own.txt"] = "file";
		expected["link"] = "link";
	}
	EXPECT_EQ(Listing(folder), expected);
	if (!c.empty) {
		EXPECT_EQ(FileData(folder + "/Clash file"), c.do_clobber ? "template" : "mine");
		EXPECT_EQ(Listing(folder + "/Clash folder").size(), c.do_clobber ? 0u : 1u);
	}

	if (c.do_move) {
		// The old folder in the freedesktop Trash, and back from it.
		std::string listed = testlib::CommandOutput("trash-list 2>&1");
		EXPECT_NE(listed.find(" " + folder + "\n"), std::string::npos) << listed;
		fs::rename(folder, place + "/Docs shaped");
		std::string restored = testlib::CommandOutput("cd '" + place + "' && echo 0 | "
			"trash-restore '" + folder + "' 2>&1");
		ASSERT_TRUE(fs::is_directory(folder)) << restored;
		EXPECT_EQ(AttributeDump(folder), old_attributes);
		std::map<std::string, std::string> left;
		if (c.do_clobber && !c.empty)
			left = { { "Clash file", "file" }, { "Clash folder", "dir" } };
		EXPECT_EQ(Listing(folder), left);
		if (c.do_clobber && !c.empty) {
			EXPECT_EQ(FileData(folder + "/Clash file"), "mine");
		}
		fs::remove_all(folder);
		fs::rename(place + "/Docs shaped", folder);
	} else {
		EXPECT_FALSE(fs::exists(trash + "/files/Docs"));
	}

	bool reopened = c.do_open == 1 || (c.do_open == 3 && c.open_before && c.do_move);
	if (reopened) {
		EXPECT_NE(debug.find(" woohoo !\n"), std::string::npos) << debug;
		ExpectTemplateWindow("Docs", c.do_clean_up);
		if (c.do_clean_up) {
			EXPECT_NE(debug.find("CleanUpWindow()\n"), std::string::npos);
			EXPECT_NE(StoredPlace(folder + "/Template note"), kNotePlace);
		}
	} else {
		EXPECT_EQ(debug.find("WaitForOpeningFolder()"), std::string::npos);
		EXPECT_FALSE(ShowsFolder(ref)) << "a window of the shaped folder is open";
	}
	if (c.prepare && c.shape.empty()) {
		EXPECT_TRUE(fs::is_directory(place + "/New Docs"));
		EXPECT_EQ(FileData(place + "/Docs (temporary 2)"), "taken");
		EXPECT_NE(debug.find("new_name: Docs (temporary 3)\n"), std::string::npos);
	}
	CloseFolderWindows();
}

TEST_F(EndToEnd, ShapingWithTheTracker)
{
	std::vector<Case> cases;
	cases.push_back(Case("defaults, closed before"));
	{
		Case c("do_open 1, closed before, clean-up");
		c.do_open = 1;
		c.do_clean_up = true;
		cases.push_back(c);
	}
	{
		Case c("deleted instead of trashed");
		c.do_move = false;
		c.do_open = 1;
		cases.push_back(c);
	}
	{
		Case c("clobbering: the template's entries stay");
		c.do_clobber = true;
		cases.push_back(c);
	}
	{
		Case c("new position");
		c.do_keep_position = false;
		cases.push_back(c);
	}
	{
		Case c("a link to the folder");
		c.shape = "Link to Docs";
		c.prepare = [](const std::string& place, const std::string&) {
			fs::create_directory_symlink("Docs", place + "/Link to Docs");
		};
		cases.push_back(c);
	}
	{
		Case c("an empty folder");
		c.empty = true;
		c.do_open = 1;
		cases.push_back(c);
	}
	{
		Case c("New Docs and Docs (temporary 2) taken");
		c.prepare = [](const std::string& place, const std::string&) {
			fs::create_directory(place + "/New Docs");
			WriteFile(place + "/Docs (temporary 2)", "taken");
		};
		cases.push_back(c);
	}

	for (const Case& c : cases)
		ShapeAndCheck(c);
}

// The folder's window was open: the Tracker's window follows the old
// folder into the Trash, and do_open 3 opens one on the shaped folder.
TEST_F(EndToEnd, ShapingAFolderWhoseWindowIsOpen)
{
	Case reopen("do_open 3, open before");
	reopen.open_before = true;
	Case opened("do_open 1, open before");
	opened.do_open = 1;
	opened.open_before = true;
	Case closed("do_open 2, open before");
	closed.do_open = 2;
	closed.open_before = true;
	for (const Case& c : { reopen, opened, closed })
		ShapeAndCheck(c);
}

// Templates added by move and by copy, under names that clash.
TEST_F(EndToEnd, TemplatesByMoveAndByCopy)
{
	fs::create_directory(templates + "/Photos");
	fs::create_directory(templates + "/Photos 2");
	std::string place = testlib::MakeScratchDir("sources");
	std::string photos = place + "/Photos";
	fs::create_directories(photos + "/inside");
	WriteFile(photos + "/inside/picture", "picture");
	SetXattr(photos, "user._trk/windframe", "frame");
	const std::string dump = AttributeDump(photos);
	const auto manifest = TreeManifest(photos);
	for (int answer : { 2, 1 }) {
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(photos.c_str(), &ref), B_OK);
		BMessage message('drpt');
		message.AddRef("refs", &ref);
		std::vector<SeenAlert> alerts = AnswerAlerts([&] { probe->MoveCopyTemplates(&message); },
			{ answer });
		ASSERT_EQ(alerts.size(), 1u);
	}
	EXPECT_EQ(TreeManifest(templates + "/Photos 3"), manifest);
	EXPECT_EQ(AttributeDump(templates + "/Photos 3"), dump);
	EXPECT_EQ(TreeManifest(templates + "/Photos 4"), manifest);
	EXPECT_FALSE(fs::exists(photos));
	// The Tracker shows the new templates with the others.
	ASSERT_EQ(system(("'" + testlib::BuiltProgram("Tracker") + "' '" + templates + "'").c_str()),
		0);
	EXPECT_TRUE(WaitUntil([] { return WindowInside("Templates").x >= 0; }));
}

} // namespace
