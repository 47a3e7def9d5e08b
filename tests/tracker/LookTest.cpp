// The look kept in attributes, as the screen shows it: icons at their
// stored places, the window at its stored frame, the first free grid
// places for the rest, the background, and what a copy with all attributes
// opens with. Moves by the user are written back.
#include "ScreenChecks.h"
#include "TrackerFixture.h"

#include "LookAttributes.h"
#include "PoseLayout.h"

#include <ByteOrder.h>
#include <InterfaceDefs.h>
#include <Node.h>
#include <ScrollBar.h>
#include <TypeConstants.h>

#include <ScratchHome.h>
#include <Xvfb.h>

#include <dirent.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <set>

using namespace tracker_test;


TEST_F(TrackerTest, IconsAndFrameComeFromAttributesAndACopyKeepsThem)
{
	std::string folder = MakeFolder("Looks");
	BRect frame(200, 150, 640, 470);
	StoreFrame(folder, frame);
	struct Entry {
		const char* name;
		PaletteColour colour;
		BPoint place;
	} entries[] = {
		{"red", Nearest(255, 0, 0), BPoint(30, 20)},
		{"green", Nearest(0, 255, 0), BPoint(170, 60)},
		{"blue", Nearest(0, 0, 255), BPoint(60, 180)},
	};
	for (const Entry& entry : entries) {
		MakeIconFile(folder + "/" + entry.name, entry.colour);
		StorePlace(folder + "/" + entry.name, entry.place);
	}
	ASSERT_EQ(Open(folder), 2);
	// The window's content starts at the frame, the icons below its menu
	// bar: white inside, the root's black just outside.
	BRect poses = PosesFrame(2, frame);
	EXPECT_GT(poses.top, frame.top + 5) << "no menu bar above the icons";
	std::vector<std::pair<BPoint, uint32>> expected;
	for (const Entry& entry : entries)
		expected.push_back({IconCentre(poses, entry.place), entry.colour.rgb});
	expected.push_back({BPoint(poses.left + 3, poses.top + 3), 0xffffff});
	expected.push_back({BPoint(frame.left - 3, frame.top + 40), 0x000000});
	std::string seen;
	EXPECT_TRUE(ScreenShows(expected, &seen)) << seen;

	// The copy, opened alone, looks the same.
	CloseWindow(2);
	std::string copy = testlib::ScratchHome() + "/Looks copy";
	std::string command = testlib::BuiltProgram("copyattr") + " -d -r '" + folder + "' '" + copy + "'";
	ASSERT_EQ(system(command.c_str()), 0);
	ASSERT_EQ(Open(copy), 2);
	EXPECT_TRUE(ScreenShows(expected, &seen)) << seen;
}

TEST_F(TrackerTest, EntriesWithoutAPlaceTakeTheFirstFreeGridPlaces)
{
	std::string folder = MakeFolder("Grid");
	BRect frame(100, 100, 500, 400);
	StoreFrame(folder, frame);
	tracker::PoseLayout layout;
	layout.SetViewWidth(frame.Width() - B_V_SCROLL_BAR_WIDTH);
	PaletteColour red = Nearest(255, 0, 0), green = Nearest(0, 255, 0), blue = Nearest(0, 0, 255);
	// The stored one takes cell 0; the others fill cells 1 and 2, in
	// whatever order the folder lists them.
	MakeIconFile(folder + "/stored", red);
	StorePlace(folder + "/stored", layout.CellLocation(0));
	MakeIconFile(folder + "/one", green);
	MakeIconFile(folder + "/two", blue);
	ASSERT_EQ(Open(folder), 2);
	BRect poses = PosesFrame(2, frame);
	ASSERT_TRUE(WaitForPoseCount(2, 3));
	std::string seen;
	ASSERT_TRUE(ScreenShows({{IconCentre(poses, layout.CellLocation(0)), red.rgb}}, &seen)) << seen;
	std::set<uint32> others;
	ASSERT_TRUE(Eventually([&] {
		testlib::Image image = testlib::Screenshot();
		others.clear();
		for (int64 cell : {1, 2}) {
			BPoint centre = IconCentre(poses, layout.CellLocation(cell));
			others.insert(image.At(int(centre.x), int(centre.y)));
		}
		return others == std::set<uint32>{green.rgb, blue.rgb};
	})) << "cells 1 and 2 show " << std::hex << *others.begin() << " " << *others.rbegin();
}

// The window reads a folder in batches, the first one small. A stored
// place read in a later batch wins over the grid place an earlier batch
// gave: the icon the grid put there moves to the next free place, so that
// every icon can be seen and no place stays empty.
TEST_F(TrackerTest, AStoredPlaceReadLaterPushesAGridIconAside)
{
	constexpr int kEntries = 100;
	std::string folder = MakeFolder("Batches");
	BRect frame(10, 10, 1010, 740);
	StoreFrame(folder, frame);
	tracker::PoseLayout layout;
	layout.SetViewWidth(frame.Width() - B_V_SCROLL_BAR_WIDTH);
	PaletteColour red = Nearest(255, 0, 0), green = Nearest(0, 255, 0);
	for (int i = 0; i < kEntries; i++)
		MakeIconFile(folder + "/entry " + std::to_string(i), green);
	// The entry the folder lists last comes in a later batch than the one
	// it lists first, which the grid puts on cell 0.
	std::string last;
	DIR* dir = opendir(folder.c_str());
	ASSERT_NE(dir, nullptr);
	while (struct dirent* entry = readdir(dir)) {
		if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
			last = entry->d_name;
	}
	closedir(dir);
	MakeIconFile(folder + "/" + last, red);
	StorePlace(folder + "/" + last, layout.CellLocation(0));

	ASSERT_EQ(Open(folder), 2);
	ASSERT_TRUE(WaitForPoseCount(2, kEntries));
	BRect poses = PosesFrame(2, frame);
	ASSERT_LT(poses.top + layout.CellLocation(kEntries - 1).y + 32,
		frame.bottom - B_H_SCROLL_BAR_HEIGHT) << "the window shows too few cells";
	// One cell red, every other cell up to the count green.
	auto showsRedAt = [&](int redCell, std::string* wrong) {
		return Eventually([&] {
			testlib::Image image = testlib::Screenshot();
			wrong->clear();
			for (int cell = 0; cell < kEntries && !image.Empty(); cell++) {
				BPoint centre = IconCentre(poses, layout.CellLocation(cell));
				uint32 pixel = image.At(int(centre.x), int(centre.y));
				if (pixel != (cell == redCell ? red.rgb : green.rgb)) {
					char line[40];
					snprintf(line, sizeof(line), "cell %d shows %06x; ", cell, pixel);
					*wrong += line;
				}
			}
			return !image.Empty() && wrong->empty();
		});
	};
	std::string wrong;
	EXPECT_TRUE(showsRedAt(0, &wrong)) << wrong;
	// A place stored while the window is open wins the same way: the grid
	// icon on cell 1 takes the place given up on cell 0.
	StorePlace(folder + "/" + last, layout.CellLocation(1));
	EXPECT_TRUE(showsRedAt(1, &wrong)) << wrong;
}

TEST_F(TrackerTest, BackgroundColourImageAndMiniIconsComeFromAttributes)
{
	std::string folder = MakeFolder("Mini");
	BRect frame(120, 110, 520, 410);
	StoreFrame(folder, frame);
	BNode node(folder.c_str());
	uint8 colour[4] = {200, 220, 120, 255};
	ASSERT_EQ(node.WriteAttr(tracker::kViewColorAttr, B_RGB_COLOR_TYPE, 0, colour, 4), 4);
	int32 size = B_HOST_TO_LENDIAN_INT32(16);
	ASSERT_EQ(node.WriteAttr(tracker::kIconSizeAttr, B_INT32_TYPE, 0, &size, 4), 4);
	// A magenta square of 20 x 20 at the view's left-top.
	std::vector<uint32> image(2 + 20 * 20, B_HOST_TO_LENDIAN_INT32(0xffff00ffu));
	image[0] = B_HOST_TO_LENDIAN_INT32(20);
	image[1] = B_HOST_TO_LENDIAN_INT32(20);
	ASSERT_EQ(node.WriteAttr(tracker::kBackgroundImageAttr, B_RAW_TYPE, 0, image.data(),
		image.size() * 4), ssize_t(image.size() * 4));
	PaletteColour blue = Nearest(0, 0, 255);
	MakeIconFile(folder + "/small", blue, 16);
	tracker::PoseLayout layout(16);
	layout.SetViewWidth(frame.Width() - B_V_SCROLL_BAR_WIDTH);
	ASSERT_EQ(Open(folder), 2);
	BRect poses = PosesFrame(2, frame);
	std::string seen;
	EXPECT_TRUE(ScreenShows({
		{BPoint(poses.left + 5, poses.top + 5), 0xff00ff},
		{BPoint(poses.left + 300, poses.top + 200), 0xc8dc78},
		{IconCentre(poses, layout.CellLocation(0), 16), blue.rgb},
	}, &seen)) << seen;
}

TEST_F(TrackerTest, MovesByTheUserAreStored)
{
	std::string folder = MakeFolder("Moves");
	BRect frame(100, 100, 500, 400);
	StoreFrame(folder, frame);
	std::string file = folder + "/dragged";
	MakeIconFile(file, Nearest(255, 0, 0));
	StorePlace(file, BPoint(40, 40));
	ASSERT_EQ(Open(folder), 2);
	BRect poses = PosesFrame(2, frame);
	std::string seen;
	ASSERT_TRUE(ScreenShows({{IconCentre(poses, BPoint(40, 40)), Nearest(255, 0, 0).rgb}}, &seen))
		<< seen;

	BPoint grab = IconCentre(poses, BPoint(40, 40));
	char drag[200];
	snprintf(drag, sizeof(drag),
		"mousemove %d %d sleep 0.1 mousedown 1 sleep 0.1 mousemove %d %d sleep 0.1 "
		"mousemove %d %d sleep 0.1 mouseup 1", int(grab.x), int(grab.y), int(grab.x) + 40,
		int(grab.y) + 20, int(grab.x) + 120, int(grab.y) + 60);
	ASSERT_EQ(testlib::Xdotool(drag), 0);
	BPoint stored;
	EXPECT_TRUE(Eventually([&] {
		BNode node(file.c_str());
		return tracker::read_pose_location(node, &stored) && stored == BPoint(160, 100);
	})) << stored.x << "," << stored.y;

	// The window moved (by whatever moves it: here X itself) keeps its
	// frame in the folder.
	ASSERT_EQ(testlib::Xdotool("search --name '^Moves$' windowmove 260 180"), 0);
	BRect now;
	EXPECT_TRUE(Eventually([&] {
		BNode node(folder.c_str());
		return tracker::read_window_frame(node, &now) && now.LeftTop() == BPoint(260, 180);
	})) << now.left << "," << now.top;
	EXPECT_EQ(now.Width(), frame.Width());
}

TEST_F(TrackerTest, TheScrollBarBringsIconsBelowTheWindowIntoView)
{
	std::string folder = MakeFolder("Tall");
	BRect frame(100, 100, 400, 300);
	StoreFrame(folder, frame);
	PaletteColour red = Nearest(255, 0, 0);
	// Far below the window's 200 pixels.
	std::string file = folder + "/low";
	MakeIconFile(file, red);
	StorePlace(file, BPoint(40, 600));
	ASSERT_EQ(Open(folder), 2);
	ASSERT_TRUE(WaitForPoseCount(2, 1));
	// The vertical bar runs down the window's right edge; below its knob
	// a click moves by a page. Clicked until the icon shows.
	int x = int(frame.right) - 6;
	int below = int(frame.bottom) - B_H_SCROLL_BAR_HEIGHT - 20;
	std::string seen;
	bool shown = false;
	for (int click = 0; click < 10 && !shown; click++) {
		char command[100];
		snprintf(command, sizeof(command), "mousemove %d %d click 1", x, below);
		ASSERT_EQ(testlib::Xdotool(command), 0);
		testlib::Image image = testlib::Screenshot();
		for (int y = int(frame.top); y < int(frame.bottom) - 14 && !shown && !image.Empty(); y++)
			shown = image.At(int(frame.left) + 40 + 16, y) == red.rgb;
	}
	EXPECT_TRUE(shown) << "the icon at y 600 never came into the 200 pixels of the window";
}

TEST_F(TrackerTest, AFrameStoredOffTheScreenOpensWhereTheWindowCanBeSeen)
{
	std::string folder = MakeFolder("Far");
	BRect far(5000, 4000, 5400, 4300);
	StoreFrame(folder, far);
	ASSERT_EQ(Open(folder), 2);
	int x = -1, y = -1;
	ASSERT_TRUE(Eventually([&] {
		std::string geometry = testlib::CommandOutput(
			"xdotool search --onlyvisible --name '^Far$' getwindowgeometry --shell 2>/dev/null");
		size_t at = geometry.find("X="), atY = geometry.find("Y=");
		if (at == std::string::npos || atY == std::string::npos)
			return false;
		x = atoi(geometry.c_str() + at + 2);
		y = atoi(geometry.c_str() + atY + 2);
		return true;
	})) << "no window named Far on screen";
	EXPECT_LT(x, 1024);
	EXPECT_LT(y, 768);
	// The folder's own record is left as it was.
	BNode node(folder.c_str());
	BRect stored;
	ASSERT_TRUE(tracker::read_window_frame(node, &stored));
	EXPECT_EQ(stored, far);
}
