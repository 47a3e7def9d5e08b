/*
 * Scales a picture by area averaging: an icon pixel is the weighted mean of the source pixels
 * under it. icon_from_image() adds these up in a Coverage for each target pixel, and
 * palette_index() turns the sum into one palette byte. set_icons_from_image() does so for both
 * sizes and stores them through BNodeInfo, stopping at the first error.
 */
#include "IconFromImage.h"

#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <NodeInfo.h>

#include <algorithm>
#include <cmath>

namespace tracker {

namespace {

// The premultiplied sum of what a source span covers, weighted by how
// much of each source pixel it covers.
struct Coverage {
	double red = 0, green = 0, blue = 0, alpha = 0, area = 0;

	void Add(uint32 pixel, double weight)
	{
		// Colours are weighted by alpha, so that transparent pixels do not tint the edges of a
		// shape.
		double a = (pixel >> 24) / 255.0 * weight;
		red += ((pixel >> 16) & 0xff) * a;
		green += ((pixel >> 8) & 0xff) * a;
		blue += (pixel & 0xff) * a;
		alpha += a;
		area += weight;
	}
};

// How much of the source pixel i lies within [from, to).
double overlap(int64 i, double from, double to)
{
	// Pixel 2 under the span [1.5, 2.25) gives 0.25; a pixel outside the span gives 0, not a
	// negative weight.
	return std::max(0.0, std::min(to, double(i + 1)) - std::max(from, double(i)));
}

uint8 palette_index(const Coverage& sum)
{
	// Below half the mean alpha the pixel is transparent; this also keeps a zero alpha out of the
	// division below.
	if (sum.area <= 0 || sum.alpha / sum.area < 0.5)
		return B_TRANSPARENT_MAGIC_CMAP8;
	auto channel = [&](double value) {
		return int(std::clamp(std::lround(value / sum.alpha), 0L, 255L));
	};
	// index_map takes five bits a channel: pure red is 31 << 10 = 31744.
	int key = ((channel(sum.red) >> 3) << 10) | ((channel(sum.green) >> 3) << 5)
		| (channel(sum.blue) >> 3);
	return system_colors()->index_map[key];
}

} // namespace

std::vector<uint8> icon_from_image(const ArgbImage& image, int32 size)
{
	std::vector<uint8> bits(size_t(size) * size, B_TRANSPARENT_MAGIC_CMAP8);
	if (image.width == 0 || image.height == 0 || size <= 0)
		return bits;
	// A 64 x 16 picture at size 32 has scale 0.5: it becomes 32 x 8, with left 0 and top 12. A
	// very thin one keeps at least one pixel a side, so the steps never divide by zero.
	double scale = std::min(double(size) / image.width, double(size) / image.height);
	int32 width = std::max<int32>(1, int32(std::lround(image.width * scale)));
	int32 height = std::max<int32>(1, int32(std::lround(image.height * scale)));
	int32 left = (size - width) / 2, top = (size - height) / 2;
	double stepX = double(image.width) / width, stepY = double(image.height) / height;
	for (int32 y = 0; y < height; y++) {
		double fromY = y * stepY, toY = (y + 1) * stepY;
		for (int32 x = 0; x < width; x++) {
			double fromX = x * stepX, toX = (x + 1) * stepX;
			Coverage sum;
			for (int64 sy = int64(fromY); sy < int64(std::ceil(toY)) && sy < image.height; sy++) {
				double weightY = overlap(sy, fromY, toY);
				for (int64 sx = int64(fromX); sx < int64(std::ceil(toX)) && sx < image.width; sx++)
					sum.Add(image.At(uint32(sx), uint32(sy)), weightY * overlap(sx, fromX, toX));
			}
			bits[size_t(top + y) * size + left + x] = palette_index(sum);
		}
	}
	return bits;
}

status_t set_icons_from_image(BNode& node, const ArgbImage& image)
{
	BNodeInfo info(&node);
	status_t status = info.InitCheck();
	for (icon_size which : {B_LARGE_ICON, B_MINI_ICON}) {
		if (status != B_OK)
			break;
		BBitmap icon(BRect(0, 0, which - 1, which - 1), B_CMAP8);
		std::vector<uint8> bits = icon_from_image(image, which);
		icon.SetBits(bits.data(), int32(bits.size()), 0, B_CMAP8);
		status = info.SetIcon(&icon, which);
	}
	return status;
}

} // namespace tracker
