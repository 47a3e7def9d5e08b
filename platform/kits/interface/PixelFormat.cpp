/*
 * Converts single pixels between the bytes of a bitmap row and rgb_color. ReadPixel and WritePixel
 * choose the conversion by colour space, find the pixel's address from x, and tell the shared
 * helpers the byte order and whether the space stores alpha. A change to one helper therefore
 * affects several colour spaces, in both byte orders. Neither x nor the row's length is checked,
 * so the caller must stay inside the row.
 */
#include "interface/PixelFormat.h"

#include "interface/SystemPalette.h"

namespace be::interface {

namespace {

constexpr rgb_color kTransparent = { 0x77, 0x74, 0x77, 0x00 };

bool IsMagic32(uint8 blue, uint8 green, uint8 red, uint8 alpha)
{
	return red == 0x77 && green == 0x74 && blue == 0x77 && alpha == 0;
}

rgb_color Read32(const uint8* p, bool big, bool hasAlpha)
{
	// Little-endian memory order is B, G, R, A; big-endian A, R, G, B.
	uint8 b = big ? p[3] : p[0], g = big ? p[2] : p[1], r = big ? p[1] : p[2];
	uint8 a = big ? p[0] : p[3];
	// The magic value is tested before hasAlpha is looked at, so it reads as transparent in the
	// spaces without alpha too. There, other pixels come back opaque whatever their fourth byte
	// holds.
	if (IsMagic32(b, g, r, a))
		return kTransparent;
	return { r, g, b, hasAlpha ? a : uint8(255) };
}

void Write32(uint8* p, bool big, bool hasAlpha, rgb_color c)
{
	// Without an alpha channel a pixel is either the magic value or opaque. Forcing alpha to 255
	// keeps an opaque 0x77, 0x74, 0x77 from being read back as transparent.
	if (!hasAlpha && c.alpha < 128)
		c = kTransparent;
	else if (!hasAlpha)
		c.alpha = 255;
	uint8 bytes[4] = { c.blue, c.green, c.red, c.alpha };
	for (int i = 0; i < 4; i++)
		p[big ? 3 - i : i] = bytes[i];
}

uint16 Read16(const uint8* p, bool big)
{
	return big ? uint16(p[0] << 8 | p[1]) : uint16(p[1] << 8 | p[0]);
}

void Write16(uint8* p, bool big, uint16 value)
{
	p[big ? 1 : 0] = uint8(value);
	p[big ? 0 : 1] = uint8(value >> 8);
}

uint8 Widen(uint32 value, int bits)
{
	// Repeats the top bits in the freed low bits so that the full range is reached: 5-bit 31 gives
	// 248 | 7 = 255 and 16 gives 128 | 4 = 132, while 6-bit 63 gives 252 | 3 = 255.
	return uint8(bits == 5 ? (value << 3) | (value >> 2) : (value << 2) | (value >> 4));
}

rgb_color Read15(const uint8* p, bool big, bool hasAlpha)
{
	uint16 v = Read16(p, big);
	if (v == 0x39ce)
		return kTransparent;
	uint8 alpha = hasAlpha ? ((v & 0x8000) ? 255 : 0) : 255;
	return { Widen((v >> 10) & 31, 5), Widen((v >> 5) & 31, 5), Widen(v & 31, 5), alpha };
}

void Write15(uint8* p, bool big, bool hasAlpha, rgb_color c)
{
	// One bit can't hold partial alpha, so 128 is the dividing line here for both 15-bit kinds.
	if (c.alpha < 128) {
		Write16(p, big, 0x39ce);
		return;
	}
	uint16 value = uint16((c.red >> 3) << 10 | (c.green >> 3) << 5 | (c.blue >> 3));
	// The top bit marks an opaque pixel where the space has alpha. Read15 turns it back into 255.
	Write16(p, big, hasAlpha ? uint16(value | 0x8000) : value);
}

rgb_color Read565(const uint8* p, bool big)
{
	uint16 v = Read16(p, big);
	return { Widen(v >> 11, 5), Widen((v >> 5) & 63, 6), Widen(v & 31, 5), 255 };
}

void Write565(uint8* p, bool big, rgb_color c)
{
	// There is no room for alpha in this layout: c.alpha is dropped, and Read565 reports 255.
	Write16(p, big, uint16((c.red >> 3) << 11 | (c.green >> 2) << 5 | (c.blue >> 3)));
}

uint8 Luma(rgb_color c)
{
	// The weights add up to 256, so the shift by 8 keeps the result in range: white gives 255,
	// pure red 255 * 77 >> 8 = 76.
	return uint8((c.red * 77 + c.green * 151 + c.blue * 28) >> 8);
}

} // namespace

int32 BitsPerPixel(color_space space)
{
	switch (space) {
		case B_RGB32: case B_RGBA32: case B_RGB32_BIG: case B_RGBA32_BIG:
			return 32;
		case B_RGB24: case B_RGB24_BIG:
			return 24;
		case B_RGB16: case B_RGB16_BIG: case B_RGB15: case B_RGBA15:
		case B_RGB15_BIG: case B_RGBA15_BIG:
			return 16;
		case B_CMAP8: case B_GRAY8:
			return 8;
		case B_GRAY1:
			return 1;
		default:
			return 0;
	}
}

int32 PaddedRowBytes(color_space space, int32 width)
{
	// Rounds up to whole bytes, then to a multiple of four. Five B_RGB24 pixels are 120 bits, 15
	// bytes, padded to 16; ten B_GRAY1 pixels need 2 bytes, padded to 4. An unsupported space
	// gives 0.
	int32 bytes = (width * BitsPerPixel(space) + 7) / 8;
	return (bytes + 3) & ~3;
}

rgb_color ReadPixel(const uint8* row, int32 x, color_space space)
{
	switch (space) {
		case B_RGB32: return Read32(row + 4 * x, false, false);
		case B_RGBA32: return Read32(row + 4 * x, false, true);
		case B_RGB32_BIG: return Read32(row + 4 * x, true, false);
		case B_RGBA32_BIG: return Read32(row + 4 * x, true, true);
		case B_RGB24: {
			const uint8* p = row + 3 * x;
			return { p[2], p[1], p[0], 255 };
		}
		case B_RGB24_BIG: {
			const uint8* p = row + 3 * x;
			return { p[0], p[1], p[2], 255 };
		}
		case B_RGB16: return Read565(row + 2 * x, false);
		case B_RGB16_BIG: return Read565(row + 2 * x, true);
		case B_RGB15: return Read15(row + 2 * x, false, false);
		case B_RGBA15: return Read15(row + 2 * x, false, true);
		case B_RGB15_BIG: return Read15(row + 2 * x, true, false);
		case B_RGBA15_BIG: return Read15(row + 2 * x, true, true);
		case B_CMAP8: return IndexColor(row[x]);
		case B_GRAY8: return { row[x], row[x], row[x], 255 };
		case B_GRAY1: {
			// Most significant bit first; a set bit is black.
			uint8 level = (row[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
			return { level, level, level, 255 };
		}
		default:
			return kTransparent;
	}
}

void WritePixel(uint8* row, int32 x, color_space space, rgb_color color)
{
	switch (space) {
		case B_RGB32: Write32(row + 4 * x, false, false, color); break;
		case B_RGBA32: Write32(row + 4 * x, false, true, color); break;
		case B_RGB32_BIG: Write32(row + 4 * x, true, false, color); break;
		case B_RGBA32_BIG: Write32(row + 4 * x, true, true, color); break;
		case B_RGB24: case B_RGB24_BIG: {
			uint8* p = row + 3 * x;
			bool big = space == B_RGB24_BIG;
			p[0] = big ? color.red : color.blue;
			p[1] = color.green;
			p[2] = big ? color.blue : color.red;
			break;
		}
		case B_RGB16: Write565(row + 2 * x, false, color); break;
		case B_RGB16_BIG: Write565(row + 2 * x, true, color); break;
		case B_RGB15: Write15(row + 2 * x, false, false, color); break;
		case B_RGBA15: Write15(row + 2 * x, false, true, color); break;
		case B_RGB15_BIG: Write15(row + 2 * x, true, false, color); break;
		case B_RGBA15_BIG: Write15(row + 2 * x, true, true, color); break;
		case B_CMAP8: row[x] = NearestIndex(color); break;
		case B_GRAY8: row[x] = Luma(color); break;
		case B_GRAY1: {
			// Pixel 10 is bit 0x80 >> 2 = 0x20 of byte 1. The other seven pixels in the byte must
			// survive, hence the masking instead of a plain store.
			uint8 bit = uint8(0x80 >> (x % 8));
			if (Luma(color) < 128)
				row[x / 8] |= bit;
			else
				row[x / 8] &= uint8(~bit);
			break;
		}
		// An unsupported space leaves the row untouched, while ReadPixel answers transparent for
		// it.
		default:
			break;
	}
}

} // namespace be::interface
