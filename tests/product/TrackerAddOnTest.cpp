// The Tracker's Add-ons menu end to end, under a private X server with a
// window manager (twm) and the platform's Tracker: entries are selected
// with clicks in a Tracker window, Add-ons -> Nookwrangler is chosen on the
// window's menu bar, and the template pop-up of the application that the
// add-on launches is answered with a click or a key, as a user would.
// The alerts' wording, the menu's order and every command against a probe
// are the fake Tracker's tests (RefsProcessingTest), the add-on's call
// from a bare host BothRolesTest's; these cases are what the real Tracker
// adds: the selection it hands over, the application it launches, and the
// windows and Trash entries left behind.
#include "MissingTool.h"
#include "ProductFixtures.h"
#include "ScratchHome.h"
#include "SettingsRecord.h"
#include "ShapeFixtures.h"
#include "Xvfb.h"

#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Entry.h>
#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Messenger.h>
#include <Node.h>
#include <Rect.h>
#include <TypeConstants.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const char* const kSignature = "application/x-vnd.quorvex-nookwrangler";
const char* const kTrackerSignature = "application/x-vnd.Be-TRAK";

// The window the entries are chosen in, and the template's, clear of it.
const BRect kPlaceFrame(20, 60, 419, 359);
const BRect kTemplateFrame(470, 120, 869, 419);
const rgb_color kPlaceColor = { 230, 230, 250, 255 };
const rgb_color kTemplateColor = { 40, 160, 90, 255 };
// Where the template keeps its entries, and the folders their own one.
const BPoint kNotePlace(40, 30);
const BPoint kSubPlace(140, 30);
const BPoint kOwnPlace(240, 170);
// The templates' mini icons in the pop-up, as palette indices.
const uint8 kLookIcon = 0x2a;
const uint8 kAlphaIcon = 0x63;

uint32 Rgb(rgb_color color)
{
	return (uint32(color.red) << 16) | (uint32(color.green) << 8) | color.blue;
}

uint32 PaletteRgb(uint8 index)
{
	return Rgb(system_colors()->color_list[index]);
}

std::string Point(int x, int y)
{
	return std::to_string(x) + " " + std::to_string(y);
}

void Click(BPoint where, bool shift = false)
{
	const std::string at = "mousemove " + Point(int(where.x), int(where.y));
	testlib::Xdotool(shift ? at + " keydown shift click 1 keyup shift" : at + " click 1");
}

BMessage AskTracker(BMessage& request)
{
	BMessage reply;
	BMessenger(kTrackerSignature).SendMessage(&request, &reply, 5000000, 5000000);
	return reply;
}

// The names of the entries selected in the Tracker window of that title.
std::set<std::string> Selection(const std::string& title)
{
	BMessage request(B_GET_PROPERTY);
	request.AddSpecifier("Selection");
	request.AddSpecifier("Poses");
	request.AddSpecifier("Window", title.c_str());
	BMessage reply = AskTracker(request);
	std::set<std::string> names;
	entry_ref ref;
	for (int32 i = 0; reply.FindRef("result", i, &ref) == B_OK; i++)
		names.insert(ref.name);
	return names;
}

// How far below the window's top its icons start (under the menu bar).
int PosesTop(const std::string& title)
{
	BMessage request(B_GET_PROPERTY);
	request.AddSpecifier("Frame");
	request.AddSpecifier("View", "PoseScroll");
	request.AddSpecifier("Window", title.c_str());
	BMessage reply = AskTracker(request);
	BRect frame;
	return reply.FindRect("result", &frame) == B_OK ? int(frame.top) : -1;
}

// The labels of a menu of the window's menu bar, or with no menu named
// the titles of the bar itself.
std::vector<std::string> MenuLabels(const std::string& title, const char* menu = nullptr)
{
	std::vector<std::string> labels;
	for (int32 i = 0; i < 50; i++) {
		BMessage request(B_GET_PROPERTY);
		request.AddSpecifier("Label");
		request.AddSpecifier("MenuItem", i);
		if (menu != nullptr)
			request.AddSpecifier("Menu", menu);
		request.AddSpecifier("MenuBar");
		request.AddSpecifier("Window", title.c_str());
		BMessage reply = AskTracker(request);
		const char* label = nullptr;
		if (reply.FindString("result", &label) != B_OK)
			break;
		labels.push_back(label);
	}
	return labels;
}

// Where the label is among the labels, or -1.
int IndexOf(const std::vector<std::string>& labels, const std::string& label)
{
	const auto it = std::find(labels.begin(), labels.end(), label);
	return it == labels.end() ? -1 : int(it - labels.begin());
}

void QuitTrackerWindow(const std::string& title)
{
	BMessage quit(B_QUIT_REQUESTED);
	quit.AddSpecifier("Window", title.c_str());
	AskTracker(quit);
}

bool ApplicationRuns()
{
	return BMessenger(kSignature).IsValid();
}

// Spans along one axis of an area whose pixels hold ink (text, icon
// outlines), split where at least gap blank lines lie between them.
std::vector<std::pair<int, int>> InkRuns(const testlib::Image& shot, const Geometry& area,
	bool columns, int gap)
{
	auto ink = [&](int x, int y) {
		const uint32 pixel = shot.At(x, y);
		return ((pixel >> 16) & 0xff) + ((pixel >> 8) & 0xff) + (pixel & 0xff) < 330;
	};
	const int length = columns ? area.width : area.height;
	const int across = columns ? area.height : area.width;
	std::vector<std::pair<int, int>> runs;
	int blank = gap;
	for (int i = 0; i < length; i++) {
		bool inked = false;
		for (int j = 0; j < across && !inked; j++)
			inked = columns ? ink(area.x + i, area.y + j) : ink(area.x + j, area.y + i);
		if (inked && blank >= gap)
			runs.push_back({ i, i });
		else if (inked)
			runs.back().second = i;
		blank = inked ? 0 : blank + 1;
	}
	return runs;
}

// The bounding box of the pixels of that colour in the area, and how many.
struct Patch {
	int count = 0;
	int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
	BPoint Centre() const { return BPoint((left + right) / 2, (top + bottom) / 2); }
};

Patch PatchOf(const testlib::Image& shot, const Geometry& area, uint32 rgb)
{
	Patch patch;
	for (int y = area.y; y < area.y + area.height && y < shot.height; y++) {
		for (int x = area.x; x < area.x + area.width && x < shot.width; x++) {
			if (shot.At(x, y) != rgb)
				continue;
			patch.count++;
			patch.left = std::min(patch.left, x);
			patch.right = std::max(patch.right, x);
			patch.top = std::min(patch.top, y);
			patch.bottom = std::max(patch.bottom, y);
		}
	}
	return patch;
}

// What a window's inside showed: where it stood and its pixels.
struct WindowShot {
	Geometry where;
	int poses_top = -1;
	std::vector<uint32> pixels;

	uint32 At(int x, int y) const { return pixels[size_t(y) * where.width + x]; }
};

// Whether the first window is stacked above the second (xwininfo lists
// the top first).
bool Above(const std::string& upper, const std::string& lower)
{
	const std::string tree = testlib::CommandOutput("xwininfo -root -tree");
	const size_t a = tree.find("\"" + upper + "\": (");
	const size_t b = tree.find("\"" + lower + "\": (");
	return a != std::string::npos && (b == std::string::npos || a < b);
}

// The template pop-up's window (xdotool's search ignores case, and the
// Tracker's window of the Templates folder is "Templates"); x is -1 when
// there is none.
Geometry PopUp()
{
	Geometry g;
	std::istringstream tree(testlib::CommandOutput("xwininfo -root -tree"));
	for (std::string line; std::getline(tree, line);) {
		const size_t at = line.find("\"templates\": (\"x-vnd.quorvex-nookwrangler\"");
		const size_t size = at == std::string::npos ? at : line.find(")  ", at);
		if (size != std::string::npos
			&& sscanf(line.c_str() + size + 3, "%dx%d%*d%*d +%d+%d", &g.width, &g.height, &g.x,
				&g.y) == 4)
			return g;
	}
	return Geometry();
}

// How a case answers the template pop-up.
enum class Answer { kLookTemplate, kEscape, kAddAsTemplates, kSettings };

class TrackerAddOn : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		if (!testlib::StartXvfb())
			return;
		StartTwm();
		// The Tracker launches the application, which finds its settings
		// through this.
		sSettings = new std::string(testlib::MakeScratchDir("settings"));
		setenv("XDG_CONFIG_HOME", sSettings->c_str(), 1);
		StartPlatformTracker();
	}

	static void TearDownTestSuite()
	{
		EndPlatformTracker();
		sTwm.reset();
	}

	// twm with fonts every X server has, managing the windows once its
	// icon manager is there.
	static void StartTwm()
	{
		if (!testlib::HaveTool("twm"))
			return;
		const std::string config = testlib::MakeScratchDir("twm") + "/twmrc";
		std::ofstream(config) << "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
			"IconFont \"fixed\"\nIconManagerFont \"fixed\"\n";
		// Its complaints about fonts go nowhere.
		sTwm.reset(new Program({ "/bin/sh", "-c", "exec twm -f '" + config + "' >/dev/null" }));
		WaitUntil(TwmRuns);
	}

	static bool TwmRuns()
	{
		return !testlib::CommandOutput("xdotool search --name '^TWM Icon Manager$' 2>/dev/null")
			.empty();
	}

	void SetUp() override
	{
		std::string error;
		if (!testlib::StartXvfb(&error))
			GTEST_FAIL() << error;
		for (const char* tool : { "twm", "xdotool", "xwininfo", "trash-list", "trash-restore" }) {
			if (!testlib::HaveTool(tool))
				TESTLIB_MISSING_TOOL(std::string(tool) + " is missing (scripts/deps installs it)");
		}
		ASSERT_TRUE(sTwm != nullptr && TwmRuns()) << "twm did not start";
		ASSERT_TRUE(BMessenger(kTrackerSignature).IsValid()) << "the Tracker did not start";
		CloseFolderWindows();
		product = *sSettings + "/Quorvex/Nookwrangler";
		templates = product + "/Templates";
		fs::remove_all(product);
		fs::create_directories(templates);
		trash = std::string(getenv("XDG_DATA_HOME")) + "/Trash";
		fs::remove_all(trash);
		// Named so: the window's title is its name.
		place = testlib::MakeScratchDir("case") + "/place";
		fs::create_directory(place);
		BNode node(place.c_str());
		node.WriteAttr("_trk/windframe", B_RECT_TYPE, 0, &kPlaceFrame, sizeof(kPlaceFrame));
		node.WriteAttr("_trk/viewcolor", B_RGB_COLOR_TYPE, 0, &kPlaceColor, sizeof(kPlaceColor));
	}

	void TearDown() override
	{
		team_id team = BMessenger(kSignature).Team();
		if (team > 0)
			kill(team, SIGKILL);
		WaitUntil([] { return !ApplicationRuns(); });
		CloseFolderWindows();
	}

	void StoreSettings(int8 do_open)
	{
		std::ofstream(product + "/settings", std::ios::binary)
			<< FlattenedSettings(BPoint(600, 400), true, do_open, false, true, false);
	}

	static void StoreIcon(const std::string& path, uint8 index)
	{
		std::vector<uint8> icon(256, index);
		BNode node(path.c_str());
		node.WriteAttr("BEOS:M:STD_ICON", B_MINI_ICON_TYPE, 0, icon.data(), icon.size());
	}

	static void StorePlace(const std::string& path, BPoint place)
	{
		BNode node(path.c_str());
		node.WriteAttr("_trk/pinfo_le", B_POINT_TYPE, 0, &place, sizeof(place));
	}

	// Two templates, each with an icon of its own colour: the click must
	// hit the one it means wherever the listing puts it.
	void MakeTemplates()
	{
		fs::create_directories(templates + "/Alpha");
		StoreIcon(templates + "/Alpha", kAlphaIcon);
		look = templates + "/Look";
		fs::create_directories(look + "/Template sub");
		WriteFile(look + "/Template note", "from the template");
		WriteFile(look + "/Template sub/inner", "inner");
		StoreIcon(look, kLookIcon);
		BNode node(look.c_str());
		node.WriteAttr("_trk/windframe", B_RECT_TYPE, 0, &kTemplateFrame, sizeof(kTemplateFrame));
		node.WriteAttr("_trk/viewcolor", B_RGB_COLOR_TYPE, 0, &kTemplateColor,
			sizeof(kTemplateColor));
		SetXattr(look, "user.look", "the template's look");
		StorePlace(look + "/Template note", kNotePlace);
		StorePlace(look + "/Template sub", kSubPlace);
	}

	std::string MakeFolder(const std::string& name, BPoint icon_place)
	{
		const std::string path = place + "/" + name;
		fs::create_directories(path);
		StorePlace(path, icon_place);
		SetXattr(path, "user.own", name);
		WriteFile(path + "/own.txt", name);
		StorePlace(path + "/own.txt", kOwnPlace);
		return path;
	}

	// Opens the folder's window in the Tracker and waits until its icons
	// are drawn at their places on its background.
	void OpenWindow(const std::string& folder, const std::vector<BPoint>& icons,
		rgb_color background = kPlaceColor)
	{
		const std::string title = fs::path(folder).filename().string();
		ASSERT_EQ(system(("'" + testlib::BuiltProgram("Tracker") + "' '" + folder + "'").c_str()),
			0);
		Geometry g;
		ASSERT_TRUE(WaitUntil([&] { return (g = WindowInside(title)).x >= 0; }))
			<< "no window " << title;
		const int top = PosesTop(title);
		ASSERT_GE(top, 0);
		ASSERT_TRUE(WaitUntil([&] {
			testlib::Image shot = testlib::Screenshot();
			for (BPoint icon : icons) {
				BPoint centre = IconCentre(g, top, icon);
				if (shot.Empty() || shot.At(int(centre.x), int(centre.y)) == Rgb(background))
					return false;
			}
			return true;
		})) << "the icons of " << title << " are not drawn" << Screen();
	}

	static BPoint IconCentre(const Geometry& window, int poses_top, BPoint place)
	{
		return BPoint(window.x + place.x + 16, window.y + poses_top + place.y + 16);
	}

	// Clicks the icons, the first alone and the others with Shift (or
	// empty space for none), and waits until the Tracker has them
	// selected. A Shift that reached the window after its click made a
	// plain click of it: the whole gesture is made again then.
	void SelectByClicks(const std::vector<std::pair<std::string, BPoint>>& icons,
		const std::string& window = "place")
	{
		const Geometry g = WindowInside(window);
		const int top = PosesTop(window);
		std::set<std::string> names;
		for (const auto& [name, icon] : icons)
			names.insert(name);
		std::set<std::string> now;
		for (int attempt = 0; attempt < 3 && now != names; attempt++) {
			if (icons.empty())
				Click(BPoint(g.x + g.width - 60, g.y + g.height - 60));
			for (size_t i = 0; i < icons.size(); i++)
				Click(IconCentre(g, top, icons[i].second), i > 0);
			WaitUntil([&] { return (now = Selection(window)) == names; }, 3s);
		}
		ASSERT_EQ(now, names) << "selected in " << window << " at " << g.x << "," << g.y
			<< ", its icons " << top << " below its top";
	}

	// Add-ons -> Nookwrangler on the window's menu bar, by clicks on what
	// the screen shows: the title among the bar's, then the add-on's row
	// in the menu. Where the pointer was left (the pop-up opens there).
	BPoint ChooseTheAddOn(const std::string& window = "place")
	{
		const Geometry g = WindowInside(window);
		const int bar = PosesTop(window);
		const std::vector<std::string> titles = MenuLabels(window);
		const int add_ons = IndexOf(titles, "Add-ons");
		EXPECT_GE(add_ons, 0) << "no Add-ons menu in " << window;
		Geometry strip = g;
		strip.y += 3;
		strip.height = bar - 6;
		std::vector<std::pair<int, int>> runs;
		EXPECT_TRUE(WaitUntil([&] {
			runs = InkRuns(testlib::Screenshot(), strip, true, 6);
			return runs.size() == titles.size();
		})) << runs.size() << " titles seen of " << titles.size();
		if (add_ons < 0 || runs.size() != titles.size())
			return BPoint();
		const auto& title = runs[size_t(add_ons)];
		Click(BPoint(g.x + (title.first + title.second) / 2, g.y + bar / 2));
		Geometry menu;
		EXPECT_TRUE(WaitUntil([&] { return (menu = WindowInside("Add-ons")).x >= 0; }))
			<< "the Add-ons menu did not open" << Screen();
		const std::vector<std::string> labels = MenuLabels(window, "Add-ons");
		const int item = IndexOf(labels, "Nookwrangler");
		EXPECT_GE(item, 0) << "Nookwrangler is not in the Add-ons menu";
		if (menu.x < 0 || item < 0)
			return BPoint();
		std::vector<std::pair<int, int>> rows;
		EXPECT_TRUE(WaitUntil([&] {
			rows = InkRuns(testlib::Screenshot(), menu, false, 3);
			return rows.size() == labels.size();
		})) << rows.size() << " rows for " << labels.size() << " add-ons";
		if (rows.size() != labels.size())
			return BPoint();
		const auto& row = rows[size_t(item)];
		const BPoint where(menu.x + 30, menu.y + (row.first + row.second) / 2);
		Click(where);
		return where;
	}

	// The pop-up at the pointer, each template's icon drawn in it.
	Geometry WaitForPopUp(BPoint pointer)
	{
		Geometry popup;
		EXPECT_TRUE(WaitUntil([&] { return (popup = PopUp()).x >= 0; }))
			<< "no template pop-up\n" << Screen();
		if (popup.x < 0)
			return popup;
		EXPECT_NEAR(popup.x, pointer.x, 3);
		EXPECT_NEAR(popup.y, pointer.y, 3);
		return popup;
	}

	// Answers the pop-up: a click on the Look template's icon, Escape, or
	// a click on a command's row (the commands are the last three rows).
	void AnswerPopUp(const Geometry& popup, Answer answer)
	{
		testlib::Image shot;
		if (answer == Answer::kLookTemplate) {
			Patch icon;
			ASSERT_TRUE(WaitUntil([&] {
				icon = PatchOf(testlib::Screenshot(), popup, PaletteRgb(kLookIcon));
				return icon.count >= 256;
			})) << "the Look template's icon is not drawn";
			Click(icon.Centre());
			return;
		}
		if (answer == Answer::kEscape) {
			testlib::Xdotool("key Escape");
			return;
		}
		std::vector<std::pair<int, int>> rows;
		ASSERT_TRUE(WaitUntil([&] {
			rows = InkRuns(testlib::Screenshot(), popup, false, 2);
			return rows.size() >= 5;
		})) << rows.size() << " rows in the pop-up";
		const auto& row = rows[rows.size() - (answer == Answer::kAddAsTemplates ? 3 : 2)];
		Click(BPoint(popup.x + popup.width / 2, popup.y + (row.first + row.second) / 2));
	}

	// Presses Enter on the alert of that title (the pointer over it: twm's
	// focus follows the pointer) until it has gone; *pressed is when the
	// press that did it began.
	bool AnswerAlert(const std::string& title,
		std::chrono::steady_clock::time_point* pressed = nullptr)
	{
		Geometry alert;
		if (!WaitUntil([&] { return (alert = WindowInside(title)).x >= 0; }))
			return false;
		for (int attempt = 0; attempt < 10; attempt++) {
			if (pressed != nullptr)
				*pressed = std::chrono::steady_clock::now();
			testlib::Xdotool("mousemove " + Point(alert.x + alert.width / 2,
				alert.y + alert.height / 2) + " key Return");
			if (WaitUntil([&] { return WindowInside(title).x < 0; }, 2s))
				return true;
		}
		return false;
	}

	// The windows on the screen, for what a failure says.
	static std::string Screen()
	{
		return "\nwindows:\n" + testlib::CommandOutput("xwininfo -root -tree | grep '\"'");
	}

	// The user attributes but the folder's place in its parent.
	static std::map<std::string, std::string> Look(const std::string& folder)
	{
		std::map<std::string, std::string> attributes = Xattrs(folder);
		attributes.erase("user._trk/pinfo_le");
		attributes.erase("user.own");
		return attributes;
	}

	bool Shaped(const std::string& folder)
	{
		const std::string name = fs::path(folder).filename().string();
		const std::map<std::string, std::string> entries = { { "own.txt", "file" },
			{ "Template note", "file" }, { "Template sub", "dir" } };
		return Listing(folder) == entries && FileData(folder + "/own.txt") == name
			&& FileData(folder + "/Template sub/inner") == "inner"
			&& Look(folder) == Look(look);
	}

	// The window's inside once it shows the template's background and
	// the note's icon.
	WindowShot Shoot(const std::string& title)
	{
		WindowShot shot;
		shot.where = WindowInside(title);
		shot.poses_top = PosesTop(title);
		testlib::Image screen;
		const Geometry& g = shot.where;
		const bool drawn = g.x >= 0 && shot.poses_top >= 0 && WaitUntil([&] {
			screen = testlib::Screenshot();
			const BPoint note = IconCentre(g, shot.poses_top, kNotePlace);
			return !screen.Empty()
				&& screen.At(g.x + g.width - 40, g.y + shot.poses_top + 10) == Rgb(kTemplateColor)
				&& screen.At(int(note.x), int(note.y)) != Rgb(kTemplateColor);
		});
		EXPECT_TRUE(drawn) << title << " does not show the template's look";
		if (!drawn)
			return shot;
		for (int y = g.y; y < g.y + g.height; y++) {
			for (int x = g.x; x < g.x + g.width; x++)
				shot.pixels.push_back(screen.At(x, y));
		}
		return shot;
	}

	static std::string* sSettings;
	static std::unique_ptr<Program> sTwm;

	std::string product;
	std::string templates;
	std::string look;
	std::string trash;
	std::string place;
};

std::string* TrackerAddOn::sSettings = nullptr;
std::unique_ptr<Program> TrackerAddOn::sTwm;

// A shaped folder's window against the template's own, in tiles of 8 x 8:
// the same place and size, and every tile the same but where the
// folder's own entry stands (its icon and its name).
void ExpectSameLook(const WindowShot& shaped, const WindowShot& templ, const std::string& what)
{
	ASSERT_FALSE(shaped.pixels.empty() || templ.pixels.empty()) << what;
	EXPECT_EQ(shaped.where.x, templ.where.x) << what;
	EXPECT_EQ(shaped.where.y, templ.where.y) << what;
	ASSERT_EQ(shaped.where.width, templ.where.width) << what;
	ASSERT_EQ(shaped.where.height, templ.where.height) << what;
	EXPECT_EQ(shaped.where.x, int(kTemplateFrame.left));
	EXPECT_EQ(shaped.where.y, int(kTemplateFrame.top));
	EXPECT_EQ(shaped.where.width, int(kTemplateFrame.Width()) + 1);
	EXPECT_EQ(shaped.where.height, int(kTemplateFrame.Height()) + 1);
	const BRect own(kOwnPlace.x - 40, shaped.poses_top + kOwnPlace.y - 4, kOwnPlace.x + 72,
		shaped.poses_top + kOwnPlace.y + 56);
	std::ostringstream differing;
	for (int top = 0; top < shaped.where.height; top += 8) {
		for (int left = 0; left < shaped.where.width; left += 8) {
			const BRect tile(left, top, std::min(left + 7, shaped.where.width - 1),
				std::min(top + 7, shaped.where.height - 1));
			if (tile.Intersects(own))
				continue;
			bool same = true;
			for (int y = int(tile.top); y <= int(tile.bottom) && same; y++) {
				for (int x = int(tile.left); x <= int(tile.right) && same; x++)
					same = shaped.At(x, y) == templ.At(x, y);
			}
			if (!same)
				differing << " (" << left << "," << top << ")";
		}
	}
	EXPECT_EQ(differing.str(), "") << what << ": tiles unlike the template's window";
}

// Two folders selected with clicks, the template chosen with a click on
// its icon: both shaped in the order of the selection, their old selves
// in the Trash and restorable, and with do_open 1 both windows open as
// the template's own window looks.
TEST_F(TrackerAddOn, TwoSelectedFoldersAreShapedAndReopenWithTheTemplatesLook)
{
	StoreSettings(1);
	MakeTemplates();
	const std::string one = MakeFolder("One", BPoint(40, 30));
	const std::string two = MakeFolder("Two", BPoint(140, 30));
	const auto old_one = Xattrs(one);
	OpenWindow(place, { BPoint(40, 30), BPoint(140, 30) });
	SelectByClicks({ { "One", BPoint(40, 30) }, { "Two", BPoint(140, 30) } });
	const BPoint pointer = ChooseTheAddOn();
	const Geometry popup = WaitForPopUp(pointer);
	ASSERT_GE(popup.x, 0);
	// Both templates show their icons.
	Patch alpha;
	EXPECT_TRUE(WaitUntil([&] {
		alpha = PatchOf(testlib::Screenshot(), popup, PaletteRgb(kAlphaIcon));
		return alpha.count >= 256;
	})) << "the Alpha template's icon is not drawn";
	AnswerPopUp(popup, Answer::kLookTemplate);

	ASSERT_TRUE(WaitUntil([&] { return Shaped(one) && Shaped(two); }, 20s)) << Screen();
	// In the selection's order: the Trash took One's old self first.
	struct stat one_info, two_info;
	ASSERT_EQ(stat((trash + "/info/One.trashinfo").c_str(), &one_info), 0);
	ASSERT_EQ(stat((trash + "/info/Two.trashinfo").c_str(), &two_info), 0);
	EXPECT_LT(std::make_pair(one_info.st_mtim.tv_sec, one_info.st_mtim.tv_nsec),
		std::make_pair(two_info.st_mtim.tv_sec, two_info.st_mtim.tv_nsec));

	// Both windows reopen at the template's frame; each is compared on its
	// own, the other closed or below it.
	ASSERT_TRUE(WaitUntil([] {
		return WindowInside("One").x >= 0 && WindowInside("Two").x >= 0;
	}, 20s)) << Screen();
	testlib::Xdotool("search --onlyvisible --name '^One$' windowraise");
	ASSERT_TRUE(WaitUntil([] { return Above("One", "Two"); }));
	const WindowShot shot_one = Shoot("One");
	QuitTrackerWindow("One");
	ASSERT_TRUE(WaitUntil([] { return WindowInside("One").x < 0; }));
	const WindowShot shot_two = Shoot("Two");
	QuitTrackerWindow("Two");
	ASSERT_TRUE(WaitUntil([] { return WindowInside("Two").x < 0; }));
	EXPECT_TRUE(WaitUntil([] { return !ApplicationRuns(); })) << "the application ends";

	// The old folders in the freedesktop Trash, emptied, and back from it
	// under their names once the shaped ones make way.
	const std::string listed = testlib::CommandOutput("trash-list 2>&1");
	for (const std::string& folder : { one, two }) {
		SCOPED_TRACE(folder);
		EXPECT_NE(listed.find(" " + folder + "\n"), std::string::npos) << listed;
		fs::rename(folder, folder + " shaped");
		const std::string restored = testlib::CommandOutput("cd '" + place + "' && echo 0 | "
			"trash-restore '" + folder + "' 2>&1");
		ASSERT_TRUE(fs::is_directory(folder)) << restored;
		EXPECT_TRUE(Listing(folder).empty());
		if (folder == one) {
			EXPECT_EQ(Xattrs(folder), old_one);
		}
		fs::remove_all(folder);
		fs::rename(folder + " shaped", folder);
	}

	// The template's own window, where the shaped windows stood.
	OpenWindow(look, { kNotePlace, kSubPlace }, kTemplateColor);
	const WindowShot shot_look = Shoot("Look");
	ExpectSameLook(shot_one, shot_look, "One");
	ExpectSameLook(shot_two, shot_look, "Two");
}

// With nothing selected the window's own folder is handed over (as
// "dir_ref") and shaped.
TEST_F(TrackerAddOn, WithNothingSelectedTheWindowsFolderIsShaped)
{
	StoreSettings(2);
	MakeTemplates();
	const std::string folder = MakeFolder("Solo", BPoint(40, 30));
	BNode node(folder.c_str());
	node.WriteAttr("_trk/windframe", B_RECT_TYPE, 0, &kPlaceFrame, sizeof(kPlaceFrame));
	node.WriteAttr("_trk/viewcolor", B_RGB_COLOR_TYPE, 0, &kPlaceColor, sizeof(kPlaceColor));
	OpenWindow(folder, { kOwnPlace });
	SelectByClicks({}, "Solo");
	const Geometry popup = WaitForPopUp(ChooseTheAddOn("Solo"));
	ASSERT_GE(popup.x, 0);
	AnswerPopUp(popup, Answer::kLookTemplate);
	ASSERT_TRUE(WaitUntil([&] { return Shaped(folder); }, 20s)) << Screen();
	EXPECT_TRUE(WaitUntil([] { return !ApplicationRuns(); })) << "the application ends";
}

// A selection the checks refuse: the alert comes instead of the pop-up,
// and once it is answered the application ends with nothing changed.
TEST_F(TrackerAddOn, ARefusedSelectionGivesTheAlertAndChangesNothing)
{
	StoreSettings(2);
	MakeTemplates();
	MakeFolder("One", BPoint(40, 30));
	MakeFolder("Two", BPoint(240, 30));
	WriteFile(place + "/notes.txt", "a file");
	StorePlace(place + "/notes.txt", BPoint(140, 30));
	// The Desktop is a system folder; a window of the home shows it.
	const std::string home = getenv("HOME");
	fs::create_directories(home + "/Desktop");
	StorePlace(home + "/Desktop", BPoint(300, 200));
	BNode node(home.c_str());
	node.WriteAttr("_trk/windframe", B_RECT_TYPE, 0, &kPlaceFrame, sizeof(kPlaceFrame));
	node.WriteAttr("_trk/viewcolor", B_RGB_COLOR_TYPE, 0, &kPlaceColor, sizeof(kPlaceColor));
	struct Refusal {
		const char* what;
		std::string window_folder;
		std::vector<std::pair<std::string, BPoint>> selection;
	};
	const std::vector<Refusal> refusals = {
		{ "a file among the folders", place, { { "One", BPoint(40, 30) },
			{ "notes.txt", BPoint(140, 30) }, { "Two", BPoint(240, 30) } } },
		{ "a system folder", home, { { "Desktop", BPoint(300, 200) } } },
	};
	for (const Refusal& refusal : refusals) {
		SCOPED_TRACE(refusal.what);
		const auto before = TreeManifest(place);
		const std::string title = fs::path(refusal.window_folder).filename().string();
		std::vector<BPoint> icons;
		for (const auto& [name, icon] : refusal.selection)
			icons.push_back(icon);
		OpenWindow(refusal.window_folder, icons);
		SelectByClicks(refusal.selection, title);
		ChooseTheAddOn(title);
		EXPECT_TRUE(AnswerAlert("Nookwrangler Error")) << "no alert\n" << Screen();
		EXPECT_TRUE(WaitUntil([] { return !ApplicationRuns(); })) << "the application ends";
		EXPECT_TRUE(PopUp().x < 0);
		EXPECT_EQ(Screen().find("ShapeRef("), std::string::npos) << Screen();
		EXPECT_EQ(TreeManifest(place), before);
		CloseFolderWindows();
	}
}

// Without templates the application, as at every start, opens the
// Templates folder in the Tracker and asks for templates; once that is
// answered the pop-up's own check opens the folder again and, a second
// later, says that templates are needed. No pop-up comes.
TEST_F(TrackerAddOn, AnEmptyTemplatesFolderOpensThenTheAlertFollows)
{
	StoreSettings(2);
	MakeFolder("One", BPoint(40, 30));
	OpenWindow(place, { BPoint(40, 30) });
	SelectByClicks({ { "One", BPoint(40, 30) } });
	ChooseTheAddOn();
	ASSERT_TRUE(WaitUntil([] { return WindowInside("Templates").x >= 0; })) << Screen();
	std::chrono::steady_clock::time_point answered;
	ASSERT_TRUE(AnswerAlert("Nookwrangler", &answered)) << "the start's alert" << Screen();
	ASSERT_TRUE(WaitUntil([] { return WindowInside("Nookwrangler Error").x >= 0; })) << Screen();
	EXPECT_GE(std::chrono::steady_clock::now() - answered, 1s);
	EXPECT_GE(WindowInside("Templates").x, 0);
	EXPECT_TRUE(PopUp().x < 0);
	EXPECT_TRUE(AnswerAlert("Nookwrangler Error"));
	EXPECT_TRUE(WaitUntil([] { return !ApplicationRuns(); })) << "the application ends";
}

// Escape, "Settings…" and "Add as Templates…" on the pop-up the Tracker's
// add-on brought up, for two selected folders.
TEST_F(TrackerAddOn, TheOtherAnswersToThePopUp)
{
	StoreSettings(2);
	MakeTemplates();
	const std::string one = MakeFolder("One", BPoint(40, 30));
	const std::string two = MakeFolder("Two", BPoint(140, 30));
	const std::vector<std::pair<std::string, BPoint>> both = { { "One", BPoint(40, 30) },
		{ "Two", BPoint(140, 30) } };
	OpenWindow(place, { BPoint(40, 30), BPoint(140, 30) });
	const auto before = TreeManifest(place);

	// Escape: the menu goes, the application ends, nothing has changed.
	SelectByClicks(both);
	Geometry popup = WaitForPopUp(ChooseTheAddOn());
	ASSERT_GE(popup.x, 0);
	AnswerPopUp(popup, Answer::kEscape);
	EXPECT_TRUE(WaitUntil([] { return PopUp().x < 0; }));
	EXPECT_TRUE(WaitUntil([] { return !ApplicationRuns(); })) << "Escape: the application ends";
	EXPECT_EQ(TreeManifest(place), before);
	EXPECT_EQ(Listing(templates).size(), 2u);

	// "Settings…": the settings window shows, and the application stays.
	SelectByClicks(both);
	popup = WaitForPopUp(ChooseTheAddOn());
	ASSERT_GE(popup.x, 0);
	AnswerPopUp(popup, Answer::kSettings);
	EXPECT_TRUE(WaitUntil([] { return WindowInside("Nookwrangler").x >= 0; })) << Screen();
	EXPECT_TRUE(ApplicationRuns());
	EXPECT_EQ(TreeManifest(place), before);
	team_id team = BMessenger(kSignature).Team();
	if (team > 0)
		kill(team, SIGKILL);
	ASSERT_TRUE(WaitUntil([] { return !ApplicationRuns(); }));

	// "Add as Templates…": the move-or-copy question, Enter copies; both
	// folders are templates then, and stay where they were.
	SelectByClicks(both);
	popup = WaitForPopUp(ChooseTheAddOn());
	ASSERT_GE(popup.x, 0);
	AnswerPopUp(popup, Answer::kAddAsTemplates);
	EXPECT_TRUE(AnswerAlert("Nookwrangler")) << "no move-or-copy question\n" << Screen();
	EXPECT_TRUE(WaitUntil([&] {
		return FileData(templates + "/One/own.txt") == "One"
			&& FileData(templates + "/Two/own.txt") == "Two";
	})) << Screen();
	EXPECT_EQ(TreeManifest(place), before);
	EXPECT_TRUE(WaitUntil([] { return !ApplicationRuns(); })) << "the application ends";
}

} // namespace
