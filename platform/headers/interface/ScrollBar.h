// ScrollBar.h - BScrollBar, a bar that scrolls its target view: arrows at
// both ends, a knob whose length shows how much of the contents is in
// view, and a value that is the target's bounds' left (horizontal) or top
// (vertical).
#ifndef _SCROLL_BAR_H
#define _SCROLL_BAR_H

#include <View.h>

#define B_V_SCROLL_BAR_WIDTH 14.0f
#define B_H_SCROLL_BAR_HEIGHT 14.0f

class BScrollBar : public BView {
public:
	BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
		orientation direction);
	virtual ~BScrollBar();

	// Clamped to the range; a change calls ValueChanged.
	void SetValue(float value);
	float Value() const;
	// The visible part of the contents, 0 to 1: the knob's share of the bar.
	void SetProportion(float proportion);
	float Proportion() const;
	// min == max disables the bar.
	void SetRange(float min, float max);
	void GetRange(float* min, float* max) const;
	// An arrow moves by the small step, a click beside the knob by the
	// large one.
	void SetSteps(float smallStep, float largeStep);
	void GetSteps(float* smallStep, float* largeStep) const;

	void SetTarget(BView* target);
	void SetTarget(const char* targetName);
	BView* Target() const;
	orientation Orientation() const;

	// Hook: scrolls the target to the value.
	virtual void ValueChanged(float newValue);

	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void FrameResized(float newWidth, float newHeight);

private:
	BScrollBar(const BScrollBar&) = delete;
	BScrollBar& operator=(const BScrollBar&) = delete;

	enum Part { kNone, kDecrement, kIncrement, kTroughBefore, kTroughAfter, kKnob };

	float _Length() const;
	BRect _KnobRect() const;
	Part _PartAt(BPoint where) const;
	void _Step(Part part);
	float _Along(BPoint point) const;

	BView* fTarget;
	char* fTargetName;
	float fMin;
	float fMax;
	float fValue;
	float fProportion;
	float fSmallStep;
	float fLargeStep;
	orientation fOrientation;
	Part fPressed;
	float fGrabOffset;
};

#endif // _SCROLL_BAR_H
