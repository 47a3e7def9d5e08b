#include "LookAttributes.h"

#include <ByteOrder.h>
#include <TypeConstants.h>

#include <math.h>
#include <string.h>

namespace tracker {

namespace {

// Four little-endian floats (or two) as stored on disk.
template<size_t N>
bool read_floats(const BNode& node, const char* name, type_code type, float (&values)[N])
{
	uint32 raw[N];
	if (node.ReadAttr(name, type, 0, raw, sizeof(raw)) != ssize_t(sizeof(raw)))
		return false;
	for (size_t i = 0; i < N; i++) {
		uint32 host = B_LENDIAN_TO_HOST_INT32(raw[i]);
		memcpy(&values[i], &host, sizeof(float));
		if (!isfinite(values[i]))
			return false;
	}
	return true;
}

template<size_t N>
status_t write_floats(BNode& node, const char* name, type_code type, const float (&values)[N])
{
	uint32 raw[N];
	for (size_t i = 0; i < N; i++) {
		uint32 host;
		memcpy(&host, &values[i], sizeof(float));
		raw[i] = B_HOST_TO_LENDIAN_INT32(host);
	}
	ssize_t written = node.WriteAttr(name, type, 0, raw, sizeof(raw));
	return written == ssize_t(sizeof(raw)) ? B_OK : (written < 0 ? status_t(written) : B_IO_ERROR);
}

} // namespace

bool read_pose_location(const BNode& node, BPoint* location)
{
	float values[2];
	if (!read_floats(node, kPoseInfoAttr, B_POINT_TYPE, values))
		return false;
	*location = BPoint(values[0], values[1]);
	return true;
}

status_t write_pose_location(BNode& node, BPoint location)
{
	const float values[2] = {location.x, location.y};
	return write_floats(node, kPoseInfoAttr, B_POINT_TYPE, values);
}

bool read_window_frame(const BNode& folder, BRect* frame)
{
	float values[4];
	if (!read_floats(folder, kWindowFrameAttr, B_RECT_TYPE, values))
		return false;
	BRect read(values[0], values[1], values[2], values[3]);
	if (!read.IsValid())
		return false;
	*frame = read;
	return true;
}

status_t write_window_frame(BNode& folder, BRect frame)
{
	const float values[4] = {frame.left, frame.top, frame.right, frame.bottom};
	return write_floats(folder, kWindowFrameAttr, B_RECT_TYPE, values);
}

bool read_view_color(const BNode& folder, rgb_color* color)
{
	uint8 raw[4];
	if (folder.ReadAttr(kViewColorAttr, B_RGB_COLOR_TYPE, 0, raw, sizeof(raw)) != 4)
		return false;
	*color = rgb_color{raw[0], raw[1], raw[2], raw[3]};
	return true;
}

int32 read_icon_size(const BNode& folder)
{
	int32 raw;
	if (folder.ReadAttr(kIconSizeAttr, B_INT32_TYPE, 0, &raw, sizeof(raw)) != sizeof(raw))
		return 32;
	return B_LENDIAN_TO_HOST_INT32(raw) == 16 ? 16 : 32;
}

bool read_background_image(const BNode& folder, BackgroundImage* image)
{
	constexpr uint32 kMaxSide = 4096;
	uint32 header[2];
	if (folder.ReadAttr(kBackgroundImageAttr, B_RAW_TYPE, 0, header, sizeof(header))
		!= ssize_t(sizeof(header)))
		return false;
	uint32 width = B_LENDIAN_TO_HOST_INT32(header[0]);
	uint32 height = B_LENDIAN_TO_HOST_INT32(header[1]);
	if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
		return false;
	std::vector<uint32> pixels(size_t(width) * height);
	size_t bytes = pixels.size() * sizeof(uint32);
	if (folder.ReadAttr(kBackgroundImageAttr, B_RAW_TYPE, sizeof(header), pixels.data(), bytes)
		!= ssize_t(bytes))
		return false;
	for (uint32& pixel : pixels)
		pixel = B_LENDIAN_TO_HOST_INT32(pixel);
	image->width = width;
	image->height = height;
	image->pixels = std::move(pixels);
	return true;
}

} // namespace tracker
