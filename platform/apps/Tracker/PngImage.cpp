/*
 * Reads and writes PNG streams through libpng, with ArgbImage as the form in memory. read_png()
 * and decode_png() check the signature and then share read_stream(), which takes its bytes from a
 * Source; encode_png() writes into a vector. An error in libpng goes to fail(), which jumps back
 * into decode() or encode(). The buffers therefore belong to the callers of these two, which also
 * free the png structs whether or not the work succeeded.
 */
#include "PngImage.h"

#include <File.h>

#include <png.h>

#include <setjmp.h>
#include <string.h>

namespace tracker {

namespace {

constexpr size_t kSignatureSize = 8;

// Where the bytes of a stream come from.
struct Source {
	// With a file set, its own position counts and the other fields are unused; else at is the
	// next byte of data.
	BFile* file = nullptr;
	const uint8* data = nullptr;
	size_t size = 0;
	size_t at = 0;
};

void read_from_source(png_structp png, png_bytep data, png_size_t length)
{
	Source* source = static_cast<Source*>(png_get_io_ptr(png));
	if (source->file != nullptr) {
		// png_error() does not return, so a short read ends the decoding here.
		if (source->file->Read(data, length) != ssize_t(length))
			png_error(png, "the file ends early");
		return;
	}
	// at never passes size, so this subtraction cannot wrap, while at + length could.
	if (source->size - source->at < length)
		png_error(png, "the data ends early");
	memcpy(data, source->data + source->at, length);
	source->at += length;
}

void write_to_vector(png_structp png, png_bytep data, png_size_t length)
{
	auto* out = static_cast<std::vector<uint8>*>(png_get_io_ptr(png));
	out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp)
{
}

// libpng would print its complaints on standard error: the caller tells
// the user instead.
void ignore_warning(png_structp, png_const_charp)
{
}

// libpng's error handler must not return. The jump needs the function that called setjmp to be
// still running.
void fail(png_structp png, png_const_charp)
{
	png_longjmp(png, 1);
}

// Eight-bit red, green, blue and alpha, whatever the stream holds.
void ask_for_rgba(png_structp png, png_infop info)
{
	// Palettes, low bit depths and transparency chunks become full samples here; then 16-bit
	// samples are cut to 8 and grey is spread over three channels.
	png_set_expand(png);
	png_set_strip_16(png);
	png_set_gray_to_rgb(png);
	// Streams without alpha get an opaque one, so a pixel is always four bytes, as decode() counts
	// on for its buffer.
	png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
	png_set_interlace_handling(png);
	png_read_update_info(png, info);
}

// Nothing here may need a destructor: a failure jumps back to setjmp.
status_t decode(png_structp png, png_infop info, ArgbImage* image,
	std::vector<png_byte>& rgba, std::vector<png_bytep>& rows)
{
	// The first pass gives 0 and goes on; fail() comes back here with 1.
	if (setjmp(png_jmpbuf(png)) != 0)
		return B_BAD_DATA;
	png_read_info(png, info);
	png_uint_32 width = png_get_image_width(png, info);
	png_uint_32 height = png_get_image_height(png, info);
	if (width == 0 || height == 0)
		return B_BAD_DATA;
	// Checked before the buffers are sized, so a header that claims a huge picture costs no
	// memory.
	if (width > kMaxPngSide || height > kMaxPngSide)
		return B_BAD_VALUE;
	ask_for_rgba(png, info);
	// Sized before rows points into it, since a later resize could move the bytes. A 3 x 2 picture
	// takes 24 bytes, with rows at 0 and 12.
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

// The stream after its signature, which the caller has checked.
status_t read_stream(Source& source, ArgbImage* image)
{
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail,
		ignore_warning);
	png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
	if (info == nullptr) {
		// Also reached when png itself is NULL, which libpng accepts here.
		png_destroy_read_struct(&png, nullptr, nullptr);
		return B_NO_MEMORY;
	}
	png_set_read_fn(png, &source, read_from_source);
	// The signature has been consumed already; without this libpng would look for it in the next
	// eight bytes.
	png_set_sig_bytes(png, kSignatureSize);
	std::vector<png_byte> rgba;
	std::vector<png_bytep> rows;
	ArgbImage decoded;
	status_t status = decode(png, info, &decoded, rgba, rows);
	png_destroy_read_struct(&png, &info, nullptr);
	if (status != B_OK)
		return status;
	decoded.pixels.resize(size_t(decoded.width) * decoded.height);
	for (size_t i = 0; i < decoded.pixels.size(); i++) {
		const png_byte* pixel = &rgba[i * 4];
		// Opaque red, the bytes 255, 0, 0, 255, becomes 0xffff0000. The caller's image is replaced
		// only after the loop, so a failed read leaves it as it was.
		decoded.pixels[i] = (uint32(pixel[3]) << 24) | (uint32(pixel[0]) << 16)
			| (uint32(pixel[1]) << 8) | pixel[2];
	}
	*image = std::move(decoded);
	return B_OK;
}

bool is_signature(const uint8* bytes)
{
	return png_sig_cmp(bytes, 0, kSignatureSize) == 0;
}

// As decode(): nothing that needs a destructor past setjmp.
bool encode(png_structp png, png_infop info, const ArgbImage& image,
	std::vector<png_bytep>& rows)
{
	if (setjmp(png_jmpbuf(png)) != 0)
		return false;
	png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA,
		PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_set_compression_level(png, 9);
	png_write_info(png, info);
	png_write_image(png, rows.data());
	png_write_end(png, nullptr);
	return true;
}

} // namespace

status_t read_png(const entry_ref& ref, ArgbImage* image)
{
	BFile file(&ref, B_READ_ONLY);
	status_t status = file.InitCheck();
	if (status != B_OK)
		return status;
	uint8 signature[kSignatureSize];
	// This leaves the file at byte 8, where read_from_source() goes on.
	if (file.Read(signature, sizeof(signature)) != ssize_t(sizeof(signature))
		|| !is_signature(signature))
		return B_BAD_DATA;
	Source source;
	source.file = &file;
	return read_stream(source, image);
}

status_t decode_png(const uint8* data, size_t size, ArgbImage* image)
{
	if (size < kSignatureSize || !is_signature(data))
		return B_BAD_DATA;
	Source source;
	source.data = data;
	source.size = size;
	// Starts past the signature, as the file's position does in read_png().
	source.at = kSignatureSize;
	return read_stream(source, image);
}

status_t encode_png(const ArgbImage& image, std::vector<uint8>* data)
{
	// The row pointers below rely on width x height pixels being there.
	if (image.width == 0 || image.height == 0
		|| image.pixels.size() != size_t(image.width) * image.height)
		return B_BAD_VALUE;
	std::vector<png_byte> rgba(image.pixels.size() * 4);
	for (size_t i = 0; i < image.pixels.size(); i++) {
		uint32 pixel = image.pixels[i];
		rgba[i * 4] = (pixel >> 16) & 0xff;
		rgba[i * 4 + 1] = (pixel >> 8) & 0xff;
		rgba[i * 4 + 2] = pixel & 0xff;
		rgba[i * 4 + 3] = pixel >> 24;
	}
	std::vector<png_bytep> rows(image.height);
	for (uint32 y = 0; y < image.height; y++)
		rows[y] = &rgba[size_t(y) * image.width * 4];
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, fail,
		ignore_warning);
	png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
	if (info == nullptr) {
		png_destroy_write_struct(&png, nullptr);
		return B_NO_MEMORY;
	}
	// Old contents go only once the structs exist; a failure in encode() can leave part of a
	// stream in data.
	data->clear();
	png_set_write_fn(png, data, write_to_vector, flush_nothing);
	bool encoded = encode(png, info, image, rows);
	png_destroy_write_struct(&png, &info);
	return encoded ? B_OK : B_NO_MEMORY;
}

} // namespace tracker
