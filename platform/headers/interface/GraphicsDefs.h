// GraphicsDefs.h - colours, colour spaces, patterns and drawing modes.
#ifndef _GRAPHICS_DEFS_H
#define _GRAPHICS_DEFS_H

#include <SupportDefs.h>

// Supplies plain value types for describing pixels and drawing. They own no memory and have no
// constructors, so they copy freely and take brace initialisers, but a local one left
// uninitialised holds garbage. Colours are compared by value, and color_map ties them to one-byte
// palette indices. The extern constants are only declared here, so they cannot serve as case
// labels.
struct pattern {
	uint8 data[8];
};

extern const pattern B_SOLID_HIGH;
extern const pattern B_SOLID_LOW;
extern const pattern B_MIXED_COLORS;

struct rgb_color {
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha;

	rgb_color& set_to(uint8 r, uint8 g, uint8 b, uint8 a = 255)
	{
		red = r;
		green = g;
		blue = b;
		alpha = a;
		return *this;
	}
	bool operator==(const rgb_color& other) const
	{
		// Alpha counts too: two colours with equal red, green and blue but alpha 255 and 0 are
		// unequal.
		return red == other.red && green == other.green && blue == other.blue
			&& alpha == other.alpha;
	}
	bool operator!=(const rgb_color& other) const { return !(*this == other); }
};

inline rgb_color make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
	// The initialiser is positional, so it relies on the field order of rgb_color.
	rgb_color color = { red, green, blue, alpha };
	return color;
}

// The 8-bit palette of a screen: index_map takes a 15-bit colour
// (rrrrrgggggbbbbb) to the nearest index, inversion_map an index to the
// index of its inverse.
struct color_map {
	int32 id;
	rgb_color color_list[256];
	uint8 inversion_map[256];
	// One entry per 15-bit colour, 2^15 in all; full red (31, 0, 0) is entry 31 << 10 = 31744.
	uint8 index_map[32768];
};

extern const rgb_color B_TRANSPARENT_COLOR;
extern const uint8 B_TRANSPARENT_MAGIC_CMAP8;
extern const uint16 B_TRANSPARENT_MAGIC_RGBA15;
extern const uint16 B_TRANSPARENT_MAGIC_RGBA15_BIG;
extern const uint32 B_TRANSPARENT_MAGIC_RGBA32;
extern const uint32 B_TRANSPARENT_MAGIC_RGBA32_BIG;
extern const uint8 B_TRANSPARENT_8_BIT;
extern const rgb_color B_TRANSPARENT_32_BIT;

enum color_space {
	B_NO_COLOR_SPACE = 0x0000,

	// Little-endian in memory: B_RGB32 is B, G, R, unused.
	B_RGB32 = 0x0008,
	// Bit 0x2000 marks the alpha variant and 0x1000 the big-endian one, so B_RGBA32_BIG is 0x0008
	// + 0x2000 + 0x1000 = 0x3008.
	B_RGBA32 = 0x2008,
	B_RGB24 = 0x0003,
	B_RGB16 = 0x0005,
	B_RGB15 = 0x0010,
	B_RGBA15 = 0x2010,

	B_CMAP8 = 0x0004,
	B_GRAY8 = 0x0002,
	B_GRAY1 = 0x0001,

	B_RGB32_BIG = 0x1008,
	B_RGBA32_BIG = 0x3008,
	B_RGB24_BIG = 0x1003,
	B_RGB16_BIG = 0x1005,
	B_RGB15_BIG = 0x1010,
	B_RGBA15_BIG = 0x3010,

	// Aliases with equal values, so a switch cannot list both names.
	B_RGB32_LITTLE = B_RGB32,
	B_RGBA32_LITTLE = B_RGBA32,
	B_RGB24_LITTLE = B_RGB24,
	B_RGB16_LITTLE = B_RGB16,
	B_RGB15_LITTLE = B_RGB15,
	B_RGBA15_LITTLE = B_RGBA15
};

enum drawing_mode {
	B_OP_COPY,
	B_OP_OVER,
	B_OP_ERASE,
	B_OP_INVERT,
	B_OP_SELECT,
	B_OP_ALPHA,
	B_OP_ADD,
	B_OP_SUBTRACT,
	B_OP_BLEND,
	B_OP_MIN,
	B_OP_MAX
};

enum source_alpha {
	B_PIXEL_ALPHA = 0,
	B_CONSTANT_ALPHA
};

enum alpha_function {
	B_ALPHA_OVERLAY = 0,
	B_ALPHA_COMPOSITE
};

// Being a struct, it does not convert implicitly from a plain integer argument.
struct screen_id {
	int32 id;
};

extern const screen_id B_MAIN_SCREEN_ID;

#endif // _GRAPHICS_DEFS_H
