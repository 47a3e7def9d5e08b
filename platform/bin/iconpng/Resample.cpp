/*
 * Scales an image to a square of the asked side in two stages. A source narrower than the target
 * is first enlarged by repeating pixels; whatever still differs from the target size is then
 * filtered down in two one-dimensional passes, rows before columns. Colours are multiplied by
 * alpha ahead of the passes and divided by it afterwards, and the values stay doubles in between,
 * so rounding to bytes happens once, at the end.
 */
#include "Resample.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLobes = 3.0;

double Lanczos(double x)
{
	x = std::fabs(x);
	// The formula below would divide zero by zero here; 1 is its limit.
	if (x < 1e-9)
		return 1.0;
	if (x >= kLobes)
		return 0.0;
	double pi_x = M_PI * x;
	return kLobes * std::sin(pi_x) * std::sin(pi_x / kLobes) / (pi_x * pi_x);
}

RgbaImage EnlargeByWholePixels(const RgbaImage& source, int factor)
{
	RgbaImage large;
	large.width = source.width * factor;
	large.height = source.height * factor;
	large.pixels.resize(size_t(large.width) * large.height * 4);
	for (int y = 0; y < large.height; y++) {
		for (int x = 0; x < large.width; x++) {
			// Integer division gives a block of output pixels the same source pixel: with factor
			// 3, x = 3, 4 and 5 read column 1.
			const uint8_t* from = &source.pixels[(size_t(y / factor) * source.width + x / factor) * 4];
			std::copy(from, from + 4, &large.pixels[(size_t(y) * large.width + x) * 4]);
		}
	}
	return large;
}

// One pass along rows (horizontal) or columns, on premultiplied doubles.
std::vector<double> ShrinkPass(const std::vector<double>& in, int inLength, int across,
	int outLength, bool horizontal)
{
	std::vector<double> out(size_t(outLength) * across * 4, 0.0);
	double scale = double(inLength) / outLength;
	for (int o = 0; o < outLength; o++) {
		// Pixel centres lie at half units. From 32 to 20 the scale is 1.6, so output 0 is centred
		// on 0.8 and reaches 4.8 pixels each way, cut to the inputs 0 to 6.
		double centre = (o + 0.5) * scale;
		int first = std::max(0, int(std::floor(centre - kLobes * scale)));
		int last = std::min(inLength - 1, int(std::ceil(centre + kLobes * scale)));
		std::vector<double> weights;
		double total = 0;
		for (int i = first; i <= last; i++) {
			weights.push_back(Lanczos((i + 0.5 - centre) / scale));
			total += weights.back();
		}
		for (int a = 0; a < across; a++) {
			double sum[4] = {0, 0, 0, 0};
			for (int i = first; i <= last; i++) {
				size_t at = horizontal ? (size_t(a) * inLength + i) : (size_t(i) * across + a);
				for (int c = 0; c < 4; c++)
					sum[c] += in[at * 4 + c] * weights[i - first];
			}
			size_t to = horizontal ? (size_t(a) * outLength + o) : (size_t(o) * across + a);
			// Dividing by the weights' sum keeps flat areas at their value, also at the edges,
			// where part of the filter is cut off.
			for (int c = 0; c < 4; c++)
				out[to * 4 + c] = sum[c] / total;
		}
	}
	return out;
}

RgbaImage Shrink(const RgbaImage& source, int size)
{
	std::vector<double> premultiplied(source.pixels.size());
	for (size_t p = 0; p < source.pixels.size(); p += 4) {
		double alpha = source.pixels[p + 3] / 255.0;
		for (int c = 0; c < 3; c++)
			premultiplied[p + c] = source.pixels[p + c] * alpha;
		premultiplied[p + 3] = source.pixels[p + 3];
	}
	// The first pass leaves rows of size pixels, so the second takes size as its across.
	std::vector<double> rows = ShrinkPass(premultiplied, source.width, source.height, size, true);
	std::vector<double> both = ShrinkPass(rows, source.height, size, size, false);

	RgbaImage result;
	result.width = result.height = size;
	result.pixels.resize(size_t(size) * size * 4);
	for (size_t p = 0; p < result.pixels.size(); p += 4) {
		// The filter's negative lobes can push sums below 0 or above 255, which uint8_t cannot
		// hold.
		double alpha = std::clamp(both[p + 3], 0.0, 255.0);
		for (int c = 0; c < 3; c++) {
			double value = alpha > 0 ? both[p + c] / (alpha / 255.0) : 0.0;
			result.pixels[p + c] = uint8_t(std::lround(std::clamp(value, 0.0, 255.0)));
		}
		result.pixels[p + 3] = uint8_t(std::lround(alpha));
	}
	return result;
}

} // namespace

RgbaImage ScaleIcon(const RgbaImage& source, int size)
{
	// Division rounding up: 48 from 32 gives (48 + 31) / 32 = 2, so 64 pixels are shrunk to 48.
	// The width must not be 0.
	int factor = std::max(1, (size + source.width - 1) / source.width);
	RgbaImage large = factor > 1 ? EnlargeByWholePixels(source, factor) : source;
	if (large.width == size && large.height == size)
		return large;
	return Shrink(large, size);
}
