// The default icons are drawn from shapes on a 32 x 32 grid rather than
// stored, so that both sizes come from one description: a pixel takes the
// part of the shape under its centre, and an outline one pixel wide runs
// where a neighbouring pixel would fall outside the shape.
#include "storage/DefaultIcons.h"

#include <GraphicsDefs.h>
#include <InterfaceDefs.h>

#include <cmath>

namespace be::storage {

namespace {

enum class Part { kNone, kBody, kShade, kDetail };

struct Colours {
	rgb_color body, shade, detail;
};

Part folder_part(double x, double y)
{
	if (x >= 3 && x < 14 && y >= 6 && y < 10)
		return Part::kShade;  // the tab
	if (x >= 3 && x < 29 && y >= 9 && y < 26)
		return y >= 22 ? Part::kShade : Part::kBody;
	return Part::kNone;
}

Part file_part(double x, double y)
{
	if (x < 7 || x >= 25 || y < 3 || y >= 29)
		return Part::kNone;
	double corner = (x - 18) + (9 - y);  // > 0 beyond the fold
	if (corner > 6)
		return Part::kNone;
	if (x >= 18 && y < 10)
		return Part::kShade;  // the folded corner
	int row = int(y);
	if (x >= 10 && x < 22 && row >= 12 && row < 26 && row % 3 == 0)
		return Part::kDetail;  // lines of text
	return Part::kBody;
}

Part application_part(double x, double y)
{
	double distance = std::fabs(x - 16) + std::fabs(y - 16);
	if (distance > 13)
		return Part::kNone;
	if (distance <= 5)
		return Part::kDetail;
	return y > 16 ? Part::kShade : Part::kBody;
}

Part part_at(IconKind kind, double x, double y)
{
	switch (kind) {
		case IconKind::kFolder: return folder_part(x, y);
		case IconKind::kApplication: return application_part(x, y);
		case IconKind::kFile: break;
	}
	return file_part(x, y);
}

Colours colours_of(IconKind kind)
{
	switch (kind) {
		case IconKind::kFolder:
			return {{255, 206, 66, 255}, {222, 160, 24, 255}, {0, 0, 0, 255}};
		case IconKind::kApplication:
			return {{96, 144, 240, 255}, {48, 88, 184, 255}, {255, 232, 96, 255}};
		case IconKind::kFile:
			break;
	}
	return {{255, 255, 255, 255}, {200, 200, 200, 255}, {120, 120, 120, 255}};
}

uint8 index_of(rgb_color colour)
{
	const color_map* map = system_colors();
	int key = ((colour.red >> 3) << 10) | ((colour.green >> 3) << 5) | (colour.blue >> 3);
	return map->index_map[key];
}

} // namespace

void draw_default_icon(IconKind kind, int size, uint8* pixels)
{
	const double step = 32.0 / size;
	const Colours colours = colours_of(kind);
	const uint8 body = index_of(colours.body);
	const uint8 shade = index_of(colours.shade);
	const uint8 detail = index_of(colours.detail);
	const uint8 outline = index_of({40, 40, 40, 255});
	for (int row = 0; row < size; row++) {
		for (int column = 0; column < size; column++) {
			double x = (column + 0.5) * step;
			double y = (row + 0.5) * step;
			Part part = part_at(kind, x, y);
			uint8& pixel = pixels[row * size + column];
			if (part == Part::kNone) {
				pixel = B_TRANSPARENT_MAGIC_CMAP8;
				continue;
			}
			bool edge = part_at(kind, x - step, y) == Part::kNone
				|| part_at(kind, x + step, y) == Part::kNone
				|| part_at(kind, x, y - step) == Part::kNone
				|| part_at(kind, x, y + step) == Part::kNone;
			pixel = edge ? outline : part == Part::kShade ? shade
				: part == Part::kDetail ? detail : body;
		}
	}
}

} // namespace be::storage
