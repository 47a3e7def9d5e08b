// BScrollBar: arrows, trough and a knob that stands for the target's
// visible part; the value is the target's bounds' left or top.
#include <ScrollBar.h>

#include <InterfaceDefs.h>
#include <Window.h>

#include "interface/ViewState.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

using namespace be::interface;

namespace {

// Below this the knob would be hard to take hold of.
constexpr float kMinKnobLength = 15;

rgb_color panel_color()
{
	return ui_color(B_PANEL_BACKGROUND_COLOR);
}

// A raised square of the bar's look: light top-left, dark bottom-right.
void draw_raised(BView* view, BRect rect, rgb_color face)
{
	// The face is filled first so that the edge lines end up on top of it.
	view->SetHighColor(face);
	view->FillRect(rect);
	view->BeginLineArray(4);
	rgb_color light = tint_color(face, B_LIGHTEN_MAX_TINT);
	rgb_color dark = tint_color(face, B_DARKEN_2_TINT);
	view->AddLine(rect.LeftTop(), rect.RightTop(), light);
	view->AddLine(rect.LeftTop(), rect.LeftBottom(), light);
	view->AddLine(rect.LeftBottom(), rect.RightBottom(), dark);
	view->AddLine(rect.RightTop(), rect.RightBottom(), dark);
	view->EndLineArray();
}

// A small solid triangle pointing toward the bar's end (forward) or its
// start, drawn as lines that widen from the tip.
void draw_arrow(BView* view, BRect box, orientation direction, bool forward, bool enabled)
{
	view->SetHighColor(enabled ? rgb_color{0, 0, 0, 255}
		: tint_color(panel_color(), B_DARKEN_2_TINT));
	BPoint center(floorf((box.left + box.right) / 2), floorf((box.top + box.bottom) / 2));
	const int kRows = 4;
	for (int i = 0; i < kRows; i++) {
		// The offset runs from the tip at i = 0 to the base at i = 3. A forward arrow centred on 7
		// gets lines at 9, 8, 7 and 6, which are 1, 3, 5 and 7 pixels long; a backward one uses
		// the same rows with the tip at 6.
		float along = forward ? 1.5f - i : i - 1.5f;
		if (direction == B_VERTICAL) {
			float y = roundf(center.y + along);
			view->StrokeLine(BPoint(center.x - i, y), BPoint(center.x + i, y));
		} else {
			float x = roundf(center.x + along);
			view->StrokeLine(BPoint(x, center.y - i), BPoint(x, center.y + i));
		}
	}
}

} // namespace

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
	orientation direction)
	:
	BView(frame, name, direction == B_VERTICAL ? B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM
		: B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW | B_FRAME_EVENTS),
	fTarget(nullptr),
	fTargetName(nullptr),
	fMin(min),
	fMax(std::max(min, max)),
	fValue(min),
	fProportion(0),
	fSmallStep(1),
	fLargeStep(10),
	fOrientation(direction),
	fPressed(kNone),
	fGrabOffset(0)
{
	SetViewColor(tint_color(panel_color(), B_DARKEN_1_TINT));
	// SetTarget looks at the old fTarget, so that field has to be null before this first call.
	SetTarget(target);
}

BScrollBar::~BScrollBar()
{
	// Unregisters the bar, so the target's state doesn't keep a pointer to a deleted bar. The cast
	// picks the view overload, as a bare nullptr would fit the name overload too.
	SetTarget(static_cast<BView*>(nullptr));
	free(fTargetName);
}

void BScrollBar::SetValue(float value)
{
	// std::clamp needs fMin <= fMax, which the constructor and SetRange ensure by raising fMax to
	// at least the minimum.
	value = std::clamp(value, fMin, fMax);
	// An unchanged value ends here, with no redraw and no scrolling of the target.
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
	ValueChanged(value);
}

float BScrollBar::Value() const
{
	return fValue;
}

void BScrollBar::SetProportion(float proportion)
{
	proportion = std::clamp(proportion, 0.0f, 1.0f);
	if (proportion == fProportion)
		return;
	fProportion = proportion;
	Invalidate();
}

float BScrollBar::Proportion() const
{
	return fProportion;
}

void BScrollBar::SetRange(float min, float max)
{
	fMin = min;
	// A maximum below the minimum collapses to an empty range, which hides the knob and greys the
	// arrows.
	fMax = std::max(min, max);
	// The knob moves with the range even if the value stays the same, and SetValue would then
	// return before redrawing.
	Invalidate();
	// Pulls the value into the new range and scrolls the target if that changed it: 80 becomes 50
	// when the range shrinks to 0..50.
	SetValue(fValue);
}

void BScrollBar::GetRange(float* min, float* max) const
{
	if (min != nullptr)
		*min = fMin;
	if (max != nullptr)
		*max = fMax;
}

void BScrollBar::SetSteps(float smallStep, float largeStep)
{
	fSmallStep = smallStep;
	fLargeStep = largeStep;
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	if (smallStep != nullptr)
		*smallStep = fSmallStep;
	if (largeStep != nullptr)
		*largeStep = fLargeStep;
}

void BScrollBar::SetTarget(BView* target)
{
	// The view's state has one slot for each orientation. It is cleared only if it still names
	// this bar, so another bar that has since taken the slot stays registered.
	if (fTarget != nullptr && ViewAccess::State(fTarget).scrollBars[fOrientation] == this)
		ViewAccess::State(fTarget).scrollBars[fOrientation] = nullptr;
	fTarget = target;
	if (fTarget != nullptr)
		ViewAccess::State(fTarget).scrollBars[fOrientation] = this;
}

void BScrollBar::SetTarget(const char* targetName)
{
	free(fTargetName);
	fTargetName = targetName != nullptr ? strdup(targetName) : nullptr;
	// A name can be looked up only through a window. Without one it is kept, and AttachedToWindow
	// resolves it. A name that isn't found leaves the bar without a target.
	if (fTargetName != nullptr && Window() != nullptr)
		SetTarget(Window()->FindView(fTargetName));
}

BView* BScrollBar::Target() const
{
	return fTarget;
}

orientation BScrollBar::Orientation() const
{
	return fOrientation;
}

void BScrollBar::ValueChanged(float newValue)
{
	if (fTarget == nullptr)
		return;
	// Starts from the present origin so that scrolling along one axis keeps the other where it is.
	BPoint origin = fTarget->Bounds().LeftTop();
	if (fOrientation == B_HORIZONTAL)
		origin.x = newValue;
	else
		origin.y = newValue;
	fTarget->ScrollTo(origin);
}

void BScrollBar::AttachedToWindow()
{
	BView::AttachedToWindow();
	// A target that was set directly takes precedence over the stored name.
	if (fTarget == nullptr && fTargetName != nullptr)
		SetTarget(Window()->FindView(fTargetName));
}

void BScrollBar::DetachedFromWindow()
{
	// The mouse-up may not arrive once the bar is detached, and a leftover press would go on
	// dragging after it is attached again.
	fPressed = kNone;
	BView::DetachedFromWindow();
}

// The bar's extent along its orientation, in pixels.
float BScrollBar::_Length() const
{
	BRect bounds = Bounds();
	// BRect measures from first to last pixel, so the count is one more.
	return fOrientation == B_VERTICAL ? bounds.Height() + 1 : bounds.Width() + 1;
}

// Where a point lies along the bar, from its start.
float BScrollBar::_Along(BPoint point) const
{
	BRect bounds = Bounds();
	return fOrientation == B_VERTICAL ? point.y - bounds.top : point.x - bounds.left;
}

BRect BScrollBar::_KnobRect() const
{
	BRect bounds = Bounds();
	// The arrow boxes are square, so the bar's thickness is also the length each takes from the
	// ends.
	float thickness = fOrientation == B_VERTICAL ? bounds.Width() + 1 : bounds.Height() + 1;
	float trough = _Length() - 2 * thickness;
	// The invalid rectangle means "no knob", and callers test for it. This also rules out a
	// division by zero below and keeps the limits of the clamp in order.
	if (fMax <= fMin || trough <= kMinKnobLength)
		return BRect();
	// A proportion of 0 stands for unknown and gives half the trough. Example: length 230 and
	// thickness 15 leave a trough of 200; proportion 0.25 makes a knob of 50, and value 50 in
	// 0..100 puts its start at 15 + 150 * 0.5 = 90.
	float knob = fProportion > 0 ? trough * fProportion : trough / 2;
	knob = std::clamp(knob, kMinKnobLength, trough);
	float start = thickness + (trough - knob) * (fValue - fMin) / (fMax - fMin);
	if (fOrientation == B_VERTICAL)
		return BRect(bounds.left, bounds.top + start, bounds.right, bounds.top + start + knob - 1);
	return BRect(bounds.left + start, bounds.top, bounds.left + start + knob - 1, bounds.bottom);
}

BScrollBar::Part BScrollBar::_PartAt(BPoint where) const
{
	BRect bounds = Bounds();
	if (!bounds.Contains(where))
		return kNone;
	float thickness = fOrientation == B_VERTICAL ? bounds.Width() + 1 : bounds.Height() + 1;
	float along = _Along(where);
	// The arrows are tested before the trough, so they go on answering when there is no knob.
	if (along < thickness)
		return kDecrement;
	if (along >= _Length() - thickness)
		return kIncrement;
	BRect knob = _KnobRect();
	if (!knob.IsValid())
		return kNone;
	if (knob.Contains(where))
		return kKnob;
	float knobStart = fOrientation == B_VERTICAL ? knob.top - bounds.top : knob.left - bounds.left;
	return along < knobStart ? kTroughBefore : kTroughAfter;
}

void BScrollBar::_Step(Part part)
{
	// Steps may overshoot either end; SetValue clamps them.
	switch (part) {
		case kDecrement: SetValue(fValue - fSmallStep); break;
		case kIncrement: SetValue(fValue + fSmallStep); break;
		case kTroughBefore: SetValue(fValue - fLargeStep); break;
		case kTroughAfter: SetValue(fValue + fLargeStep); break;
		default: break;
	}
}

void BScrollBar::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	float thickness = fOrientation == B_VERTICAL ? bounds.Width() + 1 : bounds.Height() + 1;
	bool enabled = fMax > fMin;
	BRect before = fOrientation == B_VERTICAL
		? BRect(bounds.left, bounds.top, bounds.right, bounds.top + thickness - 1)
		: BRect(bounds.left, bounds.top, bounds.left + thickness - 1, bounds.bottom);
	BRect after = fOrientation == B_VERTICAL
		? BRect(bounds.left, bounds.bottom - thickness + 1, bounds.right, bounds.bottom)
		: BRect(bounds.right - thickness + 1, bounds.top, bounds.right, bounds.bottom);
	draw_raised(this, before, panel_color());
	draw_raised(this, after, panel_color());
	draw_arrow(this, before, fOrientation, false, enabled);
	draw_arrow(this, after, fOrientation, true, enabled);
	BRect knob = _KnobRect();
	if (knob.IsValid())
		draw_raised(this, knob, panel_color());
}

void BScrollBar::MouseDown(BPoint where)
{
	fPressed = _PartAt(where);
	if (fPressed == kNone)
		return;
	// Keeps pointer events coming while the button is held, even when the pointer leaves the
	// narrow bar.
	SetMouseEventMask(B_POINTER_EVENTS);
	if (fPressed == kKnob) {
		BRect knob = _KnobRect();
		// Remembers where in the knob it was taken, so that it doesn't jump to put its start under
		// the pointer.
		fGrabOffset = _Along(where) - _Along(knob.LeftTop());
		return;
	}
	_Step(fPressed);
}

void BScrollBar::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (fPressed != kKnob)
		return;
	BRect knob = _KnobRect();
	if (!knob.IsValid())
		return;
	BRect bounds = Bounds();
	float thickness = fOrientation == B_VERTICAL ? bounds.Width() + 1 : bounds.Height() + 1;
	float knobLength = fOrientation == B_VERTICAL ? knob.Height() + 1 : knob.Width() + 1;
	// The distance the knob's start can move. It must match the trough - knob used in _KnobRect,
	// or the knob would drift from the pointer.
	float travel = _Length() - 2 * thickness - knobLength;
	if (travel <= 0)
		return;
	// The inverse of the placement in _KnobRect. With a travel of 150 and thickness 15, a pointer
	// at 115 that holds the knob 10 from its start gives 90, which is 60 in a range of 0..100.
	// Positions past the ends are clamped by SetValue.
	float start = _Along(where) - fGrabOffset - thickness;
	SetValue(fMin + (fMax - fMin) * start / travel);
}

void BScrollBar::MouseUp(BPoint where)
{
	fPressed = kNone;
}

void BScrollBar::FrameResized(float newWidth, float newHeight)
{
	// The far arrow and the knob both depend on the bar's length, so redrawing just the newly
	// exposed strip would leave stale parts behind. B_FRAME_EVENTS in the constructor is what asks
	// for this hook.
	Invalidate();
}
