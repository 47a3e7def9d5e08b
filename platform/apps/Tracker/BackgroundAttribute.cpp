/*
 * Reads, writes and removes a folder's background image in one attribute. Reading takes two header
 * words first, and the first of them decides between bare pixels and a PNG stream; writing makes
 * only the PNG form. The caller's image is filled only when the whole attribute has proved
 * readable.
 */
#include "BackgroundAttribute.h"

#include "LookAttributes.h"
#include "PngImage.h"

#include <ByteOrder.h>
#include <TypeConstants.h>

#include <string.h>

#include <vector>

namespace tracker {

namespace {

constexpr uint32 kMaxImageSide = 4096;
constexpr size_t kHeaderSize = 2 * sizeof(uint32);

// An unknown stored value, such as 4, falls back to the left-top placement instead of failing the
// read.
ImagePlacement placement_of(uint32 stored)
{
	return stored <= uint32(ImagePlacement::kScaled) ? ImagePlacement(stored)
		: ImagePlacement::kAtLeftTop;
}

// The older form: the pixels, and the placement after them if any.
bool read_pixels(const std::vector<uint8>& raw, uint32 width, uint32 height,
	BackgroundImage* image)
{
	// Checked before multiplying, so the sizes below stay small enough not to overflow.
	if (width > kMaxImageSide || height > kMaxImageSide)
		return false;
	size_t count = size_t(width) * height;
	size_t bytes = kHeaderSize + count * sizeof(uint32);
	// The size must match exactly: a 2 x 2 image takes 8 + 16 = 24 bytes, or 28 with a placement.
	if (raw.size() != bytes && raw.size() != bytes + sizeof(uint32))
		return false;
	// The extra zeroed slot receives the placement; when none is stored it stays 0, which is
	// kAtLeftTop.
	std::vector<uint32> pixels(count + 1, 0);
	memcpy(pixels.data(), raw.data() + kHeaderSize, raw.size() - kHeaderSize);
	uint32 placement = B_LENDIAN_TO_HOST_INT32(pixels.back());
	pixels.pop_back();
	for (uint32& pixel : pixels)
		pixel = B_LENDIAN_TO_HOST_INT32(pixel);
	image->width = width;
	image->height = height;
	image->pixels = std::move(pixels);
	image->placement = placement_of(placement);
	return true;
}

} // namespace

bool read_background_image(const BNode& folder, BackgroundImage* image)
{
	attr_info info;
	// The upper bound is the largest bare-pixel form with its placement, 67108876 bytes, and is
	// tested before raw is allocated.
	if (folder.GetAttrInfo(kBackgroundImageAttr, &info) != B_OK || info.size < off_t(kHeaderSize)
		|| info.size > off_t(kHeaderSize + (size_t(kMaxImageSide) * kMaxImageSide + 1) * 4))
		return false;
	std::vector<uint8> raw(size_t(info.size));
	if (folder.ReadAttr(kBackgroundImageAttr, B_RAW_TYPE, 0, raw.data(), raw.size())
		!= ssize_t(raw.size()))
		return false;
	uint32 header[2];
	memcpy(header, raw.data(), sizeof(header));
	uint32 first = B_LENDIAN_TO_HOST_INT32(header[0]);
	uint32 second = B_LENDIAN_TO_HOST_INT32(header[1]);
	// A width is at least 1, so a nonzero first word means bare pixels, and 0 marks the PNG form,
	// whose second word is the placement.
	if (first != 0)
		return second != 0 && read_pixels(raw, first, second, image);
	// Decoded aside, so a broken stream leaves the caller's image as it was.
	BackgroundImage decoded;
	if (decode_png(raw.data() + kHeaderSize, raw.size() - kHeaderSize, &decoded) != B_OK)
		return false;
	decoded.placement = placement_of(second);
	*image = std::move(decoded);
	return true;
}

status_t write_background_image(BNode& folder, const BackgroundImage& image)
{
	if (image.width > kMaxImageSide || image.height > kMaxImageSide)
		return B_BAD_VALUE;
	std::vector<uint8> stream;
	status_t status = encode_png(image, &stream);
	if (status != B_OK)
		return status;
	uint32 header[2] = {0, B_HOST_TO_LENDIAN_INT32(uint32(image.placement))};
	std::vector<uint8> raw(kHeaderSize);
	memcpy(raw.data(), header, sizeof(header));
	raw.insert(raw.end(), stream.begin(), stream.end());
	return attr_write_status(
		folder.WriteAttr(kBackgroundImageAttr, B_RAW_TYPE, 0, raw.data(), raw.size()),
		raw.size());
}

status_t remove_background_image(BNode& folder)
{
	// Having no image to remove counts as success.
	status_t status = folder.RemoveAttr(kBackgroundImageAttr);
	return status == B_ENTRY_NOT_FOUND ? B_OK : status;
}

} // namespace tracker
