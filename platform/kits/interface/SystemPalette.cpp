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

#include <algorithm>
#include <vector>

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

// The distance between colours is a sum of the channels' squared
// differences, weighted toward green as the eye is: red, green, blue.
constexpr int kWeights[3] = { 3, 4, 2 };

// The cube's level nearest to a channel's value: the weighted distance is a
// sum over the channels, so each channel rounds on its own.
int CubeLevel(int value)
{
	return (value + 25) / 51;
}

// A 5-bit channel widened so that 0 and 31 reach 0 and 255.
int Widen5(int value)
{
	return (value << 3) | (value >> 2);
}

// One channel's part of the distance between a 5-bit key's value and a
// palette colour's.
int ChannelDistance(int channel, int key, int value)
{
	int difference = Widen5(key) - value;
	return kWeights[channel] * difference * difference;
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

// Every key's nearest colour. The cube's entry is found by rounding; the
// few entries after the cube are then compared in index order, each only
// with the keys it could be nearer to than their cube entry (the others lie
// farther from it, in one channel alone, than any key lies from its cube
// entry). Ties go to the lower index, and the cube comes first.
void FillNearest(color_map& map)
{
	// Per channel value: its cube level and the weighted distance to it.
	int level[32], term[3][32];
	for (int v = 0; v < 32; v++) {
		level[v] = CubeLevel(Widen5(v));
		for (int channel = 0; channel < 3; channel++)
			term[channel][v] = ChannelDistance(channel, v, level[v] * 51);
	}
	std::vector<int> distances(32768);
	int farthest = 0;
	for (int key = 0; key < 32768; key++) {
		int r = key >> 10, g = (key >> 5) & 31, b = key & 31;
		map.index_map[key] = uint8(level[r] * 36 + level[g] * 6 + level[b]);
		distances[key] = term[0][r] + term[1][g] + term[2][b];
		farthest = std::max(farthest, distances[key]);
	}
	// Per channel value: the weighted distance to a value, and the run of
	// channel values within the farthest cube distance of it (the distance
	// falls, then rises).
	struct Channel {
		int term[32];
		int first = 32;
		int last = -1;
	};
	auto near = [farthest](int channel, int value) {
		Channel near;
		for (int v = 0; v < 32; v++) {
			near.term[v] = ChannelDistance(channel, v, value);
			if (near.term[v] <= farthest) {
				near.first = std::min(near.first, v);
				near.last = v;
			}
		}
		return near;
	};
	for (int i = kCubeSize; i < kTransparentIndex; i++) {
		const rgb_color c = map.color_list[i];
		const Channel red = near(0, c.red);
		const Channel green = near(1, c.green);
		const Channel blue = near(2, c.blue);
		for (int r = red.first; r <= red.last; r++) {
			for (int g = green.first; g <= green.last; g++) {
				const int redGreen = red.term[r] + green.term[g];
				for (int b = blue.first; b <= blue.last; b++) {
					int key = (r << 10) | (g << 5) | b;
					int distance = redGreen + blue.term[b];
					if (distance < distances[key]) {
						distances[key] = distance;
						map.index_map[key] = uint8(i);
					}
				}
			}
		}
	}
}

color_map* BuildPalette()
{
	auto* map = new color_map(ColorsOnly());
	map->id = 0;
	FillNearest(*map);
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
