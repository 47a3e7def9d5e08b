/*
 * Answers questions about the main screen from a snapshot taken in the constructor. Frame, depth
 * and validity aren't refreshed later, so a new BScreen is needed to see a changed display mode.
 * Colour lookups go to the shared system palette and work without a valid screen.
 */
#include <Screen.h>

#include "interface/DisplayBackend.h"
#include "interface/SystemPalette.h"

using be::interface::SystemPalette;

BScreen::BScreen(screen_id)
	:
	fFrame(),
	fDepth(0)
{
	fValid = be::interface::QueryScreen(&fFrame, &fDepth) == B_OK;
	// Drops whatever a failed query may have left, so callers can test the frame itself, as
	// BPopUpMenu does before clamping.
	if (!fValid)
		fFrame = BRect();
}

BScreen::BScreen(BWindow*)
	:
	BScreen(B_MAIN_SCREEN_ID)
{
}

BScreen::~BScreen() = default;

bool BScreen::IsValid()
{
	return fValid;
}

// There is only the main screen.
status_t BScreen::SetToNext()
{
	return B_ERROR;
}

screen_id BScreen::ID()
{
	return B_MAIN_SCREEN_ID;
}

BRect BScreen::Frame()
{
	return fFrame;
}

color_space BScreen::ColorSpace()
{
	if (!fValid)
		return B_NO_COLOR_SPACE;
	switch (fDepth) {
		case 8: return B_CMAP8;
		case 15: return B_RGB15;
		case 16: return B_RGB16;
		// Depths not listed, such as 24 and 32, are reported as B_RGB32.
		default: return B_RGB32;
	}
}

const color_map* BScreen::ColorMap()
{
	return &SystemPalette();
}

uint8 BScreen::IndexForColor(rgb_color color)
{
	return be::interface::NearestIndex(color);
}

uint8 BScreen::IndexForColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	return IndexForColor(rgb_color{ red, green, blue, alpha });
}

rgb_color BScreen::ColorForIndex(uint8 index)
{
	return be::interface::IndexColor(index);
}

uint8 BScreen::InvertIndex(uint8 index)
{
	return SystemPalette().inversion_map[index];
}

status_t BScreen::WaitForRetrace()
{
	return fValid ? B_OK : B_ERROR;
}
