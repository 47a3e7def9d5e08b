/*
 * Prepares files and folders whose attributes decide how they look, then checks screenshots for
 * the resulting colours and plays pointer movements through xdotool. Colours go through the system
 * palette first, so that a test expects the colour an icon can really show. The setup helpers
 * assert inside themselves: a failed ASSERT leaves the helper, while the calling test runs on.
 */
#include "ScreenChecks.h"

#include "LookAttributes.h"
#include "TrackerFixture.h"

#include <InterfaceDefs.h>
#include <Node.h>
#include <TypeConstants.h>

#include <Xvfb.h>

#include <stdio.h>
#include <stdlib.h>

#include <fstream>

namespace tracker_test {

PaletteColour Nearest(uint8 red, uint8 green, uint8 blue)
{
	const color_map* map = system_colors();
	// The map is keyed by five bits a channel: pure red gives 31 << 10, entry 31744.
	uint8 index = map->index_map[((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3)];
	rgb_color shown = map->color_list[index];
	return {index, (uint32(shown.red) << 16) | (uint32(shown.green) << 8) | shown.blue};
}

// An entry whose own icon (of that size) is one solid colour.
void MakeIconFile(const std::string& path, PaletteColour colour, int32 size)
{
	// The file has to exist first: BNode opens an entry but does not create one.
	std::ofstream(path) << "x";
	BNode node(path.c_str());
	std::vector<uint8> bits(size_t(size * size), colour.index);
	ASSERT_EQ(node.WriteAttr(size == 16 ? "BEOS:M:STD_ICON" : "BEOS:L:STD_ICON",
		size == 16 ? B_MINI_ICON_TYPE : B_LARGE_ICON_TYPE, 0, bits.data(), bits.size()),
		ssize_t(bits.size()));
}

void StorePlace(const std::string& path, BPoint place)
{
	BNode node(path.c_str());
	ASSERT_EQ(tracker::write_pose_location(node, place), B_OK);
}

void StoreFrame(const std::string& folder, BRect frame)
{
	BNode node(folder.c_str());
	ASSERT_EQ(tracker::write_window_frame(node, frame), B_OK);
}

static bool Near(uint32 a, uint32 b)
{
	for (int shift : {0, 8, 16}) {
		// Up to 8 off in a channel passes: ff against f7 does, ff against f6 does not.
		if (abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 8)
			return false;
	}
	return true;
}

// Waits until the screen shows the colour at every point.
bool ScreenShows(const std::vector<std::pair<BPoint, uint32>>& expected, std::string* seen)
{
	return Eventually([&] {
		testlib::Image image = testlib::Screenshot();
		if (image.Empty())
			return false;
		// Emptied on each new picture, so the text tells of the last one and not of those before.
		seen->clear();
		bool all = true;
		for (const auto& [point, colour] : expected) {
			uint32 pixel = image.At(int(point.x), int(point.y));
			char line[80];
			snprintf(line, sizeof(line), "(%.0f,%.0f)=%06x want %06x; ", point.x, point.y,
				pixel, colour);
			*seen += line;
			all = all && Near(pixel, colour);
		}
		return all;
	});
}

// The middle of an icon whose left-top is at place in a window whose
// content starts at origin (the screen's coordinates).
BPoint IconCentre(BRect frame, BPoint place, int32 size)
{
	return BPoint(frame.left + place.x + size / 2, frame.top + place.y + size / 2);
}


std::string Pointer(BPoint where)
{
	return "mousemove " + std::to_string(int(where.x)) + " " + std::to_string(int(where.y));
}

void Drag(BPoint from, BPoint to)
{
	BPoint middle((from.x + to.x) / 2, (from.y + to.y) / 2);
	// From (100,100) to (200,160) the pointer passes (108,104), (150,130) and (194,154) before it
	// lands.
	std::string steps = Pointer(from) + " sleep 0.1 mousedown 1 sleep 0.1 "
		+ Pointer(from + BPoint(8, 4)) + " sleep 0.1 " + Pointer(middle) + " sleep 0.1 "
		+ Pointer(to - BPoint(6, 6)) + " sleep 0.2 " + Pointer(to) + " sleep 0.3 mouseup 1";
	ASSERT_EQ(testlib::Xdotool(steps), 0) << steps;
}

} // namespace tracker_test
