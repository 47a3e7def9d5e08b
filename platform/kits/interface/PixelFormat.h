// Reading and writing single pixels of every colour space a BBitmap holds,
// through rgb_color. Transparency travels as alpha 0: a CMAP8 pixel of the
// transparent index or a 32-bit pixel of the magic value reads as alpha 0,
// and a colour with alpha below 128 is written as the space's magic value
// (spaces with an alpha channel keep the alpha as it is).
#ifndef BE_INTERFACE_PIXEL_FORMAT_H
#define BE_INTERFACE_PIXEL_FORMAT_H

#include <GraphicsDefs.h>

namespace be::interface {

// Bits per pixel, 0 for a space that bitmaps cannot hold.
int32 BitsPerPixel(color_space space);

// Bytes of one row of `width` pixels, padded to four bytes.
int32 PaddedRowBytes(color_space space, int32 width);

rgb_color ReadPixel(const uint8* row, int32 x, color_space space);
void WritePixel(uint8* row, int32 x, color_space space, rgb_color color);

} // namespace be::interface

#endif
