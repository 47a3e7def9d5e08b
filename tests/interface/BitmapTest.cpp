/*
 * Checks the memory layout of BBitmap, its refusal of bad arguments, its initial contents and its
 * conversions between color spaces. Expected bytes are spelled out by hand, with palette entries
 * looked up through Index, and Contents compares them with the whole buffer, so the padding at the
 * end of rows is tested along with the pixels. Pixels in the 32-bit and 24-bit spaces are stored
 * blue first.
 */
#include <Bitmap.h>
#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8>;

// The map is indexed by the top five bits of each channel: pure red gives 31 << 10, or 31744.
uint8 Index(uint8 r, uint8 g, uint8 b)
{
	return system_colors()->index_map[(r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)];
}

Bytes Contents(const BBitmap& bitmap)
{
	const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
	return Bytes(bits, bits + bitmap.BitsLength());
}

TEST(Bitmap, SizesAndRowPadding)
{
	// Rows are padded to a multiple of four bytes, and a BRect includes both edges. So 0 to 2 is
	// three pixels, which take 9 bytes in B_RGB24 and are padded to 12; ten B_GRAY1 pixels need 2
	// bytes and get 4.
	struct Case {
		BRect bounds;
		color_space space;
		int32 bytesPerRow;
		int32 length;
	} cases[] = {
		{ BRect(0, 0, 15, 15), B_CMAP8, 16, 256 },
		{ BRect(0, 0, 31, 31), B_RGBA32, 128, 4096 },
		{ BRect(0, 0, 14, 0), B_CMAP8, 16, 16 },
		{ BRect(0, 0, 2, 1), B_RGB24, 12, 24 },
		{ BRect(0, 0, 2, 0), B_RGB16, 8, 8 },
		{ BRect(0, 0, 9, 2), B_GRAY1, 4, 12 },
		{ BRect(0, 0, 0, 0), B_RGB32, 4, 4 },
		{ BRect(10, 20, 25, 35), B_GRAY8, 16, 256 },
	};
	for (const Case& c : cases) {
		BBitmap bitmap(c.bounds, c.space);
		ASSERT_EQ(bitmap.InitCheck(), B_OK);
		EXPECT_TRUE(bitmap.IsValid());
		EXPECT_EQ(bitmap.BytesPerRow(), c.bytesPerRow) << c.space;
		EXPECT_EQ(bitmap.BitsLength(), c.length) << c.space;
		EXPECT_EQ(bitmap.ColorSpace(), c.space);
		// The bitmap's bounds move to the origin: (10, 20, 25, 35) becomes (0, 0, 15, 15).
		EXPECT_EQ(bitmap.Bounds(), c.bounds.OffsetToCopy(0, 0));
		ASSERT_NE(bitmap.Bits(), nullptr);
	}
}

TEST(Bitmap, InvalidBitmaps)
{
	BBitmap empty(BRect(), B_CMAP8);
	EXPECT_EQ(empty.InitCheck(), B_BAD_VALUE);
	EXPECT_FALSE(empty.IsValid());
	EXPECT_EQ(empty.Bits(), nullptr);
	EXPECT_EQ(empty.BitsLength(), 0);
	empty.SetBits("abcd", 4, 0, B_CMAP8);  // harmless

	BBitmap noSpace(BRect(0, 0, 15, 15), B_NO_COLOR_SPACE);
	EXPECT_EQ(noSpace.InitCheck(), B_BAD_VALUE);

	// Sixteen pixels of four bytes need 64 bytes a row, so 32 is refused.
	BBitmap narrowRows(BRect(0, 0, 15, 15), 0, B_RGB32, 32);
	EXPECT_EQ(narrowRows.InitCheck(), B_BAD_VALUE);

	BBitmap copyOfNothing(static_cast<const BBitmap*>(nullptr));
	EXPECT_FALSE(copyOfNothing.IsValid());
}

TEST(Bitmap, FreshBitmapsAreZeroOrWhite)
{
	BBitmap plain(BRect(0, 0, 3, 3), B_CMAP8);
	EXPECT_EQ(Contents(plain), Bytes(16, 0));
	BBitmap white(BRect(0, 0, 2, 0), B_BITMAP_CLEAR_TO_WHITE, B_CMAP8);
	// Only the three pixels turn white; the padding byte stays 0.
	EXPECT_EQ(Contents(white), (Bytes{ Index(255, 255, 255), Index(255, 255, 255),
		Index(255, 255, 255), 0 }));
}

// A 3 x 2 bitmap, so that row padding matters in both source and target.
TEST(Bitmap, SetBitsConvertsBetweenSpaces)
{
	const uint8 red = Index(255, 0, 0), white = Index(255, 255, 255);
	const uint8 grey = Index(216, 216, 216), black = Index(0, 0, 0);
	const uint8 T = B_TRANSPARENT_MAGIC_CMAP8;
	// The source padding bytes 9, 42 and 99 must not reach a converted target, whose own padding
	// stays 0, but a copy within one space takes padding along. B_RGB32 ignores the fourth byte,
	// while in B_RGBA32 an alpha of 127 becomes transparent and 128 opaque.
	struct Case {
		const char* name;
		color_space source;
		Bytes data;
		color_space target;
		Bytes expected;
	} cases[] = {
		{ "RGB32 to CMAP8", B_RGB32,
			{ 0, 0, 255, 255, 255, 255, 255, 255, 216, 216, 216, 255,
			  0, 0, 0, 255, 216, 216, 216, 0, 0, 0, 255, 0 },
			B_CMAP8, { red, white, grey, 0, black, grey, red, 0 } },
		{ "RGBA32 alpha to CMAP8", B_RGBA32,
			{ 0, 0, 255, 0, 0, 0, 255, 127, 0, 0, 255, 128,
			  0x77, 0x74, 0x77, 0, 255, 255, 255, 255, 0, 0, 0, 200 },
			B_CMAP8, { T, T, red, 0, T, white, black, 0 } },
		{ "GRAY8 to CMAP8", B_GRAY8, { 0, 255, 216, 99, 216, 0, 255, 99 },
			B_CMAP8, { black, white, grey, 0, grey, black, white, 0 } },
		{ "RGB24 to CMAP8", B_RGB24,
			{ 0, 0, 255, 255, 255, 255, 0, 0, 0, 9, 9, 9, 216, 216, 216, 0, 0, 255, 0, 0, 0, 9, 9, 9 },
			B_CMAP8, { red, white, black, 0, grey, red, black, 0 } },
		{ "CMAP8 to RGBA32", B_CMAP8, { red, T, white, 42, black, grey, T, 42 },
			B_RGBA32,
			{ 0, 0, 255, 255, 0x77, 0x74, 0x77, 0, 255, 255, 255, 255,
			  0, 0, 0, 255, 216, 216, 216, 255, 0x77, 0x74, 0x77, 0 } },
		{ "CMAP8 to RGB32", B_CMAP8, { red, T, white, 42, black, grey, T, 42 },
			B_RGB32,
			{ 0, 0, 255, 255, 0x77, 0x74, 0x77, 0, 255, 255, 255, 255,
			  0, 0, 0, 255, 216, 216, 216, 255, 0x77, 0x74, 0x77, 0 } },
		{ "CMAP8 to GRAY8", B_CMAP8, { red, white, black, 42, grey, black, white, 42 },
			B_GRAY8, { 76, 255, 0, 0, 216, 0, 255, 0 } },
		{ "CMAP8 copied byte for byte", B_CMAP8, { 1, 2, 3, 4, 5, 6, 7, 8 },
			B_CMAP8, { 1, 2, 3, 4, 5, 6, 7, 8 } },
	};
	for (const Case& c : cases) {
		BBitmap bitmap(BRect(0, 0, 2, 1), c.target);
		bitmap.SetBits(c.data.data(), int32(c.data.size()), 0, c.source);
		EXPECT_EQ(Contents(bitmap), c.expected) << c.name;
	}
}

TEST(Bitmap, SetBitsHonoursOffsetAndLength)
{
	BBitmap bitmap(BRect(0, 0, 2, 2), B_CMAP8);
	// The length of 8 admits two pixels, so the nines must not appear. The offset counts bytes of
	// the target, where a row is 4 long.
	const uint8 pixels[] = { 0, 0, 255, 255, 255, 255, 255, 255, 9, 9, 9, 9 };
	// Starts at the second row; two pixels of source only.
	bitmap.SetBits(pixels, 8, 4, B_RGB32);
	uint8 red = Index(255, 0, 0), white = Index(255, 255, 255);
	EXPECT_EQ(Contents(bitmap), (Bytes{ 0, 0, 0, 0, red, white, 0, 0, 0, 0, 0, 0 }));

	// Data beyond the bitmap's end is dropped.
	Bytes many(64, 7);
	// From offset 8 only 4 of the 12 bytes remain, so 4 of the 64 are taken.
	bitmap.SetBits(many.data(), int32(many.size()), 8, B_CMAP8);
	EXPECT_EQ(Contents(bitmap), (Bytes{ 0, 0, 0, 0, red, white, 0, 0, 7, 7, 7, 7 }));
}

TEST(Bitmap, ImportAndCopyKeepPixels)
{
	BBitmap rgba(BRect(0, 0, 1, 1), B_RGBA32);
	// Opaque green, a fully transparent pixel, then blue and white.
	const uint8 pixels[] = { 0, 255, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255 };
	rgba.SetBits(pixels, sizeof(pixels), 0, B_RGBA32);
	EXPECT_EQ(memcmp(rgba.Bits(), pixels, sizeof(pixels)), 0);

	BBitmap icon(BRect(0, 0, 2, 2), B_CMAP8);
	// The 2 x 2 source fills the top left corner; the third column and row keep their zeros.
	ASSERT_EQ(icon.ImportBits(&rgba), B_OK);
	EXPECT_EQ(Contents(icon), (Bytes{ Index(0, 255, 0), B_TRANSPARENT_MAGIC_CMAP8, 0, 0,
		Index(0, 0, 255), Index(255, 255, 255), 0, 0, 0, 0, 0, 0 }));

	BBitmap copy(&icon);
	ASSERT_TRUE(copy.IsValid());
	EXPECT_EQ(copy.Bounds(), icon.Bounds());
	EXPECT_EQ(copy.ColorSpace(), B_CMAP8);
	EXPECT_EQ(Contents(copy), Contents(icon));
	// The copy owns a separate buffer, so drawing into one leaves the other unchanged.
	EXPECT_NE(copy.Bits(), icon.Bits());
}

} // namespace
