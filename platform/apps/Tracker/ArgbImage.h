// An image as the Tracker keeps it in memory: rows of 0xAARRGGBB pixels
// (not premultiplied), which is also how a B_RGBA32 bitmap holds them on a
// little-endian machine.
#ifndef TRACKER_ARGB_IMAGE_H
#define TRACKER_ARGB_IMAGE_H

#include <SupportDefs.h>

#include <vector>

namespace tracker {

struct ArgbImage {
	uint32 width = 0;
	uint32 height = 0;
	std::vector<uint32> pixels;  // row after row

	uint32 At(uint32 x, uint32 y) const { return pixels[size_t(y) * width + x]; }
};

} // namespace tracker

#endif
