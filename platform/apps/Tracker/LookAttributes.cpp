/*
 * Turns a folder's look into attribute bytes and back. Points and frames go through read_floats()
 * and write_floats(), which handle the byte order; a colour is four single bytes and the icon size
 * one int32. The reads that fill a pointer leave it alone when they fail.
 */
#include "LookAttributes.h"

#include <ByteOrder.h>
#include <TypeConstants.h>

#include <math.h>
#include <string.h>

namespace tracker {

status_t attr_write_status(ssize_t written, size_t wanted)
{
	// A negative count is itself the error; a short write, say 8 of 16 bytes, becomes B_IO_ERROR.
	return written == ssize_t(wanted) ? B_OK : (written < 0 ? status_t(written) : B_IO_ERROR);
}

namespace {

// Four little-endian floats (or two) as stored on disk.
template<size_t N>
bool read_floats(const BNode& node, const char* name, type_code type, float (&values)[N])
{
	uint32 raw[N];
	// N comes from the caller's array, so a point needs 8 bytes and a frame 16; a shorter
	// attribute is refused.
	if (node.ReadAttr(name, type, 0, raw, sizeof(raw)) != ssize_t(sizeof(raw)))
		return false;
	for (size_t i = 0; i < N; i++) {
		// The bytes are swapped as an integer and only then copied into the float: swapped bits
		// held in a float could be a NaN and change on the way.
		uint32 host = B_LENDIAN_TO_HOST_INT32(raw[i]);
		memcpy(&values[i], &host, sizeof(float));
		// One NaN or infinity spoils the whole attribute, so callers can compute with the values
		// unchecked.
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
	return attr_write_status(node.WriteAttr(name, type, 0, raw, sizeof(raw)), sizeof(raw));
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
	// A frame whose right is left of its left, or bottom above its top, counts as malformed.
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

status_t write_view_color(BNode& folder, rgb_color color)
{
	const uint8 raw[4] = {color.red, color.green, color.blue, color.alpha};
	return attr_write_status(folder.WriteAttr(kViewColorAttr, B_RGB_COLOR_TYPE, 0, raw, 4), 4);
}

int32 read_icon_size(const BNode& folder)
{
	int32 raw;
	if (folder.ReadAttr(kIconSizeAttr, B_INT32_TYPE, 0, &raw, sizeof(raw)) != sizeof(raw))
		return 32;
	// Whatever else is stored, say 48, reads as 32, so callers meet only these two sizes.
	return B_LENDIAN_TO_HOST_INT32(raw) == 16 ? 16 : 32;
}

status_t write_icon_size(BNode& folder, int32 size)
{
	// Refused here, since read_icon_size() would give 32 for it.
	if (size != 16 && size != 32)
		return B_BAD_VALUE;
	int32 raw = B_HOST_TO_LENDIAN_INT32(size);
	return attr_write_status(folder.WriteAttr(kIconSizeAttr, B_INT32_TYPE, 0, &raw, sizeof(raw)),
		sizeof(raw));
}

} // namespace tracker
