// Folders dragged from a window of the platform's Tracker onto the
// settings window's two boxes, as a user would with the mouse: the folder
// box offers the template pop-up, the template box adds the folder as a
// template.
#include "Command.h"
#include "ProductFixtures.h"
#include "ScratchHome.h"
#include "ShapeFixtures.h"
#include "Xvfb.h"

#include "LookAttributes.h"

#include <gtest/gtest.h>

#include <MissingTool.h>
#include <Messenger.h>
#include <Node.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The left-top of the first visible window of that title, once there is one.
bool WindowPlace(const std::string& title, BPoint* place)
{
	std::vector<std::string> ids;
	if (!WaitUntil([&] { return !(ids = VisibleWindows(title)).empty(); }))
		return false;
	Geometry geometry = WindowGeometry(ids.front());
	*place = BPoint(geometry.x, geometry.y);
	return true;
}

std::string Move(BPoint to)
{
	return "mousemove " + std::to_string(int(to.x)) + " " + std::to_string(int(to.y));
}

} // namespace

class TrackerDrop : public testing::Test {
protected:
	void SetUp() override
	{
		std::string error;
		if (!testlib::StartXvfb(&error))
			TESTLIB_MISSING_TOOL(error);
		if (!testlib::HaveTool("xdotool"))
			TESTLIB_MISSING_TOOL("no xdotool");
		testlib::Xdotool("mousemove 1020 760");
		std::string settings = testlib::MakeScratchDir("settings");
		fTemplates = settings + "/Quorvex/Nookwrangler/Templates";
		fs::create_directories(fTemplates + "/Plain");
		fProduct = std::make_unique<Program>(
			std::vector<std::string>{testlib::BuiltProgram("Nookwrangler")}, "",
			std::vector<std::pair<std::string, std::string>>{{"XDG_CONFIG_HOME", settings}});
		StartPlatformTracker();
	}
	void TearDown() override
	{
		fProduct.reset();
		EndPlatformTracker();
	}

	std::string Debug() const { return fProduct->Errors(); }
	void Drag(BPoint from, BPoint to)
	{
		BPoint middle((from.x + to.x) / 2, (from.y + to.y) / 2);
		std::string steps = Move(from) + " sleep 0.1 mousedown 1 sleep 0.1 "
			+ Move(from - BPoint(8, 4)) + " sleep 0.1 " + Move(middle) + " sleep 0.1 "
			+ Move(to + BPoint(6, 6)) + " sleep 0.2 " + Move(to) + " sleep 0.3 mouseup 1";
		ASSERT_EQ(testlib::Xdotool(steps), 0) << steps;
	}
	// Keys go to the window under the pointer when there is no window
	// manager; sent again until they had their effect.
	bool KeyUntil(const char* key, BPoint at, const std::function<bool()>& effect)
	{
		for (int attempt = 0; attempt < 20; attempt++) {
			testlib::Xdotool(Move(at) + " key " + key);
			if (WaitUntil(effect, 500ms))
				return true;
		}
		return false;
	}

	std::string fTemplates;
	std::unique_ptr<Program> fProduct;
};

TEST_F(TrackerDrop, FoldersFromATrackerWindowReachBothBoxes)
{
	std::string work = testlib::MakeScratchDir("Work");
	std::string dropped = work + "/Dropped";
	fs::create_directories(dropped);
	WriteFile(dropped + "/inside", "kept");
	const BRect frame(560, 150, 900, 450);
	const BPoint place(40, 40);
	{
		BNode folder(work.c_str());
		ASSERT_EQ(tracker::write_window_frame(folder, frame), B_OK);
		BNode entry(dropped.c_str());
		ASSERT_EQ(tracker::write_pose_location(entry, place), B_OK);
	}
	BPoint settings;
	ASSERT_TRUE(WindowPlace("Nookwrangler", &settings)) << Debug();
	ASSERT_EQ(testlib::CommandStatus(testlib::BuiltProgram("Tracker") + " '" + work + "'"), 0);
	BPoint tracker;
	ASSERT_TRUE(WindowPlace(fs::path(work).filename().string(), &tracker)) << "no Tracker window";
	// The icons stand below the window's menu bar, in the view the
	// Tracker's scripting tells the frame of.
	BMessage request(B_GET_PROPERTY);
	request.AddSpecifier("Frame");
	request.AddSpecifier("View", "PoseScroll");
	request.AddSpecifier("Window", 2);
	BMessage reply;
	ASSERT_EQ(BMessenger("application/x-vnd.Be-TRAK").SendMessage(&request, &reply, 5000000,
		5000000), B_OK);
	BRect scroll;
	ASSERT_EQ(reply.FindRect("result", &scroll), B_OK);
	BPoint icon = tracker + scroll.LeftTop() + place + BPoint(16, 16);
	// Drawn: the Tracker has read the folder.
	ASSERT_TRUE(WaitUntil([&] {
		BMessage count(B_COUNT_PROPERTIES), answer;
		count.AddSpecifier("Entry");
		count.AddSpecifier("Poses");
		count.AddSpecifier("Window", 2);
		int32 poses = 0;
		return BMessenger("application/x-vnd.Be-TRAK").SendMessage(&count, &answer, 5000000,
			5000000) == B_OK && answer.FindInt32("result", &poses) == B_OK && poses == 1;
	}));

	// The folder box, below the template box, offers the template pop-up.
	Drag(icon, settings + BPoint(100, 200));
	ASSERT_TRUE(WaitUntil([] { return !VisibleWindows("templates").empty(); }))
		<< "no template pop-up:\n" << Debug();
	EXPECT_TRUE(KeyUntil("Escape", settings + BPoint(100, 200),
		[] { return VisibleWindows("templates").empty(); }));

	// The template box asks to move or to copy; Enter copies.
	Drag(icon, settings + BPoint(100, 80));
	EXPECT_TRUE(fProduct->ErrorsHave("MoveCopyTemplates()\nref.name: Dropped\n")) << Debug();
	EXPECT_TRUE(KeyUntil("Return", BPoint(512, 384),
		[&] { return fs::exists(fTemplates + "/Dropped/inside"); })) << Debug();
	EXPECT_TRUE(fs::exists(dropped + "/inside"));
}
