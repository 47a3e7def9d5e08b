// The one image in both of its roles, under a private X server with the
// platform's Tracker: loaded as a Tracker add-on by a small host (the
// Tracker's Add-ons menu makes the same call) from the build tree's
// add-ons folder, and launched with folders on its command line. Each
// time the template pop-up comes at the pointer and is answered with keys,
// as a user would.
#include "ProductFixtures.h"
#include "ScratchHome.h"
#include "ShapeFixtures.h"
#include "Xvfb.h"

#include <gtest/gtest.h>

#include <FindDirectory.h>
#include <Messenger.h>
#include <Node.h>
#include <Path.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const char* const kSignature = "application/x-vnd.quorvex-nookwrangler";
const char* const kTrackerSignature = "application/x-vnd.Be-TRAK";

bool ApplicationRuns()
{
	return BMessenger(kSignature).IsValid();
}

// The left-top of the visible window of that title, or (-1, -1).
std::pair<int, int> WindowPlace(const std::string& title)
{
	std::vector<std::string> ids = VisibleWindows(title);
	if (ids.empty())
		return { -1, -1 };
	const Geometry g = WindowGeometry(ids.front());
	return { g.x, g.y };
}

// Answers the template pop-up with keys; without a window manager they go
// to the window under the pointer, where the menu opened. Sent again only
// when the answer shows no effect, for keys that came before the menu was
// mapped (the next menu may already be open when this one has gone).
bool AnswerTemplateMenu(const std::string& keys, const std::function<bool()>& effect)
{
	if (!WaitUntil([] { return !VisibleWindows("templates").empty(); }))
		return false;
	for (int attempt = 0; attempt < 10; attempt++) {
		testlib::Xdotool("key " + keys);
		if (WaitUntil(effect, 2s))
			return true;
	}
	return false;
}

bool MenuGone()
{
	return VisibleWindows("templates").empty();
}

// Down selects the first template, Up the last command ("Templates…").
const char* const kFirstTemplate = "Down Return";
const char* const kSettings = "Up Up Return";

class BothRoles : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		std::string error;
		if (!testlib::StartXvfb(&error))
			return;
		StartPlatformTracker();
	}

	static void TearDownTestSuite() { EndPlatformTracker(); }

	void SetUp() override
	{
		std::string error;
		if (!testlib::StartXvfb(&error))
			GTEST_FAIL() << error;
		ASSERT_TRUE(BMessenger(kTrackerSignature).IsValid()) << "the Tracker did not start";
		// The programs started here find their settings through this.
		settings = testlib::MakeScratchDir("settings");
		setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
		templates = settings + "/Quorvex/Nookwrangler/Templates";
		fs::create_directories(templates + "/Look");
		WriteFile(templates + "/Look/from Look", "template");
		SetXattr(templates + "/Look", "user.look", "the template's look");
		place = testlib::MakeScratchDir("place");
		trash = std::string(getenv("XDG_DATA_HOME")) + "/Trash";
		testlib::Xdotool("mousemove 330 260");
	}

	void TearDown() override
	{
		team_id team = BMessenger(kSignature).Team();
		if (team > 0)
			kill(team, SIGKILL);
		WaitUntil([] { return !ApplicationRuns(); });
	}

	std::string MakeFolder(const std::string& name)
	{
		const std::string path = place + "/" + name;
		fs::create_directories(path);
		WriteFile(path + "/own", name);
		return path;
	}

	bool Shaped(const std::string& folder)
	{
		return FileData(folder + "/own") == fs::path(folder).filename().string()
			&& FileData(folder + "/from Look") == "template"
			&& Xattrs(folder)["user.look"] == "the template's look";
	}

	// What the add-on host runs: the image in the build tree's Tracker
	// add-ons folder, where the Tracker looks for add-ons.
	std::string AddOnPath()
	{
		BPath addons;
		EXPECT_EQ(find_directory(B_BEOS_ADDONS_DIRECTORY, &addons), B_OK);
		return std::string(addons.Path()) + "/Tracker/Nookwrangler";
	}

	std::vector<std::string> Host(const std::string& window_folder,
		const std::vector<std::string>& selection)
	{
		std::vector<std::string> arguments = { ADDON_HOST, AddOnPath(), window_folder };
		arguments.insert(arguments.end(), selection.begin(), selection.end());
		return arguments;
	}

	std::string settings;
	std::string templates;
	std::string place;
	std::string trash;
};

TEST_F(BothRoles, TheImageInTheTrackersAddOnsFolderIsTheApplication)
{
	EXPECT_EQ(fs::canonical(AddOnPath()), fs::canonical(testlib::BuiltProgram("Nookwrangler")));
}

TEST_F(BothRoles, TheAddOnShapesTheSelectionAtThePointersMenu)
{
	const std::string one = MakeFolder("One");
	const std::string two = MakeFolder("Two");
	Program host(Host(place, { one, two }), place);
	ASSERT_TRUE(host.Ended(10s));
	EXPECT_EQ(host.Status(), 0) << host.Errors();
	ASSERT_TRUE(WaitUntil([] { return !VisibleWindows("templates").empty(); }))
		<< "no template pop-up";
	const auto where = WindowPlace("templates");
	EXPECT_NEAR(where.first, 330, 3);
	EXPECT_NEAR(where.second, 260, 3);
	ASSERT_TRUE(AnswerTemplateMenu(kFirstTemplate, [&] { return Shaped(one) && Shaped(two); }))
		<< host.Errors();
	// The old folders went to the freedesktop Trash, emptied.
	EXPECT_TRUE(WaitUntil([&] {
		return fs::exists(trash + "/files/One") && fs::exists(trash + "/files/Two");
	}));
	EXPECT_TRUE(fs::exists(trash + "/info/One.trashinfo"));
	// Launched for the folders, the application ends once they are done.
	EXPECT_TRUE(WaitUntil([] { return !ApplicationRuns(); }));
	EXPECT_TRUE(VisibleWindows("Nookwrangler").empty());
}

TEST_F(BothRoles, WithNothingSelectedTheWindowsFolderIsShaped)
{
	const std::string folder = MakeFolder("Window folder");
	Program host(Host(folder, {}), place);
	ASSERT_TRUE(host.Ended(10s));
	ASSERT_TRUE(AnswerTemplateMenu(kFirstTemplate, [&] { return Shaped(folder); }))
		<< host.Errors();
	EXPECT_TRUE(WaitUntil([] { return !ApplicationRuns(); }));
}

// `nookwrangler %F`: folders on the command line, relative ones against
// the working folder, are handled as the add-on's are.
TEST_F(BothRoles, ALaunchWithFoldersOffersTheMenuAndEndsAfterIt)
{
	const std::string one = MakeFolder("One");
	const std::string two = MakeFolder("Two");
	Program escaped({ testlib::BuiltProgram("Nookwrangler"), "One", two }, place);
	ASSERT_TRUE(AnswerTemplateMenu("Escape", MenuGone)) << escaped.Errors();
	EXPECT_TRUE(escaped.Ended(10s)) << "Escape: the application ends";
	EXPECT_FALSE(fs::exists(one + "/from Look"));
	EXPECT_FALSE(fs::exists(two + "/from Look"));

	Program shaping({ testlib::BuiltProgram("Nookwrangler"), "One", "Two" }, place);
	ASSERT_TRUE(AnswerTemplateMenu(kFirstTemplate, [&] { return Shaped(one) && Shaped(two); }))
		<< shaping.Errors();
	EXPECT_TRUE(shaping.Ended(20s)) << shaping.Errors();
}

// "Settings…" during a launch with folders shows the window instead of
// ending the application.
TEST_F(BothRoles, SettingsDuringALaunchWithFoldersShowsTheWindow)
{
	MakeFolder("One");
	Program product({ testlib::BuiltProgram("Nookwrangler"), "One" }, place);
	ASSERT_TRUE(AnswerTemplateMenu(kSettings, [] {
		return !VisibleWindows("Nookwrangler").empty();
	})) << product.Errors();
	EXPECT_FALSE(product.Ended(300ms));
	EXPECT_TRUE(ApplicationRuns());
}

// A second launch while the first one's menu is open is handed to the
// running application, waits its turn and is handled after; nothing lost.
TEST_F(BothRoles, ASecondLaunchWaitsForTheFirstMenu)
{
	const std::string one = MakeFolder("One");
	const std::string two = MakeFolder("Two");
	Program first({ testlib::BuiltProgram("Nookwrangler"), one }, place);
	ASSERT_TRUE(WaitUntil([] { return !VisibleWindows("templates").empty(); }))
		<< first.Errors();
	Program second({ testlib::BuiltProgram("Nookwrangler"), two }, place);
	ASSERT_TRUE(second.Ended(10s)) << "the second launch hands over and returns";
	EXPECT_EQ(VisibleWindows("templates").size(), 1u);

	ASSERT_TRUE(AnswerTemplateMenu(kFirstTemplate, [&] { return Shaped(one); }))
		<< first.Errors();
	EXPECT_FALSE(fs::exists(two + "/from Look"));
	ASSERT_TRUE(AnswerTemplateMenu(kFirstTemplate, [&] { return Shaped(two); }))
		<< "the second launch's menu\n" << first.Errors();
	EXPECT_TRUE(first.Ended(10s)) << first.Errors();
}

} // namespace
