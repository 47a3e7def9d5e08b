// How long a pop-up menu of 50 items with 16 x 16 icons takes from Go()
// until the X server shows its last icon, on a private Xvfb: the median of
// 30 openings, beside the 30 ms it should stay under.
//
// A second thread watches the screen through an X connection of its own
// and closes the menu with Escape (XTEST) once the last icon is there.
#include <Application.h>
#include <Bitmap.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <Screen.h>

#include "Xvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int kItems = 50;
constexpr int kRuns = 30;
constexpr double kTargetMs = 30;
// Fifty items are taller than the test screen: the menu starts at the top
// and the probe is the last icon on screen.
const BPoint kWhere(100, 0);

// Draws its icon and label the way the product's template items do.
class IconItem : public BMenuItem {
public:
	IconItem(const char* label, uint8 index)
		:
		BMenuItem(label, nullptr),
		fIcon(BRect(0, 0, 15, 15), B_CMAP8)
	{
		uint8* bits = static_cast<uint8*>(fIcon.Bits());
		for (int32 i = 0; i < fIcon.BitsLength(); i++)
			bits[i] = index;
	}

	BPoint Content() const { return ContentLocation(); }

protected:
	void DrawContent() override
	{
		BPoint content = ContentLocation();
		Menu()->SetDrawingMode(B_OP_OVER);
		Menu()->DrawBitmap(&fIcon, BPoint(content.x - 7, content.y - 1));
		float height;
		GetContentSize(nullptr, &height);
		Menu()->DrawString(Label(), BPoint(content.x + 14, content.y + height - 4));
	}

private:
	BBitmap fIcon;
};

unsigned long PixelAt(Display* display, int x, int y)
{
	XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
	if (image == nullptr)
		return 0;
	unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
	XDestroyImage(image);
	return pixel;
}

} // namespace

int main()
{
	std::string error;
	if (!testlib::StartXvfb(&error)) {
		fprintf(stderr, "no X server: %s\n", error.c_str());
		return 1;
	}
	new BApplication("application/x-vnd.bench-menu");
	BScreen screen;
	uint8 index = screen.IndexForColor(255, 0, 255);
	rgb_color color = screen.ColorForIndex(index);
	unsigned long iconPixel = (unsigned long)(color.red) << 16 | color.green << 8 | color.blue;

	BPopUpMenu menu("bench");
	for (int i = 0; i < kItems; i++) {
		char label[32];
		snprintf(label, sizeof(label), "Template folder %d", i + 1);
		menu.AddItem(new IconItem(label, index));
	}
	menu.GetPreferredSize(nullptr, nullptr);
	BPoint probe;
	for (int i = 0; i < kItems; i++) {
		BPoint icon = kWhere + static_cast<IconItem*>(menu.ItemAt(i))->Content() + BPoint(0, 7);
		if (icon.y <= screen.Frame().bottom)
			probe = icon;
	}

	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr) {
		fprintf(stderr, "cannot open the display\n");
		return 1;
	}
	KeyCode escape = XKeysymToKeycode(display, XK_Escape);
	std::vector<double> times;
	for (int run = 0; run < kRuns + 1; run++) {
		// The previous menu must be gone from the screen first.
		while (PixelAt(display, int(probe.x), int(probe.y)) == iconPixel)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		auto start = std::chrono::steady_clock::now();
		std::atomic<double> elapsed(-1);
		std::atomic<bool> closed(false);
		std::thread watcher([&] {
			while (PixelAt(display, int(probe.x), int(probe.y)) != iconPixel) {
				if (std::chrono::steady_clock::now() - start > std::chrono::seconds(5))
					break;
			}
			elapsed = std::chrono::duration<double, std::milli>(
				std::chrono::steady_clock::now() - start).count();
			// A key pressed in the very moment the menu appears can still
			// be lost: press again until the menu is gone.
			for (int press = 0; press < 50 && !closed; press++) {
				XTestFakeKeyEvent(display, escape, True, CurrentTime);
				XTestFakeKeyEvent(display, escape, False, CurrentTime);
				XFlush(display);
				for (int wait = 0; wait < 100 && !closed; wait++)
					std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
		});
		menu.Go(kWhere, false, true);
		closed = true;
		watcher.join();
		if (elapsed > 5000) {
			fprintf(stderr, "the menu never showed its icons\n");
			return 1;
		}
		if (run > 0)  // the first opening also loads fonts and caches
			times.push_back(elapsed);
	}
	XCloseDisplay(display);
	std::sort(times.begin(), times.end());
	double median = times[times.size() / 2];
	printf("pop-up menu, %d items with 16x16 icons, Go() until drawn on the X server:\n", kItems);
	printf("  median %.2f ms (min %.2f, max %.2f, %d runs)   target <= %.0f ms: %.2fx%s\n",
		median, times.front(), times.back(), kRuns, kTargetMs, median / kTargetMs,
		median <= kTargetMs ? "" : "   MISSED");
	return 0;
}
