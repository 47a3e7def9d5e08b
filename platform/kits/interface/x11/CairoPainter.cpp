/*
 * Draws shapes, text and bitmaps on a cairo surface from BeOS-style drawing state. The setters for
 * colours, mode, pen and font only store values, which each shape or string call turns into a
 * cairo source and operator through _UseColorForShapes(). Origin and clip live in the cairo
 * context instead, nested by PushState() and PopState(). SetTarget() must run before anything that
 * uses the context. A rectangle's right and bottom name the last pixel covered, hence the + 1
 * wherever an area is filled or clipped.
 */
#include "interface/x11/CairoPainter.h"

#include "interface/PixelFormat.h"
#include "interface/x11/Fonts.h"
#include "interface/x11/Utf8.h"

#include <math.h>

#include <algorithm>

namespace be::interface::x11 {

namespace {

// Ignores the colour's own alpha: the caller passes the one to use, so that only B_OP_ALPHA
// honours it.
void SetColor(cairo_t* context, rgb_color color, double alpha)
{
	cairo_set_source_rgba(context, color.red / 255.0, color.green / 255.0,
		color.blue / 255.0, alpha);
}

// ARGB32 holds channels already multiplied by alpha. The division rounds down: red 200 at alpha
// 128 gives 100.
uint32 Premultiplied(rgb_color c)
{
	uint32 a = c.alpha;
	return a << 24 | (c.red * a / 255) << 16 | (c.green * a / 255) << 8 | (c.blue * a / 255);
}

uint32 Opaque(rgb_color c)
{
	return 0xff000000u | uint32(c.red) << 16 | uint32(c.green) << 8 | c.blue;
}

} // namespace

CairoPainter::CairoPainter() = default;

CairoPainter::~CairoPainter()
{
	if (fContext != nullptr)
		cairo_destroy(fContext);
}

void CairoPainter::SetTarget(cairo_surface_t* surface)
{
	// Pushed states, origin and clip go with the old context.
	if (fContext != nullptr)
		cairo_destroy(fContext);
	fContext = cairo_create(surface);
	// BeOS draws shapes without anti-aliasing; text keeps its own setting.
	cairo_set_antialias(fContext, CAIRO_ANTIALIAS_NONE);
}

void CairoPainter::SetFont(const be_display_font& font)
{
	// Copied first, since assigning may move the string's storage; fFont must then take the
	// pointer anew.
	fFamily = font.family != nullptr ? font.family : "";
	fFont = { fFamily.c_str(), font.size, font.bold };
}

void CairoPainter::PushState()
{
	cairo_save(fContext);
}

void CairoPainter::PopState()
{
	cairo_restore(fContext);
}

void CairoPainter::SetOrigin(BPoint origin)
{
	// Adds to the current origin; only PopState() takes it back.
	cairo_translate(fContext, origin.x, origin.y);
}

void CairoPainter::ClipToRect(BRect rect)
{
	cairo_new_path(fContext);
	// An empty rectangle (left 0, right -1) gets width 0 and so clips everything away. The clip
	// can only shrink until PopState().
	cairo_rectangle(fContext, rect.left, rect.top, std::max(0.0f, rect.Width() + 1),
		std::max(0.0f, rect.Height() + 1));
	cairo_clip(fContext);
}

// Modes other than these few draw shapes as B_OP_COPY does.
void CairoPainter::_UseColorForShapes()
{
	cairo_operator_t op = CAIRO_OPERATOR_OVER;
	switch (fMode) {
		case B_OP_ERASE:
			SetColor(fContext, fLow, 1.0);
			break;
		case B_OP_INVERT:
			// The difference from white inverts what is there: a channel of 200 becomes 55.
			SetColor(fContext, { 255, 255, 255, 255 }, 1.0);
			op = CAIRO_OPERATOR_DIFFERENCE;
			break;
		case B_OP_ALPHA:
			SetColor(fContext, fHigh, fHigh.alpha / 255.0);
			break;
		case B_OP_BLEND:
			SetColor(fContext, fHigh, 0.5);
			break;
		case B_OP_ADD:
			SetColor(fContext, fHigh, 1.0);
			op = CAIRO_OPERATOR_ADD;
			break;
		case B_OP_MIN:
			SetColor(fContext, fHigh, 1.0);
			op = CAIRO_OPERATOR_DARKEN;
			break;
		case B_OP_MAX:
			SetColor(fContext, fHigh, 1.0);
			op = CAIRO_OPERATOR_LIGHTEN;
			break;
		default:
			SetColor(fContext, fHigh, 1.0);
			break;
	}
	cairo_set_operator(fContext, op);
}

void CairoPainter::StrokeLine(BPoint from, BPoint to)
{
	_UseColorForShapes();
	cairo_new_path(fContext);
	// A point becomes a square of the pen's size: at (10, 10) with pen 1 it covers exactly pixel
	// (10, 10).
	if (from == to) {
		double half = fPenSize / 2.0;
		cairo_rectangle(fContext, from.x + 0.5 - half, from.y + 0.5 - half, fPenSize, fPenSize);
		cairo_fill(fContext);
		return;
	}
	// Through the pixel centres, with square ends reaching the end pixels' edges.
	cairo_move_to(fContext, from.x + 0.5, from.y + 0.5);
	cairo_line_to(fContext, to.x + 0.5, to.y + 0.5);
	cairo_set_line_width(fContext, fPenSize);
	cairo_set_line_cap(fContext, CAIRO_LINE_CAP_SQUARE);
	cairo_stroke(fContext);
}

void CairoPainter::StrokeRect(BRect rect)
{
	if (!rect.IsValid())
		return;
	_UseColorForShapes();
	cairo_new_path(fContext);
	// The path runs through pixel centres: for 0 to 9 with pen 1 it goes from 0.5 to 9.5, and the
	// stroke covers pixels 0 to 9.
	cairo_rectangle(fContext, rect.left + 0.5, rect.top + 0.5, rect.Width(), rect.Height());
	cairo_set_line_width(fContext, fPenSize);
	cairo_set_line_join(fContext, CAIRO_LINE_JOIN_MITER);
	cairo_stroke(fContext);
}

void CairoPainter::FillRect(BRect rect)
{
	if (!rect.IsValid())
		return;
	_UseColorForShapes();
	cairo_new_path(fContext);
	cairo_rectangle(fContext, rect.left, rect.top, rect.Width() + 1, rect.Height() + 1);
	cairo_fill(fContext);
}

// Leaves the path in the context for the caller to fill or stroke. An inset of half the pen keeps
// a stroke's outer edge on the rectangle's: for 0 to 9 with pen 1 the radius is 4.5 around 5.
void CairoPainter::_EllipsePath(BRect rect, double inset)
{
	double width = rect.Width() + 1 - 2 * inset, height = rect.Height() + 1 - 2 * inset;
	cairo_new_path(fContext);
	cairo_save(fContext);
	cairo_translate(fContext, rect.left + inset + width / 2, rect.top + inset + height / 2);
	// A scale of zero would put the context in an error state; a pen as wide as the rectangle
	// would lead to one.
	cairo_scale(fContext, std::max(width / 2, 0.01), std::max(height / 2, 0.01));
	cairo_arc(fContext, 0, 0, 1, 0, 2 * M_PI);
	// The path survives the restore, while the scale does not: the pen would otherwise be
	// stretched with the ellipse.
	cairo_restore(fContext);
}

void CairoPainter::StrokeEllipse(BRect rect)
{
	if (!rect.IsValid())
		return;
	_UseColorForShapes();
	_EllipsePath(rect, fPenSize / 2.0);
	cairo_set_line_width(fContext, fPenSize);
	cairo_stroke(fContext);
}

void CairoPainter::FillEllipse(BRect rect)
{
	if (!rect.IsValid())
		return;
	_UseColorForShapes();
	_EllipsePath(rect, 0);
	cairo_fill(fContext);
}

float CairoPainter::DrawString(const char* text, BPoint baseline)
{
	std::string repaired;
	// Invalid UTF-8 would put the context in an error state, and it would draw nothing from then
	// on.
	const char* utf8 = ValidUtf8(text, &repaired);
	cairo_scaled_font_t* font = ScaledFont(fFont);
	_UseColorForShapes();
	cairo_set_scaled_font(fContext, font);
	cairo_new_path(fContext);
	cairo_move_to(fContext, baseline.x, baseline.y + 1);
	cairo_show_text(fContext, utf8);
	cairo_text_extents_t extents;
	cairo_scaled_font_text_extents(font, utf8, &extents);
	return float(extents.x_advance);
}

// A bitmap's pixel as the drawing mode puts it on the window.
uint32 CairoPainter::_Drawn(rgb_color c) const
{
	if (fMode == B_OP_ALPHA)
		return Premultiplied(c);
	// Without blending a pixel is either drawn or not, divided at 128. The value 0 is fully
	// transparent and leaves the window as it is.
	if (c.alpha < 128)
		return fMode == B_OP_COPY ? Opaque(fLow) : 0;
	return Opaque(c);
}

void CairoPainter::DrawPixels(const be_display_pixels& pixels, BRect source, BRect dest)
{
	int32 left = std::max(0, int32(floorf(source.left)));
	int32 top = std::max(0, int32(floorf(source.top)));
	int32 width = std::min(pixels.width - left, source.IntegerWidth() + 1);
	int32 height = std::min(pixels.height - top, source.IntegerHeight() + 1);
	if (pixels.bits == nullptr || width <= 0 || height <= 0 || !dest.IsValid())
		return;
	cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
	uint8* data = cairo_image_surface_get_data(image);
	int stride = cairo_image_surface_get_stride(image);
	const uint8* bits = static_cast<const uint8*>(pixels.bits);
	// An icon's palette indices go through a table of the 256 colours as
	// drawn, made once, rather than each pixel through the palette.
	uint32 palette[256];
	const bool indexed = pixels.space == B_CMAP8;
	if (indexed) {
		for (int32 index = 0; index < 256; index++) {
			const uint8 byte = uint8(index);
			palette[index] = _Drawn(ReadPixel(&byte, 0, B_CMAP8));
		}
	}
	for (int32 y = 0; y < height; y++) {
		const uint8* row = bits + (top + y) * pixels.bytes_per_row;
		uint32* out = reinterpret_cast<uint32*>(data + y * stride);
		for (int32 x = 0; x < width; x++)
			out[x] = indexed ? palette[row[left + x]] : _Drawn(ReadPixel(row, left + x, pixels.space));
	}
	// Tells cairo that the pixels were written behind its back.
	cairo_surface_mark_dirty(image);

	cairo_save(fContext);
	// The last shape's operator may still be set; the restore below brings it back.
	cairo_set_operator(fContext, CAIRO_OPERATOR_OVER);
	cairo_new_path(fContext);
	cairo_translate(fContext, dest.left, dest.top);
	// Stretches the copied part over dest: 16 pixels onto 0 to 31 gives a scale of 2.
	cairo_scale(fContext, (dest.Width() + 1) / width, (dest.Height() + 1) / height);
	cairo_set_source_surface(fContext, image, 0, 0);
	// The filter belongs to the source pattern, so it has to follow the call that sets the source.
	cairo_pattern_set_filter(cairo_get_source(fContext), CAIRO_FILTER_NEAREST);
	cairo_rectangle(fContext, 0, 0, width, height);
	cairo_fill(fContext);
	cairo_restore(fContext);
	cairo_surface_destroy(image);
}

} // namespace be::interface::x11
