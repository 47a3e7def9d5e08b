/*
 * Builds pictures in memory and writes them out through libpng. WritePng first turns every row
 * into bytes, which also fills the map from pixel to palette index; the palette goes into the file
 * ahead of the image, so that map has to be complete before libpng starts.
 */
#include "PngFiles.h"

#include <png.h>

#include <stdio.h>

#include <map>

namespace tracker_test {

PngPicture Solid(uint32 width, uint32 height, uint32 argb)
{
	return {width, height, std::vector<uint32>(size_t(width) * height, argb)};
}

PngPicture Halves(uint32 width, uint32 height, uint32 left, uint32 right)
{
	PngPicture picture = Solid(width, height, left);
	for (uint32 y = 0; y < height; y++) {
		// With an odd width the right half is the wider one: 5 gives columns 0 and 1 to the left,
		// 2 to 4 to the right.
		for (uint32 x = width / 2; x < width; x++)
			picture.pixels[size_t(y) * width + x] = right;
	}
	return picture;
}

namespace {

int color_type(PngForm form)
{
	switch (form) {
		case PngForm::kRgb: return PNG_COLOR_TYPE_RGB;
		case PngForm::kGrey: return PNG_COLOR_TYPE_GRAY;
		case PngForm::kPalette: return PNG_COLOR_TYPE_PALETTE;
		default: return PNG_COLOR_TYPE_RGBA;
	}
}

uint8 channel(uint32 pixel, int shift)
{
	return uint8((pixel >> shift) & 0xff);
}

// One row as the form stores it; palette indices come from palette.
std::vector<png_byte> row_bytes(const PngPicture& picture, uint32 y, PngForm form,
	std::map<uint32, int>& palette)
{
	std::vector<png_byte> row;
	for (uint32 x = 0; x < picture.width; x++) {
		uint32 pixel = picture.pixels[size_t(y) * picture.width + x];
		switch (form) {
			case PngForm::kGrey:
				row.push_back(channel(pixel, 8));
				break;
			case PngForm::kPalette:
				// A pixel already in the map keeps its index; a new one gets the size before
				// insertion, so the first three colours become 0, 1 and 2. Past 256 colours the
				// byte wraps, but WritePng then gives up before using the rows.
				row.push_back(png_byte(palette.emplace(pixel, int(palette.size())).first->second));
				break;
			default:
				for (int shift : {16, 8, 0, 24}) {
					if (shift == 24 && form == PngForm::kRgb)
						break;
					row.push_back(channel(pixel, shift));
					// Sixteen bits: the same byte twice, 0xAB as 0xABAB.
					if (form == PngForm::kRgba16)
						row.push_back(channel(pixel, shift));
				}
		}
	}
	return row;
}

} // namespace

bool WritePng(const std::string& path, const PngPicture& picture, PngForm form)
{
	std::map<uint32, int> palette;
	std::vector<std::vector<png_byte>> rows;
	for (uint32 y = 0; y < picture.height; y++)
		rows.push_back(row_bytes(picture, y, form, palette));
	// Refused before fopen, which would empty a file already at path.
	if (palette.size() > 256)
		return false;
	FILE* out = fopen(path.c_str(), "wb");
	if (out == nullptr)
		return false;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
	std::vector<png_color> colors(palette.size());
	std::vector<png_byte> alphas(palette.size());
	for (const auto& [pixel, index] : palette) {
		colors[index] = {channel(pixel, 16), channel(pixel, 8), channel(pixel, 0)};
		alphas[index] = channel(pixel, 24);
	}
	std::vector<png_bytep> pointers;
	for (std::vector<png_byte>& row : rows)
		pointers.push_back(row.data());
	// Set after the jump point: volatile, or a longjmp back may leave it stale.
	volatile bool written = false;
	// libpng reports an error by a longjmp to here, where setjmp then returns nonzero: the body is
	// skipped and written stays false. The vectors are built above, so no jump passes over their
	// destructors.
	if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
		png_init_io(png, out);
		png_set_IHDR(png, info, picture.width, picture.height, form == PngForm::kRgba16 ? 16 : 8,
			color_type(form),
			form == PngForm::kRgbaInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
			PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
		if (form == PngForm::kPalette) {
			png_set_PLTE(png, info, colors.data(), int(colors.size()));
			png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
		}
		png_write_info(png, info);
		png_write_image(png, pointers.data());
		png_write_end(png, nullptr);
		written = true;
	}
	png_destroy_write_struct(&png, &info);
	// fclose comes first so that the file is closed after a failure too; its result counts because
	// buffered bytes may still fail to reach the disk.
	return fclose(out) == 0 && written;
}

} // namespace tracker_test
