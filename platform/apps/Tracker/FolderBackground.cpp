#include "FolderBackground.h"

#include <math.h>

#include <algorithm>
#include <utility>

namespace tracker {

namespace {

// A small tile is repeated into one bitmap at least this wide and high,
// so that a window takes a few bitmap draws rather than thousands.
constexpr uint32 kMinTileSide = 128;

// A bitmap of width x height whose pixel (x, y) is image's (pick(x, y)).
template<typename Pick>
std::unique_ptr<BBitmap> make_bitmap(const ArgbImage& image, uint32 width, uint32 height,
	Pick pick)
{
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGBA32);
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	for (uint32 y = 0; y < height; y++) {
		uint8* row = bits + size_t(y) * bitmap->BytesPerRow();
		for (uint32 x = 0; x < width; x++) {
			auto [fromX, fromY] = pick(x, y);
			uint32 pixel = image.At(fromX, fromY);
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
	fScaled.reset();
	fImage.width = fImage.height = 0;
	fImage.pixels.clear();
}

void FolderBackground::_MakeBitmap()
{
	bool tiled = fImage.placement == ImagePlacement::kTiled;
	uint32 width = fImage.width * (tiled ? repeats_for(fImage.width) : 1);
	uint32 height = fImage.height * (tiled ? repeats_for(fImage.height) : 1);
	fBitmap = make_bitmap(fImage, width, height, [&](uint32 x, uint32 y) {
		return std::pair(x % fImage.width, y % fImage.height);
	});
	fScaled.reset();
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
			_DrawPart(view, fBitmap.get(), bounds, update);
			break;
		case ImagePlacement::kTiled:
			_DrawTiles(view, update);
			break;
		case ImagePlacement::kCentred:
			_DrawPart(view, fBitmap.get(), bounds.OffsetToCopy(
				floorf(area.left + (area.Width() - bounds.Width()) / 2),
				floorf(area.top + (area.Height() - bounds.Height()) / 2)), update);
			break;
		case ImagePlacement::kScaled:
			_DrawScaled(view, update, area);
			break;
	}
	view->SetDrawingMode(B_OP_COPY);
}

// The bitmap at dest (its own size), as far as the update needs it.
void FolderBackground::_DrawPart(BView* view, const BBitmap* bitmap, BRect dest, BRect update)
{
	BRect part = dest & update;
	if (!part.IsValid())
		return;
	part.left = floorf(part.left);
	part.top = floorf(part.top);
	part.right = ceilf(part.right);
	part.bottom = ceilf(part.bottom);
	part = part & dest;
	view->DrawBitmap(bitmap, part.OffsetByCopy(-dest.left, -dest.top), part);
}

void FolderBackground::_DrawTiles(BView* view, BRect update) const
{
	float width = fBitmap->Bounds().Width() + 1, height = fBitmap->Bounds().Height() + 1;
	for (float y = floorf(update.top / height) * height; y <= update.bottom; y += height) {
		for (float x = floorf(update.left / width) * width; x <= update.right; x += width)
			_DrawPart(view, fBitmap.get(), fBitmap->Bounds().OffsetToCopy(x, y), update);
	}
}

// Stretched at each update, a large image would have all its pixels read
// each time: it is stretched once for the area's size, as the kit would
// (each pixel the nearest of the image's).
void FolderBackground::_DrawScaled(BView* view, BRect update, BRect area) const
{
	uint32 width = uint32(std::max(1, area.IntegerWidth() + 1));
	uint32 height = uint32(std::max(1, area.IntegerHeight() + 1));
	if (!fScaled || fScaled->Bounds().IntegerWidth() + 1 != int32(width)
		|| fScaled->Bounds().IntegerHeight() + 1 != int32(height)) {
		fScaled = make_bitmap(fImage, width, height, [&](uint32 x, uint32 y) {
			return std::pair(uint32(uint64(x) * fImage.width / width),
				uint32(uint64(y) * fImage.height / height));
		});
	}
	_DrawPart(view, fScaled.get(), fScaled->Bounds().OffsetToCopy(area.LeftTop()), update);
}

} // namespace tracker
