// A folder's background image as `_trk/bgimage` keeps it, pixels and all,
// so that a copy with all attributes carries it.
//
// The attribute (B_RAW_TYPE, little-endian) is written as uint32 0, uint32
// placement, then the image as a PNG stream: a volume keeps only a few
// kilobytes of attributes on a file, and the stream holds far more
// picture in them than bare pixels do. Folders made before keep uint32
// width, uint32 height (1 to 4096 each), width x height pixels of
// 0xAARRGGBB, then perhaps uint32 placement; both read alike.
#ifndef TRACKER_BACKGROUND_ATTRIBUTE_H
#define TRACKER_BACKGROUND_ATTRIBUTE_H

#include "ArgbImage.h"

#include <Node.h>

namespace tracker {

// How a background image covers the window. The values are stored.
enum class ImagePlacement : uint32 {
	kAtLeftTop = 0,  // once, from the view's left-top (what images stored without a placement do)
	kTiled = 1,
	kCentred = 2,
	kScaled = 3,  // stretched over the window's area
};

struct BackgroundImage : ArgbImage {
	ImagePlacement placement = ImagePlacement::kAtLeftTop;
};

// False when the folder has none, or none that reads.
bool read_background_image(const BNode& folder, BackgroundImage* image);
// One write: on failure the folder keeps what it had. B_FILE_TOO_LARGE
// or B_DEVICE_FULL when the volume does not keep that much.
status_t write_background_image(BNode& folder, const BackgroundImage& image);
status_t remove_background_image(BNode& folder);

} // namespace tracker

#endif
