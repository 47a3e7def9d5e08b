// The four alert icons, drawn in code: each pixel is the first shape of
// the icon's list that covers its centre, so a figure is described by a
// few circles, polygons and bars from the front to the back.
#include "interface/AlertIcons.h"

#include <Bitmap.h>
#include <Screen.h>

#include <math.h>

#include <functional>
#include <vector>

namespace be::interface {

namespace {

// Side of the square in pixels. The figures below use fixed coordinates in this 0 to 32 space, so
// another value crops or pads them instead of scaling them.
constexpr int kSize = 32;

typedef std::function<bool(float x, float y)> Shape;

// Its place in the list is its priority: a layer hides those after it, so outlines and shadows
// come last.
struct Layer {
	Shape shape;
	rgb_color color;
};

Shape circle(float cx, float cy, float radius)
{
	return [=](float x, float y) { return hypotf(x - cx, y - cy) <= radius; };
}

// Edges count as inside, but only pixel centres are tested: box(14, 13, 17, 23) takes columns 14
// to 16 and rows 13 to 22.
Shape box(float left, float top, float right, float bottom)
{
	return [=](float x, float y) { return x >= left && x <= right && y >= top && y <= bottom; };
}

// A convex polygon, its corners in clockwise order (y down).
Shape polygon(std::vector<BPoint> corners)
{
	// The corners are captured by value, because the parameter is gone by the time the shape is
	// called.
	return [corners](float x, float y) {
		for (size_t i = 0; i < corners.size(); i++) {
			BPoint a = corners[i], b = corners[(i + 1) % corners.size()];
			// The cross product is negative on the outer side of a clockwise edge. For the edge
			// (10, 17) to (21, 17), the point (15, 20) gives 11 * 3 - 0 * 5 = 33 and stays in.
			// Corners listed the other way round would reject the interior.
			if ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) < 0)
				return false;
		}
		return true;
	};
}

// A regular octagon with flat sides up, down, left and right.
std::vector<BPoint> octagon(float cx, float cy, float radius)
{
	std::vector<BPoint> corners;
	for (int i = 0; i < 8; i++) {
		// Starts at -157.5 degrees and steps by 45, so corners 1 and 2, at -112.5 and -67.5, form
		// the flat top. With y down a growing angle runs clockwise, as polygon() needs. The radius
		// reaches the corners; the flat sides lie nearer the centre.
		float angle = float(M_PI) / 8 + i * float(M_PI) / 4 - float(M_PI);
		corners.push_back(BPoint(cx + radius * cosf(angle), cy + radius * sinf(angle)));
	}
	return corners;
}

const rgb_color kBlack = {0, 0, 0, 255};
const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kShadow = {96, 96, 96, 255};

std::vector<Layer> info_icon()
{
	rgb_color blue = {51, 102, 203, 255}, light = {102, 152, 255, 255};
	// The black disc is 1.5 larger in radius than the blue one, which leaves the outline; the
	// shadow is the same disc moved by 2.
	return {
		{box(14, 13, 17, 23), kWhite},
		{circle(15.5f, 9.5f, 2.0f), kWhite},
		{circle(13, 12, 6), light},
		{circle(15.5f, 15.5f, 12.5f), blue},
		{circle(15.5f, 15.5f, 14), kBlack},
		{circle(17.5f, 17.5f, 14), kShadow},
	};
}

std::vector<Layer> idea_icon()
{
	rgb_color yellow = {255, 220, 0, 255}, shine = {255, 255, 180, 255};
	rgb_color metal = {160, 160, 160, 255};
	// Both yellow shapes come before both black ones, so bulb and neck join with no outline
	// between them.
	return {
		{circle(11, 9, 3), shine},
		{circle(15.5f, 12.5f, 9), yellow},
		{polygon({{10, 17}, {21, 17}, {19, 23}, {12, 23}}), yellow},
		{circle(15.5f, 12.5f, 10.5f), kBlack},
		{polygon({{8.5f, 16}, {22.5f, 16}, {20.5f, 24}, {10.5f, 24}}), kBlack},
		{box(12, 25, 19, 28), metal},
		{box(11, 24, 20, 30), kBlack},
		{circle(18, 15, 11), kShadow},
	};
}

std::vector<Layer> warning_icon()
{
	rgb_color yellow = {255, 203, 0, 255};
	return {
		{box(14.5f, 10, 16.5f, 19), kBlack},
		{box(14.5f, 22, 16.5f, 24), kBlack},
		{polygon({{15.5f, 4}, {27.5f, 27}, {3.5f, 27}}), yellow},
		{polygon({{15.5f, 1}, {30.5f, 29}, {0.5f, 29}}), kBlack},
		{polygon({{17.5f, 3}, {31.5f, 31}, {3.5f, 31}}), kShadow},
	};
}

std::vector<Layer> stop_icon()
{
	rgb_color red = {203, 0, 0, 255}, light = {255, 80, 80, 255};
	return {
		{box(6, 13, 25, 18), kWhite},
		{polygon(octagon(15.5f, 15.5f, 12)), red},
		{circle(10, 10, 4), light},
		{polygon(octagon(15.5f, 15.5f, 14.5f)), kBlack},
		{polygon(octagon(17.5f, 17.5f, 14)), kShadow},
	};
}

std::vector<Layer> layers_for(alert_type type)
{
	switch (type) {
		case B_INFO_ALERT: return info_icon();
		case B_IDEA_ALERT: return idea_icon();
		case B_WARNING_ALERT: return warning_icon();
		case B_STOP_ALERT: return stop_icon();
		// An empty list makes make_alert_icon() return null.
		default: return {};
	}
}

} // namespace

std::unique_ptr<BBitmap> make_alert_icon(alert_type type)
{
	std::vector<Layer> layers = layers_for(type);
	if (layers.empty())
		return nullptr;
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, kSize - 1, kSize - 1), B_CMAP8);
	if (bitmap->InitCheck() != B_OK)
		return nullptr;
	BScreen screen;
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	for (int y = 0; y < kSize; y++) {
		for (int x = 0; x < kSize; x++) {
			// Stays transparent when no layer covers the pixel.
			uint8 index = B_TRANSPARENT_MAGIC_CMAP8;
			for (const Layer& layer : layers) {
				if (layer.shape(x + 0.5f, y + 0.5f)) {
					// The bitmap holds palette indices, so each colour is matched to the screen's
					// palette.
					index = screen.IndexForColor(layer.color);
					break;
				}
			}
			bits[y * bitmap->BytesPerRow() + x] = index;
		}
	}
	return bitmap;
}

} // namespace be::interface
