/*
 * Checks the system colour map both through its raw tables and through BScreen's lookups. The
 * table tests take the map from system_colors(), turn colours into 15-bit keys with Key() and look
 * at what index_map, color_list and inversion_map hold there. The BScreen tests go from a colour
 * to an index and back, so they compare colours and not index numbers. Indices 0 to 254 are
 * treated as opaque colours, and 255 as the transparent one.
 */
#include <InterfaceDefs.h>
#include <Screen.h>

#include <gtest/gtest.h>

#include <limits.h>

#include <algorithm>
#include <set>

namespace {

// Keeps the top five bits of each channel, red highest, and drops alpha, so the result lies in 0
// to 32767. For 216, 216, 216 each channel gives 27, and 27648 + 864 + 27 makes 28539.
uint16 Key(rgb_color c)
{
	return uint16((c.red >> 3) << 10 | (c.green >> 3) << 5 | (c.blue >> 3));
}

TEST(Palette, EveryOpaqueEntryMapsBackToItself)
{
	const color_map* map = system_colors();
	for (int i = 0; i < 255; i++) {
		rgb_color c = map->color_list[i];
		EXPECT_EQ(c.alpha, 255) << "index " << i;
		// This also proves that no two opaque entries share a key, since one slot can't hold both
		// indices.
		EXPECT_EQ(map->index_map[Key(c)], i) << "index " << i;
	}
}

TEST(Palette, TransparentIndexIsTheMagicOneAndNeverChosen)
{
	const color_map* map = system_colors();
	EXPECT_EQ(B_TRANSPARENT_MAGIC_CMAP8, 255);
	EXPECT_EQ(map->color_list[B_TRANSPARENT_MAGIC_CMAP8], B_TRANSPARENT_COLOR);
	EXPECT_EQ(map->inversion_map[B_TRANSPARENT_MAGIC_CMAP8], B_TRANSPARENT_MAGIC_CMAP8);
	// Not even the transparent colour's own opaque twin picks it.
	EXPECT_NE(map->index_map[Key(B_TRANSPARENT_COLOR)], B_TRANSPARENT_MAGIC_CMAP8);
	// 32768 is 2 to the 15th, so the loop visits each value Key() can return.
	for (int key = 0; key < 32768; key++)
		ASSERT_NE(map->index_map[key], B_TRANSPARENT_MAGIC_CMAP8) << "key " << key;
}

TEST(Palette, NearestColours)
{
	struct Case {
		rgb_color asked;
		rgb_color expected;
	} cases[] = {
		{ { 216, 216, 216, 255 }, { 216, 216, 216, 255 } },  // panel grey, exact
		{ { 184, 184, 184, 255 }, { 184, 184, 184, 255 } },
		{ { 250, 251, 252, 255 }, { 255, 255, 255, 255 } },
		{ { 1, 2, 3, 255 }, { 0, 0, 0, 255 } },
		{ { 255, 0, 0, 255 }, { 255, 0, 0, 255 } },
		{ { 200, 10, 5, 255 }, { 204, 0, 0, 255 } },
		{ { 130, 2, 2, 255 }, { 128, 0, 0, 255 } },
		{ { 0, 0, 230, 255 }, { 0, 0, 229, 255 } },
		{ { 52, 101, 154, 255 }, { 51, 102, 153, 255 } },   // desktop blue
		{ { 118, 118, 118, 255 }, { 112, 112, 112, 255 } },  // same 15-bit key
	};
	BScreen screen;
	for (const Case& c : cases) {
		rgb_color got = screen.ColorForIndex(screen.IndexForColor(c.asked));
		EXPECT_EQ(got, c.expected) << int(c.asked.red) << "," << int(c.asked.green) << ","
								   << int(c.asked.blue) << " gave " << int(got.red) << ","
								   << int(got.green) << "," << int(got.blue);
	}
}

// Every key that is not a palette colour's own goes to an entry nearest to
// its widened value, the eye's weights taken (3 red, 4 green, 2 blue), over
// the whole palette.
TEST(Palette, EveryOtherKeyGoesToANearestEntry)
{
	const color_map* map = system_colors();
	// A palette colour's own key is left out because its slot must hold that entry, even if the
	// widened value lies nearer to another.
	std::set<int> ownKeys;
	for (int i = 0; i < 255; i++)
		ownKeys.insert(Key(map->color_list[i]));
	// Repeats the high bits in the low ones so that the ends stay exact: 0 gives 0, 31 gives 248 |
	// 7 = 255, and 14 gives 112 | 3 = 115.
	auto widen = [](int value) { return (value << 3) | (value >> 2); };
	auto distance = [](rgb_color c, int r, int g, int b) {
		return 3 * (c.red - r) * (c.red - r) + 4 * (c.green - g) * (c.green - g)
			+ 2 * (c.blue - b) * (c.blue - b);
	};
	for (int key = 0; key < 32768; key++) {
		if (ownKeys.count(key) != 0)
			continue;
		int r = widen(key >> 10), g = widen((key >> 5) & 31), b = widen(key & 31);
		int nearest = INT_MAX;
		for (int i = 0; i < 255; i++)
			nearest = std::min(nearest, distance(map->color_list[i], r, g, b));
		// Distances are compared, not indices, so either of two equally near entries passes.
		ASSERT_EQ(distance(map->color_list[map->index_map[key]], r, g, b), nearest)
			<< "key " << key << " (" << r << "," << g << "," << b << ") gave index "
			<< int(map->index_map[key]);
	}
}

TEST(Palette, AlphaBelowHalfIsTransparent)
{
	BScreen screen;
	EXPECT_EQ(screen.IndexForColor(255, 0, 0, 0), B_TRANSPARENT_MAGIC_CMAP8);
	// 127 and 128 are the two sides of the limit. From 128 up the colour is looked up as if
	// opaque, and the entry found has alpha 255.
	EXPECT_EQ(screen.IndexForColor(255, 0, 0, 127), B_TRANSPARENT_MAGIC_CMAP8);
	EXPECT_EQ(screen.ColorForIndex(screen.IndexForColor(255, 0, 0, 128)),
		(rgb_color{ 255, 0, 0, 255 }));
}

TEST(Palette, InversionMapsToTheInverseColour)
{
	BScreen screen;
	const color_map* map = screen.ColorMap();
	// The same pointer, so what the tests above find in the tables holds for the screen's map too.
	EXPECT_EQ(map, system_colors());
	struct Case {
		rgb_color color;
		rgb_color inverse;
	} cases[] = {
		{ { 0, 0, 0, 255 }, { 255, 255, 255, 255 } },
		{ { 255, 0, 0, 255 }, { 0, 255, 255, 255 } },
		{ { 51, 153, 204, 255 }, { 204, 102, 51, 255 } },
		{ { 216, 216, 216, 255 }, { 32, 32, 32, 255 } },  // 39 falls in grey 32's key
	};
	for (const Case& c : cases) {
		uint8 index = screen.IndexForColor(c.color);
		EXPECT_EQ(screen.ColorForIndex(screen.InvertIndex(index)), c.inverse)
			<< int(c.color.red) << "," << int(c.color.green) << "," << int(c.color.blue);
	}
	// On the colour cube inversion is exact, so it undoes itself.
	for (int i = 0; i < 216; i++)
		EXPECT_EQ(map->inversion_map[map->inversion_map[i]], i) << "index " << i;
}

} // namespace
