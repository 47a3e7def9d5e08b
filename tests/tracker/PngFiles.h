// PNG files made by the tests themselves, with libpng, in any of its
// colour types: what the Tracker is given to read.
#ifndef TESTS_TRACKER_PNG_FILES_H
#define TESTS_TRACKER_PNG_FILES_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace tracker_test {

struct PngPicture {
	uint32 width;
	uint32 height;
	std::vector<uint32> pixels;  // 0xAARRGGBB, row after row
};

// A picture of one colour; or of two, left and right halves.
PngPicture Solid(uint32 width, uint32 height, uint32 argb);
PngPicture Halves(uint32 width, uint32 height, uint32 left, uint32 right);

enum class PngForm { kRgba, kRgba16, kRgb, kGrey, kPalette, kRgbaInterlaced };

// Writes the picture in that form (grey takes the green channel; a
// palette keeps transparency in tRNS); false when libpng failed.
bool WritePng(const std::string& path, const PngPicture& picture, PngForm form = PngForm::kRgba);

} // namespace tracker_test

#endif
