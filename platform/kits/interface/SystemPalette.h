// The 8-bit system palette and the colour conversions built on it.
#ifndef BE_INTERFACE_SYSTEM_PALETTE_H
#define BE_INTERFACE_SYSTEM_PALETTE_H

#include <GraphicsDefs.h>

namespace be::interface {

// B_TRANSPARENT_MAGIC_CMAP8, usable in constant expressions.
constexpr uint8 kTransparentIndex = 0xff;

// Built once, on first use, and never changed afterwards.
const color_map& SystemPalette();

// The 15-bit key of index_map for a colour.
inline uint16 Rgb15Key(rgb_color color)
{
	return uint16(((color.red >> 3) << 10) | ((color.green >> 3) << 5) | (color.blue >> 3));
}

// The nearest opaque index, or kTransparentIndex for a colour whose
// alpha is below 128.
uint8 NearestIndex(rgb_color color);

// The colour of an index; the transparent index has alpha 0.
rgb_color IndexColor(uint8 index);

} // namespace be::interface

#endif
