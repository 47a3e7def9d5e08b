/*
 * Holds a block of pixels in memory in a chosen colour space and converts pixels that come from
 * other formats. Every constructor goes through _Allocate(), which sets all fields and the status
 * that InitCheck() and IsValid() report, so a failed bitmap can still be queried and destroyed.
 * Imports copy bytes where format and row length agree, and otherwise read and write one pixel at
 * a time through rgb_color.
 */
#include <Bitmap.h>

#include "interface/PixelFormat.h"

#include <string.h>

#include <algorithm>
#include <new>

using be::interface::BitsPerPixel;
using be::interface::PaddedRowBytes;
using be::interface::ReadPixel;
using be::interface::WritePixel;

BBitmap::BBitmap(BRect bounds, uint32 flags, color_space space, int32 bytesPerRow, screen_id)
{
	_Allocate(bounds, flags, space, bytesPerRow);
}

BBitmap::BBitmap(BRect bounds, color_space space, bool acceptsViews, bool needsContiguous)
{
	uint32 flags = (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0)
		| (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0);
	_Allocate(bounds, flags, space, B_ANY_BYTES_PER_ROW);
}

BBitmap::BBitmap(const BBitmap* source, bool acceptsViews, bool needsContiguous)
{
	if (source == nullptr || !source->IsValid()) {
		// The default BRect is invalid, so this leaves a bitmap with status B_BAD_VALUE and its
		// fields set.
		_Allocate(BRect(), 0, B_NO_COLOR_SPACE, B_ANY_BYTES_PER_ROW);
		return;
	}
	uint32 flags = (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0)
		| (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0);
	// Takes over the source's row length too, so that both buffers have the same size and one
	// memcpy() fits.
	_Allocate(source->Bounds(), flags, source->ColorSpace(), source->BytesPerRow());
	if (IsValid())
		memcpy(fBits, source->Bits(), source->BitsLength());
}

BBitmap::~BBitmap()
{
	delete[] fBits;
}

// For constructors only: it overwrites fBits without freeing it. The fields are set before any
// check, so that a failure leaves null bits and a row length of 0.
void BBitmap::_Allocate(BRect bounds, uint32 flags, color_space space, int32 bytesPerRow)
{
	fBounds = bounds;
	fSpace = space;
	fFlags = flags;
	fBits = nullptr;
	fBytesPerRow = 0;
	// BRect's edges are inclusive: 0 to 31 is 32 pixels.
	int32 width = int32(bounds.IntegerWidth()) + 1;
	int32 height = int32(bounds.IntegerHeight()) + 1;
	int32 minimumRow = PaddedRowBytes(space, width);
	if (!bounds.IsValid() || BitsPerPixel(space) == 0
		|| (bytesPerRow != B_ANY_BYTES_PER_ROW && bytesPerRow < minimumRow)) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	fBytesPerRow = bytesPerRow == B_ANY_BYTES_PER_ROW ? minimumRow : bytesPerRow;
	// The closing () zeroes the buffer. The size_t cast keeps the product from being computed in
	// 32 bits.
	fBits = new (std::nothrow) uint8[size_t(fBytesPerRow) * height]();
	if (fBits == nullptr) {
		fInitStatus = B_NO_MEMORY;
		return;
	}
	fInitStatus = B_OK;
	// Written pixel by pixel because the bytes for white depend on the colour space.
	if (flags & B_BITMAP_CLEAR_TO_WHITE) {
		for (int32 y = 0; y < height; y++) {
			for (int32 x = 0; x < width; x++)
				WritePixel(fBits + y * fBytesPerRow, x, space, { 255, 255, 255, 255 });
		}
	}
}

status_t BBitmap::InitCheck() const
{
	return fInitStatus;
}

bool BBitmap::IsValid() const
{
	return fInitStatus == B_OK;
}

BRect BBitmap::Bounds() const
{
	return fBounds.OffsetToCopy(0, 0);
}

void* BBitmap::Bits() const
{
	return fBits;
}

int32 BBitmap::BitsLength() const
{
	return IsValid() ? fBytesPerRow * (fBounds.IntegerHeight() + 1) : 0;
}

int32 BBitmap::BytesPerRow() const
{
	return fBytesPerRow;
}

color_space BBitmap::ColorSpace() const
{
	return fSpace;
}

uint32 BBitmap::Flags() const
{
	return fFlags;
}

void BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space space)
{
	if (!IsValid() || data == nullptr || BitsPerPixel(space) == 0)
		return;
	// Assumes source rows as wide as this bitmap, padded as its own format asks. The status of the
	// import is dropped.
	ImportBits(data, length, PaddedRowBytes(space, fBounds.IntegerWidth() + 1), offset, space);
}

// The source is a run of pixels `width` to a row; it lands in this bitmap
// pixel after pixel, beginning at the pixel that `offset` bytes falls on.
status_t BBitmap::ImportBits(const void* data, int32 length, int32 bytesPerRow,
	int32 offset, color_space space)
{
	int32 sourceBits = BitsPerPixel(space);
	if (!IsValid() || data == nullptr || sourceBits == 0 || length < 0 || offset < 0)
		return B_BAD_VALUE;
	int32 width = fBounds.IntegerWidth() + 1;
	if (bytesPerRow == B_ANY_BYTES_PER_ROW)
		bytesPerRow = PaddedRowBytes(space, width);
	if (space == fSpace && bytesPerRow == fBytesPerRow) {
		// Clipped to the buffer: with 4096 bytes, an offset of 4000 and a length of 200, 96 are
		// copied; an offset past the end copies none.
		memcpy(fBits + std::min(offset, BitsLength()), data,
			std::max(0, std::min(length, BitsLength() - offset)));
		return B_OK;
	}
	int64 total = int64(width) * (fBounds.IntegerHeight() + 1);
	// The offset counts bytes of this bitmap, not of the source. With 32 pixels of 32 bits in rows
	// of 128 bytes, offset 264 is row 2 plus 8 bytes, so pixel 2 * 32 + 2 = 66.
	int64 target = int64(offset / fBytesPerRow) * width
		+ (offset % fBytesPerRow) * 8 / BitsPerPixel(fSpace);
	const uint8* source = static_cast<const uint8*>(data);
	int32 fullRows = length / bytesPerRow;
	int64 tail = int64(length % bytesPerRow) * 8 / sourceBits;
	// A last, incomplete row counts too, but never its padding. For 3 pixels of 8 bits in rows of
	// 4 bytes, a length of 6 gives 3 + 2 = 5 pixels.
	int64 available = int64(fullRows) * width + std::min<int64>(tail, width);
	for (int64 n = 0; n < available && target < total; n++, target++) {
		rgb_color color = ReadPixel(source + (n / width) * bytesPerRow, int32(n % width), space);
		WritePixel(fBits + (target / width) * fBytesPerRow, int32(target % width), fSpace, color);
	}
	return B_OK;
}

// Copies the area both bitmaps share from the top left corner, without scaling; pixels beyond it
// keep their values.
status_t BBitmap::ImportBits(const BBitmap* source)
{
	if (!IsValid() || source == nullptr || !source->IsValid())
		return B_BAD_VALUE;
	int32 width = std::min(fBounds.IntegerWidth(), source->Bounds().IntegerWidth()) + 1;
	int32 height = std::min(fBounds.IntegerHeight(), source->Bounds().IntegerHeight()) + 1;
	const uint8* bits = static_cast<const uint8*>(source->Bits());
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			rgb_color color = ReadPixel(bits + y * source->BytesPerRow(), x, source->ColorSpace());
			WritePixel(fBits + y * fBytesPerRow, x, fSpace, color);
		}
	}
	return B_OK;
}
