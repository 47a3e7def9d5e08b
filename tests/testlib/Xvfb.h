// Xvfb - a private X server for one test program, screenshots and input.
//
// StartXvfb() starts Xvfb on a free display number (1024x768, 24 bits, no
// TCP), waits until it answers, points DISPLAY at it and stops it when the
// program exits. Screenshots go through xwd, input through xdotool (XTEST),
// so test programs need no X library of their own.
#ifndef TESTLIB_XVFB_H
#define TESTLIB_XVFB_H

#include "Command.h"

#include <stdint.h>

#include <string>
#include <vector>

namespace testlib {

// True when the server runs (started now or before); otherwise false with
// the reason in *error.
bool StartXvfb(std::string* error = nullptr);

// What DISPLAY names, e.g. ":12".
const std::string& XvfbDisplay();

struct Image {
	int width = 0;
	int height = 0;
	std::vector<uint32_t> pixels;  // 0xRRGGBB, row after row

	uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
	bool Empty() const { return pixels.empty(); }
};

// The whole screen, or an empty image when xwd fails.
Image Screenshot();

// Runs `xdotool <arguments>` on the private display; its exit status
// (-1, and a test failure, when it did not end within kWaitTimeout).
int Xdotool(const std::string& arguments);


} // namespace testlib

#endif
