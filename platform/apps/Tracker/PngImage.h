// Reading a PNG file into an ArgbImage: every PNG colour type and depth,
// palettes and transparency expanded to eight bits a channel.
#ifndef TRACKER_PNG_IMAGE_H
#define TRACKER_PNG_IMAGE_H

#include "ArgbImage.h"

#include <Entry.h>

namespace tracker {

// The largest side read; bigger images are refused (B_BAD_VALUE) before
// their pixels are decoded.
inline constexpr uint32 kMaxPngSide = 4096;

// B_OK, or B_BAD_DATA for a file that is no readable PNG, B_BAD_VALUE for
// one too large, or the error of opening the file.
status_t read_png(const entry_ref& ref, ArgbImage* image);

} // namespace tracker

#endif
