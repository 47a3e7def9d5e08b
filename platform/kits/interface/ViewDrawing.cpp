// BView's drawing: its graphics state and the primitives, all drawn through
// the window's painter onto its back buffer, and the walk that redraws a
// window's views.
#include <Bitmap.h>
#include <View.h>
#include <Window.h>

#include "interface/FontDescription.h"
#include "interface/ViewState.h"
#include "interface/WindowState.h"

#include <string.h>

#include <algorithm>
#include <string>

using namespace be::interface;

namespace {

// Runs draw with the painter set up for view, in the view's state, the
// high colour swapped for the low one when the pattern asks for it; then
// marks `area` (view coordinates) as painted.
template<typename Draw>
void paint(BView* view, pattern p, BRect area, Draw draw)
{
	BWindow* window = view->Window();
	if (window == nullptr)
		return;
	Painter* painter = window_painter_for(window, view);
	if (painter == nullptr)
		return;
	// The painter is loaded from the view's state for each primitive, so the colour, mode, pen and
	// font setters only store a value and the next primitive picks it up.
	ViewAccess::ApplyState(view, *painter);
	// This has to come after ApplyState, which sets the high colour from the view's state and
	// would undo the swap. Only the painter is changed; the view keeps its own high colour.
	if (memcmp(&p, &B_SOLID_LOW, sizeof(pattern)) == 0)
		painter->SetHighColor(ViewAccess::State(view).low);
	draw(*painter);
	window_painted(window, shifted(area, ViewAccess::WindowOrigin(view)));
}

BRect line_area(BPoint from, BPoint to, float penSize)
{
	// Half the pen reaches out on either side of the line, plus one for rounding. With a pen of 1,
	// half is 1.5, so a line from (20, 10) to (10, 10) gives (8.5, 8.5, 21.5, 11.5); min and max
	// make the direction irrelevant.
	float half = penSize / 2 + 1;
	return BRect(std::min(from.x, to.x) - half, std::min(from.y, to.y) - half,
		std::max(from.x, to.x) + half, std::max(from.y, to.y) + half);
}

BRect ellipse_rect(BPoint center, float xRadius, float yRadius)
{
	return BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius);
}

PixelBuffer pixels_of(const BBitmap* bitmap)
{
	// No pixels are copied: bits points into the bitmap, which must outlive the use of the result.
	PixelBuffer pixels;
	pixels.bits = bitmap->Bits();
	pixels.bytes_per_row = bitmap->BytesPerRow();
	// Bounds are inclusive, so a bitmap with bounds 0 to 31 has a Width() of 31 but 32 pixels in a
	// row.
	pixels.width = int32(bitmap->Bounds().Width()) + 1;
	pixels.height = int32(bitmap->Bounds().Height()) + 1;
	pixels.space = bitmap->ColorSpace();
	return pixels;
}

} // namespace

namespace be::interface {

void ViewAccess::ApplyState(const BView* view, Painter& painter)
{
	const ViewState& state = State(view);
	painter.SetHighColor(state.high);
	painter.SetLowColor(state.low);
	painter.SetDrawingMode(state.mode);
	painter.SetPenSize(state.penSize);
	painter.SetFont(font_description(state.font));
}

void ViewAccess::DrawTree(BView* view, BRect rect)
{
	// A hidden view returns before the loop over its children, so its whole subtree stays undrawn.
	ViewState& state = State(view);
	if (state.hideLevel > 0)
		return;
	// Both rectangles are in window coordinates. An empty intersection also ends the walk here, as
	// descendants show only inside what their ancestors leave visible.
	BRect visible = VisibleRect(view) & rect;
	if (!visible.IsValid())
		return;
	BPoint origin = WindowOrigin(view);
	// The Draw hooks expect view coordinates. With the origin at (20, 30), a visible part of (20,
	// 30, 60, 70) becomes (0, 0, 40, 40).
	BRect local = shifted(visible, -origin);
	// The background goes down before Draw, whether or not the view has B_WILL_DRAW. A transparent
	// view skips it and keeps what its parent painted. The mode and colour set here do not leak
	// into the hook's drawing, since paint() applies the view's state again.
	if (state.viewColor != B_TRANSPARENT_COLOR) {
		if (Painter* painter = window_painter_for(state.window, view)) {
			painter->SetDrawingMode(B_OP_COPY);
			painter->SetHighColor(state.viewColor);
			painter->FillRect(local);
		}
	}
	if (state.flags & B_WILL_DRAW)
		view->Draw(local);
	// Children come after their parent and in list order, so later siblings cover earlier ones.
	// The size is read again each round because a Draw hook may change the list. Each child gets
	// the full rect and cuts it to its own visible part.
	for (size_t i = 0; i < state.children.size(); i++)
		DrawTree(state.children[i], rect);
	if ((state.flags & (B_WILL_DRAW | B_DRAW_ON_CHILDREN)) == (B_WILL_DRAW | B_DRAW_ON_CHILDREN))
		view->DrawAfterChildren(local);
}

} // namespace be::interface

void BView::SetHighColor(rgb_color color) { fState->high = color; }
void BView::SetHighColor(uchar r, uchar g, uchar b, uchar a) { SetHighColor(make_color(r, g, b, a)); }
rgb_color BView::HighColor() const { return fState->high; }
void BView::SetLowColor(rgb_color color) { fState->low = color; }
void BView::SetLowColor(uchar r, uchar g, uchar b, uchar a) { SetLowColor(make_color(r, g, b, a)); }
rgb_color BView::LowColor() const { return fState->low; }
void BView::SetViewColor(uchar r, uchar g, uchar b, uchar a) { SetViewColor(make_color(r, g, b, a)); }
rgb_color BView::ViewColor() const { return fState->viewColor; }
void BView::SetDrawingMode(drawing_mode mode) { fState->mode = mode; }
drawing_mode BView::DrawingMode() const { return fState->mode; }
float BView::PenSize() const { return fState->penSize; }
void BView::MovePenTo(BPoint point) { fState->pen = point; }
void BView::MovePenTo(float x, float y) { fState->pen = BPoint(x, y); }
void BView::MovePenBy(float x, float y) { fState->pen += BPoint(x, y); }
BPoint BView::PenLocation() const { return fState->pen; }

// Unlike the high and low colours, the view colour is painted only by DrawTree, so a change shows
// only after a redraw; setting the same colour again costs nothing.
void BView::SetViewColor(rgb_color color)
{
	if (fState->viewColor == color)
		return;
	fState->viewColor = color;
	Invalidate();
}

void BView::SetPenSize(float size)
{
	// Zero and negative sizes become 1, so the areas computed from the pen size never shrink.
	fState->penSize = size > 0 ? size : 1;
}

void BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == nullptr)
		return;
	BFont& own = fState->font;
	// A full mask copies the whole object, including whatever BFont holds that has no branch
	// below. Any other mask changes just the attributes it names and leaves the rest of the view's
	// font alone.
	if (mask == B_FONT_ALL) {
		own = *font;
		return;
	}
	if (mask & B_FONT_FAMILY_AND_STYLE) {
		font_family family;
		font_style style;
		font->GetFamilyAndStyle(&family, &style);
		own.SetFamilyAndStyle(family, style);
	}
	if (mask & B_FONT_SIZE)
		own.SetSize(font->Size());
	if (mask & B_FONT_SHEAR)
		own.SetShear(font->Shear());
	if (mask & B_FONT_ROTATION)
		own.SetRotation(font->Rotation());
	if (mask & B_FONT_SPACING)
		own.SetSpacing(font->Spacing());
	if (mask & B_FONT_FACE)
		own.SetFace(font->Face());
	if (mask & B_FONT_FLAGS)
		own.SetFlags(font->Flags());
}

void BView::GetFont(BFont* font) const
{
	if (font != nullptr)
		*font = fState->font;
}

void BView::SetFontSize(float size)
{
	fState->font.SetSize(size);
}

float BView::StringWidth(const char* string) const
{
	return fState->font.StringWidth(string);
}

float BView::StringWidth(const char* string, int32 length) const
{
	return fState->font.StringWidth(string, length);
}

void BView::GetFontHeight(font_height* height) const
{
	fState->font.GetHeight(height);
}

void BView::StrokeLine(BPoint to, pattern p)
{
	// The current pen is passed by value as the start, so the other overload can move the pen
	// without disturbing it.
	StrokeLine(fState->pen, to, p);
}

void BView::StrokeLine(BPoint from, BPoint to, pattern p)
{
	// The pen moves even when paint() finds no window or painter, so a chain of StrokeLine(to)
	// calls keeps its positions.
	fState->pen = to;
	paint(this, p, line_area(from, to, fState->penSize),
		[&](Painter& painter) { painter.StrokeLine(from, to); });
}

void BView::StrokeRect(BRect rect, pattern p)
{
	// A negative inset grows the rectangle to cover the outline's thickness: with a pen of 2, (10,
	// 10, 50, 50) is marked as (8, 8, 52, 52).
	paint(this, p, rect.InsetByCopy(-fState->penSize, -fState->penSize),
		[&](Painter& painter) { painter.StrokeRect(rect); });
}

void BView::FillRect(BRect rect, pattern p)
{
	paint(this, p, rect, [&](Painter& painter) { painter.FillRect(rect); });
}

void BView::StrokeEllipse(BRect rect, pattern p)
{
	paint(this, p, rect.InsetByCopy(-fState->penSize, -fState->penSize),
		[&](Painter& painter) { painter.StrokeEllipse(rect); });
}

void BView::StrokeEllipse(BPoint center, float xRadius, float yRadius, pattern p)
{
	StrokeEllipse(ellipse_rect(center, xRadius, yRadius), p);
}

void BView::FillEllipse(BRect rect, pattern p)
{
	paint(this, p, rect, [&](Painter& painter) { painter.FillEllipse(rect); });
}

void BView::FillEllipse(BPoint center, float xRadius, float yRadius, pattern p)
{
	FillEllipse(ellipse_rect(center, xRadius, yRadius), p);
}

void BView::DrawString(const char* string)
{
	DrawString(string, fState->pen);
}

void BView::DrawString(const char* string, BPoint where)
{
	if (string == nullptr)
		return;
	// The measured width serves for the painted area and as a fallback: the painter's own result
	// replaces it below, but if nothing can be drawn the pen still advances by the measured
	// amount.
	float width = StringWidth(string);
	font_height height;
	GetFontHeight(&height);
	// The point is on the baseline, so the area reaches up by the ascent and down by the descent,
	// with a margin of one. At (10, 50), with width 40, ascent 9 and descent 3, it is (9, 40, 51,
	// 54).
	BRect area(where.x - 1, where.y - height.ascent - 1, where.x + width + 1,
		where.y + height.descent + 1);
	paint(this, B_SOLID_HIGH, area,
		[&](Painter& painter) { width = painter.DrawString(string, where); });
	fState->pen = BPoint(where.x + width, where.y);
}

void BView::DrawString(const char* string, int32 length)
{
	DrawString(string, length, fState->pen);
}

void BView::DrawString(const char* string, int32 length, BPoint where)
{
	if (string == nullptr || length <= 0)
		return;
	// The length counts bytes and is an upper limit: strnlen stops at an earlier terminator, and
	// the text need not have one within the length. "hello" with 3 draws "hel". The temporary copy
	// lives until the call returns.
	DrawString(std::string(string, strnlen(string, size_t(length))).c_str(), where);
}

void BView::DrawChar(char c)
{
	DrawChar(c, fState->pen);
}

void BView::DrawChar(char c, BPoint where)
{
	char string[2] = { c, '\0' };
	DrawString(string, where);
}

void BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, fState->pen);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	// The destination has the size of the bitmap's bounds, so the image is drawn unscaled with its
	// left-top at the given point.
	if (bitmap != nullptr)
		DrawBitmap(bitmap, bitmap->Bounds(), bitmap->Bounds().OffsetToCopy(where));
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect dest)
{
	if (bitmap != nullptr)
		DrawBitmap(bitmap, bitmap->Bounds(), dest);
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect source, BRect dest)
{
	if (bitmap == nullptr || !bitmap->IsValid())
		return;
	// The source is in the bitmap's own coordinates, which start at its
	// bounds' left-top.
	BRect from = source.OffsetByCopy(-bitmap->Bounds().left, -bitmap->Bounds().top);
	paint(this, B_SOLID_HIGH, dest,
		[&](Painter& painter) { painter.DrawPixels(pixels_of(bitmap), from, dest); });
}

// Drawing is buffered until the window flushes anyway, so the asynchronous
// forms are the same calls.
void BView::DrawBitmapAsync(const BBitmap* bitmap) { DrawBitmap(bitmap); }
void BView::DrawBitmapAsync(const BBitmap* bitmap, BPoint where) { DrawBitmap(bitmap, where); }
void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect dest) { DrawBitmap(bitmap, dest); }

void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect source, BRect dest)
{
	DrawBitmap(bitmap, source, dest);
}

void BView::BeginLineArray(int32 count)
{
	// Lines left from an earlier array are dropped. The count only reserves room, so AddLine may
	// go past it, and a negative one reserves nothing.
	fState->lines.clear();
	fState->lines.reserve(size_t(count > 0 ? count : 0));
	fState->inLineArray = true;
}

void BView::AddLine(BPoint start, BPoint end, rgb_color color)
{
	if (fState->inLineArray)
		fState->lines.push_back({start, end, color});
}

void BView::EndLineArray()
{
	// The list is taken out of the state before drawing, which leaves the view ready for a new
	// array.
	std::vector<PendingLine> lines;
	lines.swap(fState->lines);
	fState->inLineArray = false;
	// StrokeLine draws in the view's high colour and moves its pen, so both are saved here and put
	// back after the last line.
	rgb_color high = fState->high;
	BPoint pen = fState->pen;
	for (const PendingLine& line : lines) {
		fState->high = line.color;
		StrokeLine(line.start, line.end);
	}
	fState->high = high;
	fState->pen = pen;
}

void BView::Invalidate()
{
	Invalidate(Bounds());
}

void BView::Invalidate(BRect rect)
{
	// The window keeps its damage in window coordinates. A view outside a window has nothing to
	// redraw.
	if (fState->window != nullptr)
		window_invalidate(fState->window, shifted(rect, ViewAccess::WindowOrigin(this)));
}

void BView::Flush() const
{
	if (fState->window != nullptr)
		fState->window->Flush();
}

void BView::Sync() const
{
	if (fState->window != nullptr)
		fState->window->Sync();
}
