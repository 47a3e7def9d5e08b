// Bitmap.h - BBitmap, an image in memory in one colour space.
//
// Rows are padded to a multiple of four bytes. Bitmaps here hold pixels
// only; they accept no views.
#ifndef _BITMAP_H
#define _BITMAP_H

#include <GraphicsDefs.h>
#include <Rect.h>
#include <SupportDefs.h>

enum {
	B_BITMAP_CLEAR_TO_WHITE = 0x00000001,
	B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
	B_BITMAP_IS_AREA = 0x00000004,
	B_BITMAP_IS_LOCKED = 0x00000008 | B_BITMAP_IS_AREA,
	B_BITMAP_IS_CONTIGUOUS = 0x00000010 | B_BITMAP_IS_LOCKED,
	B_BITMAP_IS_OFFSCREEN = 0x00000020
};

#define B_ANY_BYTES_PER_ROW (-1)

class BBitmap {
public:
	BBitmap(BRect bounds, uint32 flags, color_space space,
		int32 bytesPerRow = B_ANY_BYTES_PER_ROW, screen_id screen = B_MAIN_SCREEN_ID);
	BBitmap(BRect bounds, color_space space, bool acceptsViews = false,
		bool needsContiguous = false);
	BBitmap(const BBitmap* source, bool acceptsViews = false, bool needsContiguous = false);
	virtual ~BBitmap();

	BBitmap(const BBitmap&) = delete;
	BBitmap& operator=(const BBitmap&) = delete;

	status_t InitCheck() const;
	bool IsValid() const;

	BRect Bounds() const;
	void* Bits() const;
	int32 BitsLength() const;
	int32 BytesPerRow() const;
	color_space ColorSpace() const;
	uint32 Flags() const;

	// Converts `length` bytes of `data`, pixels of `space` laid out with this
	// bitmap's width and each source row padded to four bytes, into the
	// bitmap's own space, starting `offset` bytes into Bits().
	void SetBits(const void* data, int32 length, int32 offset, color_space space);

	// Converts raw pixels with their own row length, from the top-left.
	status_t ImportBits(const void* data, int32 length, int32 bytesPerRow,
		int32 offset, color_space space);
	// Copies another bitmap's pixels from its top-left, converting spaces.
	status_t ImportBits(const BBitmap* source);

private:
	void _Allocate(BRect bounds, uint32 flags, color_space space, int32 bytesPerRow);

	BRect fBounds;
	color_space fSpace;
	uint32 fFlags;
	int32 fBytesPerRow;
	uint8* fBits;
	status_t fInitStatus;
};

#endif // _BITMAP_H
