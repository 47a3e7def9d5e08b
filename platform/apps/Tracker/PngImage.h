// PNG streams and ArgbImages: reading every PNG colour type and depth
// (palettes and transparency expanded to eight bits a channel), and
// writing an image as eight-bit RGBA.
#ifndef TRACKER_PNG_IMAGE_H
#define TRACKER_PNG_IMAGE_H

#include "ArgbImage.h"

#include <Entry.h>

#include <vector>

namespace tracker {

// The largest side read; bigger images are refused (B_BAD_VALUE) before
// their pixels are decoded.
inline constexpr uint32 kMaxPngSide = 4096;

// B_OK, or B_BAD_DATA for what is no readable PNG, B_BAD_VALUE for an
// image too large, or the error of opening the file.
status_t read_png(const entry_ref& ref, ArgbImage* image);
status_t decode_png(const uint8* data, size_t size, ArgbImage* image);

status_t encode_png(const ArgbImage& image, std::vector<uint8>* data);

} // namespace tracker

#endif
