// Checks of what the screen shows, for the Tracker tests: solid icons in
// the platform's palette, stored places and frames, waits for colours at
// points of the screen, and the pointer moved and dragged over it.
#ifndef TESTS_TRACKER_SCREEN_CHECKS_H
#define TESTS_TRACKER_SCREEN_CHECKS_H

#include <Point.h>
#include <Rect.h>
#include <SupportDefs.h>

#include <string>
#include <utility>
#include <vector>

namespace tracker_test {

// A palette index of the platform's 8-bit map, and the colour it shows.
struct PaletteColour {
	uint8 index;
	uint32 rgb;  // 0xRRGGBB
};

PaletteColour Nearest(uint8 red, uint8 green, uint8 blue);
// An entry whose own icon (of that size) is one solid colour.
void MakeIconFile(const std::string& path, PaletteColour colour, int32 size = 32);
void StorePlace(const std::string& path, BPoint place);
void StoreFrame(const std::string& folder, BRect frame);
// Waits until the screen shows the colour at every point; what it saw.
bool ScreenShows(const std::vector<std::pair<BPoint, uint32>>& expected, std::string* seen);
// The middle of an icon whose left-top is at place in a window whose
// content frame is frame (screen coordinates).
BPoint IconCentre(BRect frame, BPoint place, int32 size = 32);

// xdotool's words for moving the pointer there.
std::string Pointer(BPoint where);
// Presses the button at from and lets go at to, moving in steps as a hand
// does (a drag starts once the pointer has moved a little).
void Drag(BPoint from, BPoint to);

} // namespace tracker_test

#endif
