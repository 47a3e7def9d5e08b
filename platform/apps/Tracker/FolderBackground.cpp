#include "FolderBackground.h"

#include <math.h>

namespace tracker {

namespace {

// A small tile is repeated into one bitmap at least this wide and high,
// so that a window takes a few bitmap draws rather than thousands.
constexpr uint32 kMinTileSide = 128;

std::unique_ptr<BBitmap> make_bitmap(const ArgbImage& image, uint32 repeatX, uint32 repeatY)
{
	uint32 width = image.width * repeatX, height = image.height * repeatY;
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGBA32);
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	for (uint32 y = 0; y < height; y++) {
		uint8* row = bits + size_t(y) * bitmap->BytesPerRow();
		for (uint32 x = 0; x < width; x++) {
			uint32 pixel = image.At(x % image.width, y % image.height);
			// B_RGBA32: blue, green, red, alpha in memory.
			row[x * 4] = pixel & 0xff;
			row[x * 4 + 1] = (pixel >> 8) & 0xff;
			row[x * 4 + 2] = (pixel >> 16) & 0xff;
			row[x * 4 + 3] = pixel >> 24;
		}
	}
	return bitmap;
}

uint32 repeats_for(uint32 side)
{
	return side >= kMinTileSide ? 1 : (kMinTileSide + side - 1) / side;
}

} // namespace

void FolderBackground::SetImage(const BackgroundImage& image)
{
	fImage = image;
	_MakeBitmap();
}

void FolderBackground::SetPlacement(ImagePlacement placement)
{
	fImage.placement = placement;
	if (fBitmap)
		_MakeBitmap();
}

void FolderBackground::Clear()
{
	fBitmap.reset();
	fImage.width = fImage.height = 0;
	fImage.pixels.clear();
}

void FolderBackground::_MakeBitmap()
{
	bool tiled = fImage.placement == ImagePlacement::kTiled;
	fBitmap = make_bitmap(fImage, tiled ? repeats_for(fImage.width) : 1,
		tiled ? repeats_for(fImage.height) : 1);
}

bool FolderBackground::FollowsArea() const
{
	return fBitmap != nullptr && (fImage.placement == ImagePlacement::kCentred
		|| fImage.placement == ImagePlacement::kScaled);
}

void FolderBackground::Draw(BView* view, BRect update, BRect area) const
{
	if (!fBitmap)
		return;
	view->SetDrawingMode(B_OP_ALPHA);
	BRect bounds = fBitmap->Bounds();
	switch (fImage.placement) {
		case ImagePlacement::kAtLeftTop:
			_DrawPart(view, bounds, update);
			break;
		case ImagePlacement::kTiled:
			_DrawTiles(view, update);
			break;
		case ImagePlacement::kCentred:
			_DrawPart(view, bounds.OffsetToCopy(
				floorf(area.left + (area.Width() - bounds.Width()) / 2),
				floorf(area.top + (area.Height() - bounds.Height()) / 2)), update);
			break;
		case ImagePlacement::kScaled:
			view->DrawBitmap(fBitmap.get(), bounds, area);
			break;
	}
	view->SetDrawingMode(B_OP_COPY);
}

// The bitmap at dest (its own size), as far as the update needs it.
void FolderBackground::_DrawPart(BView* view, BRect dest, BRect update) const
{
	BRect part = dest & update;
	if (!part.IsValid())
		return;
	part.left = floorf(part.left);
	part.top = floorf(part.top);
	part.right = ceilf(part.right);
	part.bottom = ceilf(part.bottom);
	part = part & dest;
	view->DrawBitmap(fBitmap.get(), part.OffsetByCopy(-dest.left, -dest.top), part);
}

void FolderBackground::_DrawTiles(BView* view, BRect update) const
{
	float width = fBitmap->Bounds().Width() + 1, height = fBitmap->Bounds().Height() + 1;
	for (float y = floorf(update.top / height) * height; y <= update.bottom; y += height) {
		for (float x = floorf(update.left / width) * width; x <= update.right; x += width)
			_DrawPart(view, fBitmap->Bounds().OffsetToCopy(x, y), update);
	}
}

} // namespace tracker
