// Where a folder's look is kept: attributes of the folder and of its
// entries, so that a copy made with all attributes looks the same.
//
// | attribute | on | type | layout |
// |---|---|---|---|
// | `_trk/pinfo_le` | every entry | B_POINT_TYPE | the icon's left-top in its parent folder's window: x, y, float32 little-endian |
// | `_trk/windframe` | a folder | B_RECT_TYPE | the window's content frame on screen: left, top, right, bottom, float32 little-endian |
// | `_trk/viewcolor` | a folder | B_RGB_COLOR_TYPE | the window's background: red, green, blue, alpha, one byte each |
// | `_trk/iconsize` | a folder | B_INT32_TYPE | 32 (large icons, the default) or 16 (mini icons), int32 little-endian |
// | `_trk/bgimage` | a folder | B_RAW_TYPE | a background image (BackgroundAttribute.h): uint32 0, uint32 placement, then the image as a PNG stream; or, as older folders keep it, uint32 width, uint32 height (both at most 4096), width x height pixels of 0xAARRGGBB, then perhaps uint32 placement; all little-endian |
#ifndef TRACKER_LOOK_ATTRIBUTES_H
#define TRACKER_LOOK_ATTRIBUTES_H

#include <GraphicsDefs.h>
#include <Node.h>
#include <Point.h>
#include <Rect.h>

namespace tracker {

inline constexpr char kPoseInfoAttr[] = "_trk/pinfo_le";
inline constexpr char kWindowFrameAttr[] = "_trk/windframe";
inline constexpr char kViewColorAttr[] = "_trk/viewcolor";
inline constexpr char kIconSizeAttr[] = "_trk/iconsize";
inline constexpr char kBackgroundImageAttr[] = "_trk/bgimage";

// What a write of wanted bytes that returned written comes to.
status_t attr_write_status(ssize_t written, size_t wanted);

// Each read gives false when the attribute is missing or malformed.
bool read_pose_location(const BNode& node, BPoint* location);
status_t write_pose_location(BNode& node, BPoint location);

bool read_window_frame(const BNode& folder, BRect* frame);
status_t write_window_frame(BNode& folder, BRect frame);

bool read_view_color(const BNode& folder, rgb_color* color);
status_t write_view_color(BNode& folder, rgb_color color);
// 32 unless the folder asks for 16.
int32 read_icon_size(const BNode& folder);
status_t write_icon_size(BNode& folder, int32 size);

} // namespace tracker

#endif
