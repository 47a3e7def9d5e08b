// Scaling an RGBA image with a Lanczos filter, in premultiplied alpha so
// that transparent pixels lend no colour to their neighbours.
#ifndef ICONPNG_RESAMPLE_H
#define ICONPNG_RESAMPLE_H

#include <cstdint>
#include <vector>

struct RgbaImage {
	int width = 0;
	int height = 0;
	std::vector<uint8_t> pixels; // rows of r, g, b, a; not premultiplied
};

// Pixel art keeps its hard edges: the image is first enlarged by whole
// pixels to at least the target size, then brought down to it with a
// three-lobed Lanczos filter (no filtering when the size is a multiple).
RgbaImage ScaleIcon(const RgbaImage& source, int size);

#endif
