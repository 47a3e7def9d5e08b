// The constants of GraphicsDefs.h.
#include <GraphicsDefs.h>

#include "interface/SystemPalette.h"

// Defines the fill patterns, the transparent markers for the pixel formats and the main screen's
// id as constants.
const pattern B_SOLID_HIGH = { { 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff } };
const pattern B_SOLID_LOW = { { 0, 0, 0, 0, 0, 0, 0, 0 } };
const pattern B_MIXED_COLORS = { { 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55 } };

const rgb_color B_TRANSPARENT_COLOR = { 0x77, 0x74, 0x77, 0x00 };
const uint8 B_TRANSPARENT_MAGIC_CMAP8 = be::interface::kTransparentIndex;
const uint16 B_TRANSPARENT_MAGIC_RGBA15 = 0x39ce;
// The _BIG constants hold the same bytes in reverse order: 0x39ce becomes 0xce39, and 0x00777477
// becomes 0x77747700.
const uint16 B_TRANSPARENT_MAGIC_RGBA15_BIG = 0xce39;
const uint32 B_TRANSPARENT_MAGIC_RGBA32 = 0x00777477;
const uint32 B_TRANSPARENT_MAGIC_RGBA32_BIG = 0x77747700;
const uint8 B_TRANSPARENT_8_BIT = be::interface::kTransparentIndex;
// Copied from the constant above, which must stay defined before it.
const rgb_color B_TRANSPARENT_32_BIT = B_TRANSPARENT_COLOR;

const screen_id B_MAIN_SCREEN_ID = { 0 };
