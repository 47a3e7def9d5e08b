#include "PngImage.h"

#include <File.h>

#include <png.h>

#include <setjmp.h>

namespace tracker {

namespace {

void read_from_file(png_structp png, png_bytep data, png_size_t length)
{
	BFile* file = static_cast<BFile*>(png_get_io_ptr(png));
	if (file->Read(data, length) != ssize_t(length))
		png_error(png, "the file ends early");
}

// libpng would print its complaints on standard error: the caller tells
// the user instead.
void ignore_warning(png_structp, png_const_charp)
{
}

void fail(png_structp png, png_const_charp)
{
	png_longjmp(png, 1);
}

// Eight-bit red, green, blue and alpha, whatever the file holds.
void ask_for_rgba(png_structp png, png_infop info)
{
	png_set_expand(png);
	png_set_strip_16(png);
	png_set_gray_to_rgb(png);
	png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
	png_set_interlace_handling(png);
	png_read_update_info(png, info);
}

// Nothing here may need a destructor: a failure jumps back to setjmp.
status_t decode(png_structp png, png_infop info, ArgbImage* image,
	std::vector<png_byte>& rgba, std::vector<png_bytep>& rows)
{
	if (setjmp(png_jmpbuf(png)) != 0)
		return B_BAD_DATA;
	png_read_info(png, info);
	png_uint_32 width = png_get_image_width(png, info);
	png_uint_32 height = png_get_image_height(png, info);
	if (width == 0 || height == 0)
		return B_BAD_DATA;
	if (width > kMaxPngSide || height > kMaxPngSide)
		return B_BAD_VALUE;
	ask_for_rgba(png, info);
	rgba.resize(size_t(width) * height * 4);
	rows.resize(height);
	for (png_uint_32 y = 0; y < height; y++)
		rows[y] = &rgba[size_t(y) * width * 4];
	png_read_image(png, rows.data());
	png_read_end(png, nullptr);
	image->width = width;
	image->height = height;
	return B_OK;
}

} // namespace

status_t read_png(const entry_ref& ref, ArgbImage* image)
{
	BFile file(&ref, B_READ_ONLY);
	status_t status = file.InitCheck();
	if (status != B_OK)
		return status;
	png_byte signature[8];
	if (file.Read(signature, sizeof(signature)) != ssize_t(sizeof(signature))
		|| png_sig_cmp(signature, 0, sizeof(signature)) != 0)
		return B_BAD_DATA;
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail,
		ignore_warning);
	png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
	if (info == nullptr) {
		png_destroy_read_struct(&png, nullptr, nullptr);
		return B_NO_MEMORY;
	}
	png_set_read_fn(png, &file, read_from_file);
	png_set_sig_bytes(png, sizeof(signature));
	std::vector<png_byte> rgba;
	std::vector<png_bytep> rows;
	ArgbImage decoded;
	status = decode(png, info, &decoded, rgba, rows);
	png_destroy_read_struct(&png, &info, nullptr);
	if (status != B_OK)
		return status;
	decoded.pixels.resize(size_t(decoded.width) * decoded.height);
	for (size_t i = 0; i < decoded.pixels.size(); i++) {
		const png_byte* pixel = &rgba[i * 4];
		decoded.pixels[i] = (uint32(pixel[3]) << 24) | (uint32(pixel[0]) << 16)
			| (uint32(pixel[1]) << 8) | pixel[2];
	}
	*image = std::move(decoded);
	return B_OK;
}

} // namespace tracker
