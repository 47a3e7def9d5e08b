// A folder window's background image, drawn as its placement asks: once
// at the left-top, tiled, centred or stretched over the window's area.
#ifndef TRACKER_FOLDER_BACKGROUND_H
#define TRACKER_FOLDER_BACKGROUND_H

#include "BackgroundAttribute.h"

#include <Bitmap.h>
#include <View.h>

#include <memory>

namespace tracker {

class FolderBackground {
public:
	// The image and its placement.
	void SetImage(const BackgroundImage& image);
	// Without an image, the placement the next one gets.
	void SetPlacement(ImagePlacement placement);
	void Clear();
	bool HasImage() const { return fBitmap != nullptr; }
	const BackgroundImage& Image() const { return fImage; }
	ImagePlacement Placement() const { return fImage.placement; }
	// Whether what is drawn depends on the area's size (centred, scaled).
	bool FollowsArea() const;

	// area: the part of the view the window shows unscrolled, which a
	// centred or scaled image is fitted to.
	void Draw(BView* view, BRect update, BRect area) const;

private:
	static void _DrawPart(BView* view, const BBitmap* bitmap, BRect dest, BRect update);
	void _DrawTiles(BView* view, BRect update) const;
	void _DrawScaled(BView* view, BRect update, BRect area) const;

	void _MakeBitmap();

	BackgroundImage fImage;
	// What is drawn: the image, a small tile repeated.
	std::unique_ptr<BBitmap> fBitmap;
	// The image stretched over the area it was last drawn on.
	mutable std::unique_ptr<BBitmap> fScaled;
};

} // namespace tracker

#endif
