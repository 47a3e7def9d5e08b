// iconpng IMAGE SIZE OUTPUT.png
//
// Writes the application icon carried in IMAGE's resources as a SIZE x SIZE
// PNG with an alpha channel: the mini icon for 16 pixels and less, the large
// icon scaled for everything else.
#include "Resample.h"

#include <AppFileInfo.h>
#include <Bitmap.h>
#include <File.h>
#include <GraphicsDefs.h>
#include <InterfaceDefs.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

status_t ReadIcon(const char* path, icon_size which, RgbaImage* image)
{
	BFile file(path, B_READ_ONLY);
	status_t status = file.InitCheck();
	if (status != B_OK)
		return status;
	BAppFileInfo info(&file);
	// A BRect includes its right and bottom edges, so 0 to which - 1 spans which pixels. B_CMAP8
	// holds one palette index per pixel.
	BBitmap icon(BRect(0, 0, which - 1, which - 1), B_CMAP8);
	status = info.GetIcon(&icon, which);
	if (status != B_OK)
		return status;

	const color_map* palette = system_colors();
	const uint8* bits = static_cast<const uint8*>(icon.Bits());
	// The icon_size values are the side lengths themselves, 16 and 32, so which also serves as the
	// width and the loop bound.
	image->width = image->height = which;
	image->pixels.resize(size_t(which) * which * 4);
	for (int y = 0; y < which; y++) {
		for (int x = 0; x < which; x++) {
			// Rows are stepped by BytesPerRow(), since a bitmap may pad them beyond its width.
			uint8 index = bits[y * icon.BytesPerRow() + x];
			uint8_t* pixel = &image->pixels[(size_t(y) * which + x) * 4];
			rgb_color colour = palette->color_list[index];
			bool clear = index == B_TRANSPARENT_MAGIC_CMAP8;
			pixel[0] = colour.red;
			pixel[1] = colour.green;
			pixel[2] = colour.blue;
			pixel[3] = clear ? 0 : 255;
		}
	}
	return B_OK;
}

bool WritePng(const char* path, const RgbaImage& image)
{
	FILE* out = fopen(path, "wb");
	if (out == NULL)
		return false;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
	png_infop info = png ? png_create_info_struct(png) : NULL;
	bool written = false;
	// A libpng error jumps back to this setjmp with a nonzero value, which skips the block.
	// written changes only after the last libpng call in it, so it is still false then.
	if (info != NULL && setjmp(png_jmpbuf(png)) == 0) {
		png_init_io(png, out);
		png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA,
			PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
		png_write_info(png, info);
		for (int y = 0; y < image.height; y++)
			png_write_row(png, &image.pixels[size_t(y) * image.width * 4]);
		png_write_end(png, NULL);
		written = true;
	}
	// Reached after success and after an error alike; libpng passes over structures that were
	// never made.
	png_destroy_write_struct(&png, &info);
	// fclose comes first in the expression so that the file is closed even when writing failed.
	// Its own failure counts too, as buffered bytes may reach the disk only now.
	return fclose(out) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
	// A wrong argument count becomes size 0, and atoi gives 0 for text that is no number, so the
	// one range test below catches both.
	int size = argc == 4 ? atoi(argv[2]) : 0;
	if (size < 1 || size > 1024) {
		fprintf(stderr, "usage: iconpng IMAGE SIZE OUTPUT.png (SIZE 1 to 1024)\n");
		return 2;
	}
	RgbaImage icon;
	icon_size which = size <= B_MINI_ICON ? B_MINI_ICON : B_LARGE_ICON;
	status_t status = ReadIcon(argv[1], which, &icon);
	if (status != B_OK) {
		fprintf(stderr, "iconpng: %s: no application icon: %s\n", argv[1], strerror(status));
		return 1;
	}
	if (!WritePng(argv[3], ScaleIcon(icon, size))) {
		fprintf(stderr, "iconpng: cannot write %s\n", argv[3]);
		return 1;
	}
	return 0;
}
