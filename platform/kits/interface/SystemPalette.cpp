// The system palette: a 6x6x6 colour cube (indices 0-215, levels 0, 51,
// 102, 153, 204, 255), a ramp of 26 greys in steps of 8 between the cube's
// own greys (216-241, holding the interface greys 184, 216 and 232), a few
// colours for icon shading and interface accents (242-254), and the
// transparent index 255.
//
// No two entries share a 15-bit key, so that every colour of the palette
// maps back to its own index through index_map.
#include "interface/SystemPalette.h"

#include <InterfaceDefs.h>

#include <limits.h>

namespace be::interface {

namespace {

constexpr int kCubeSize = 216;
constexpr int kGreyStart = kCubeSize;

constexpr rgb_color kAccents[] = {
	{ 0, 0, 229, 255 },      // keyboard navigation blue
	{ 115, 120, 184, 255 },  // selection lavender
	{ 255, 255, 221, 255 },  // tooltip cream
	{ 255, 232, 128, 255 },  // light yellow
	{ 128, 0, 0, 255 },
	{ 0, 128, 0, 255 },
	{ 0, 0, 128, 255 },
	{ 128, 128, 0, 255 },
	{ 0, 128, 128, 255 },
	{ 128, 0, 128, 255 },
	{ 176, 224, 255, 255 },  // sky
	{ 255, 176, 176, 255 },  // rose
	{ 176, 255, 176, 255 },  // mint
};
constexpr int kAccentCount = sizeof(kAccents) / sizeof(kAccents[0]);

// A grey step of 8 whose 15-bit key is that of a cube level is left out.
constexpr bool CollidesWithCube(int level)
{
	for (int cube = 0; cube <= 255; cube += 51) {
		if (cube >> 3 == level >> 3)
			return true;
	}
	return false;
}

constexpr int GreyCount()
{
	int count = 0;
	for (int level = 8; level < 256; level += 8)
		count += CollidesWithCube(level) ? 0 : 1;
	return count;
}
static_assert(kCubeSize + GreyCount() + kAccentCount == kTransparentIndex);

void FillColors(color_map& map)
{
	for (int i = 0; i < kCubeSize; i++) {
		map.color_list[i] = { uint8(i / 36 * 51), uint8(i / 6 % 6 * 51), uint8(i % 6 * 51), 255 };
	}
	int index = kGreyStart;
	for (int level = 8; level < 256; level += 8) {
		if (!CollidesWithCube(level))
			map.color_list[index++] = { uint8(level), uint8(level), uint8(level), 255 };
	}
	for (const rgb_color& accent : kAccents)
		map.color_list[index++] = accent;
	map.color_list[kTransparentIndex] = B_TRANSPARENT_COLOR;
}

int Distance(rgb_color a, int red, int green, int blue)
{
	int dr = a.red - red, dg = a.green - green, db = a.blue - blue;
	// Weighted toward green as the eye is; ties go to the lower index.
	return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// The cube's level nearest to a channel's value: the weighted distance is a
// sum over the channels, so each channel rounds on its own.
int CubeLevel(int value)
{
	return (value + 25) / 51;
}

// The nearest colour: the cube's entry is found by rounding, the few
// entries after the cube are compared one by one. Ties go to the lower
// index, and the cube comes first.
uint8 Nearest(const color_map& map, int red, int green, int blue)
{
	int best = CubeLevel(red) * 36 + CubeLevel(green) * 6 + CubeLevel(blue);
	int bestDistance = Distance(map.color_list[best], red, green, blue);
	for (int i = kCubeSize; i < kTransparentIndex; i++) {
		int distance = Distance(map.color_list[i], red, green, blue);
		if (distance < bestDistance) {
			best = i;
			bestDistance = distance;
		}
	}
	return uint8(best);
}

// A 5-bit channel widened so that 0 and 31 reach 0 and 255.
int Widen5(int value)
{
	return (value << 3) | (value >> 2);
}

// The colours alone are cheap; drawing an 8-bit bitmap needs nothing else,
// so it does not wait for the nearest-colour table to be built.
const color_map& ColorsOnly()
{
	static const color_map* colors = [] {
		auto* map = new color_map();
		FillColors(*map);
		return map;
	}();
	return *colors;
}

color_map* BuildPalette()
{
	auto* map = new color_map(ColorsOnly());
	map->id = 0;
	for (int key = 0; key < 32768; key++) {
		map->index_map[key] = Nearest(*map, Widen5(key >> 10), Widen5((key >> 5) & 31),
			Widen5(key & 31));
	}
	// A palette colour's own key goes to that colour, even where a
	// neighbour is nearer to the key's widened value.
	for (int i = kTransparentIndex - 1; i >= 0; i--)
		map->index_map[Rgb15Key(map->color_list[i])] = uint8(i);
	for (int i = 0; i < kTransparentIndex; i++) {
		rgb_color c = map->color_list[i];
		rgb_color inverse = { uint8(255 - c.red), uint8(255 - c.green), uint8(255 - c.blue), 255 };
		map->inversion_map[i] = map->index_map[Rgb15Key(inverse)];
	}
	map->inversion_map[kTransparentIndex] = kTransparentIndex;
	return map;
}

} // namespace

const color_map& SystemPalette()
{
	static const color_map* palette = BuildPalette();
	return *palette;
}

uint8 NearestIndex(rgb_color color)
{
	if (color.alpha < 128)
		return kTransparentIndex;
	return SystemPalette().index_map[Rgb15Key(color)];
}

rgb_color IndexColor(uint8 index)
{
	return ColorsOnly().color_list[index];
}

} // namespace be::interface

const color_map* system_colors()
{
	return &be::interface::SystemPalette();
}
