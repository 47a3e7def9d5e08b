// Screen.h - BScreen, the display a window appears on.
#ifndef _SCREEN_H
#define _SCREEN_H

#include <GraphicsDefs.h>
#include <Rect.h>
#include <SupportDefs.h>

class BWindow;

class BScreen {
public:
	BScreen(screen_id id = B_MAIN_SCREEN_ID);
	// The screen the window is on; there is one screen.
	BScreen(BWindow* window);
	~BScreen();

	bool IsValid();
	status_t SetToNext();
	screen_id ID();

	// The screen in pixels, (0, 0, width - 1, height - 1); (0, 0, -1, -1)
	// when no display can be reached.
	BRect Frame();
	color_space ColorSpace();

	const color_map* ColorMap();
	uint8 IndexForColor(rgb_color color);
	uint8 IndexForColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color ColorForIndex(uint8 index);
	uint8 InvertIndex(uint8 index);

	status_t WaitForRetrace();

private:
	BRect fFrame;
	int32 fDepth;
	bool fValid;
};

#endif // _SCREEN_H
