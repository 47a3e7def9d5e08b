// BScrollView: a border around a target view and the bars that scroll it.
#include <ScrollView.h>

#include <InterfaceDefs.h>

namespace {

BRect grown_frame(BView* target, float border, bool horizontal, bool vertical)
{
	// Grows the target's frame outward so that the target keeps its size inside. With a fancy
	// border, 0..99 becomes -2..101 before room for the bars is added at the right and bottom.
	BRect frame = target->Frame().InsetByCopy(-border, -border);
	if (vertical)
		frame.right += B_V_SCROLL_BAR_WIDTH;
	if (horizontal)
		frame.bottom += B_H_SCROLL_BAR_HEIGHT;
	return frame;
}

} // namespace

// The constructor calls this while the base class is still being set up, so it must not depend on
// members.
float BScrollView::_BorderSize(border_style border)
{
	switch (border) {
		case B_FANCY_BORDER: return 2;
		case B_PLAIN_BORDER: return 1;
		default: return 0;
	}
}

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
	bool horizontal, bool vertical, border_style border)
	:
	BView(grown_frame(target, _BorderSize(border), horizontal, vertical), name, resizingMode,
		flags | B_WILL_DRAW | B_FRAME_EVENTS),
	fTarget(target),
	fHorizontal(nullptr),
	fVertical(nullptr),
	fBorder(border)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	float inset = _BorderSize(border);
	// Undoes grown_frame in the view's own coordinates: what remains after border and bars is
	// exactly the target's size. The two calculations must change together.
	BRect inner = Bounds().InsetByCopy(inset, inset);
	if (vertical)
		inner.right -= B_V_SCROLL_BAR_WIDTH;
	if (horizontal)
		inner.bottom -= B_H_SCROLL_BAR_HEIGHT;
	// The target's frame was in the coordinates of its future surroundings, and has to be moved
	// into this view's now.
	target->MoveTo(inner.LeftTop());
	// Replaces the target's own resizing mode, so that it fills the space between border and bars
	// as this view is resized.
	target->SetResizingMode(B_FOLLOW_ALL_SIDES);
	AddChild(target);
	if (vertical) {
		BRect bar(inner.right + 1, inner.top, inner.right + B_V_SCROLL_BAR_WIDTH, inner.bottom);
		// The bar starts with the empty range 0..0, so it shows no knob until a SetRange call
		// gives it one.
		fVertical = new BScrollBar(bar, "_VSB_", target, 0, 0, B_VERTICAL);
		AddChild(fVertical);
	}
	if (horizontal) {
		// Each bar ends where the inner area does, which leaves the corner between two bars free.
		BRect bar(inner.left, inner.bottom + 1, inner.right, inner.bottom + B_H_SCROLL_BAR_HEIGHT);
		fHorizontal = new BScrollBar(bar, "_HSB_", target, 0, 0, B_HORIZONTAL);
		AddChild(fHorizontal);
	}
}

BScrollView::~BScrollView()
{
}

BScrollBar* BScrollView::ScrollBar(orientation direction) const
{
	return direction == B_VERTICAL ? fVertical : fHorizontal;
}

BView* BScrollView::Target() const
{
	return fTarget;
}

void BScrollView::SetBorder(border_style border)
{
	// The target and the bars keep their places; only the frame's look
	// changes.
	fBorder = border;
	Invalidate();
}

border_style BScrollView::Border() const
{
	return fBorder;
}

void BScrollView::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	rgb_color dark = tint_color(panel, B_DARKEN_2_TINT);
	rgb_color darker = tint_color(panel, B_DARKEN_4_TINT);
	rgb_color light = tint_color(panel, B_LIGHTEN_MAX_TINT);
	if (fBorder == B_PLAIN_BORDER) {
		SetHighColor(dark);
		StrokeRect(bounds);
	} else if (fBorder == B_FANCY_BORDER) {
		// The count matches the eight AddLine calls below. Dark lines at the top and left with
		// light ones opposite make the target look sunken; without a border neither branch draws.
		BeginLineArray(8);
		AddLine(bounds.LeftTop(), bounds.RightTop(), dark);
		AddLine(bounds.LeftTop(), bounds.LeftBottom(), dark);
		AddLine(bounds.LeftBottom(), bounds.RightBottom(), light);
		AddLine(bounds.RightTop(), bounds.RightBottom(), light);
		BRect inner = bounds.InsetByCopy(1, 1);
		AddLine(inner.LeftTop(), inner.RightTop(), darker);
		AddLine(inner.LeftTop(), inner.LeftBottom(), darker);
		AddLine(inner.LeftBottom(), inner.RightBottom(), panel);
		AddLine(inner.RightTop(), inner.RightBottom(), panel);
		EndLineArray();
	}
}
