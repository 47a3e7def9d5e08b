// TextControl.h - BTextControl, a label and a one-line BTextView to edit a
// text in: the label stands left of the divider, the field right of it.
//
// Enter in the field invokes the control, and so does the field losing
// the focus after its text was changed. The modification message, when
// one is set, goes to the target at every change the user makes (not at
// SetText). The field is the control's child "_input_" (TextView()).
#ifndef _TEXT_CONTROL_H
#define _TEXT_CONTROL_H

#include <Control.h>

class BTextView;

class BTextControl : public BControl {
public:
	// The divider starts just right of the label (0 without one).
	BTextControl(BRect frame, const char* name, const char* label, const char* text,
		BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BTextControl();

	virtual void SetText(const char* text);
	const char* Text() const;
	BTextView* TextView() const;

	// Taken over; NULL sends none.
	virtual void SetModificationMessage(BMessage* message);
	BMessage* ModificationMessage() const;

	// Where the label ends and the field begins, from the control's left.
	virtual void SetDivider(float dividingLine);
	float Divider() const;

	// Without a message of its own, the control's message; either way the
	// text counts as unchanged afterwards.
	virtual status_t Invoke(BMessage* message = NULL);

	virtual void SetLabel(const char* label);
	virtual void SetEnabled(bool enabled);
	virtual void MakeFocus(bool focus = true);

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void GetPreferredSize(float* width, float* height);

private:
	friend class TextControlInput;

	void _LayOutField();
	void _Modified();
	BRect _FieldFrame() const;

	BTextView* fText;
	BMessage* fModificationMessage;
	float fDivider;
	// The text changed since the control was last invoked.
	bool fChanged;
};

#endif // _TEXT_CONTROL_H
