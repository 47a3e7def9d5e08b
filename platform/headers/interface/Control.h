// Control.h - BControl, a view that holds a value and sends its message to
// a target when invoked: the base of the kit's text fields (and of
// buttons, check boxes, sliders as BeOS has them).
//
// A control without a target when it is attached to a window targets the
// window. Invoke() sends a copy of the message with "when" (int64, the
// time of the invocation) and "source" (a pointer to the control) added.
// Space or Enter on a focused control that has no keys of its own
// invokes it; a disabled control is not invoked by the user, draws its
// label greyed and takes no focus.
#ifndef _CONTROL_H
#define _CONTROL_H

#include <Invoker.h>
#include <View.h>

enum {
	B_CONTROL_OFF = 0,
	B_CONTROL_ON = 1
};

class BControl : public BView, public BInvoker {
public:
	// The message is taken over.
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode, uint32 flags);
	virtual ~BControl();

	virtual void AttachedToWindow();
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MakeFocus(bool focus = true);

	// A copy of label (NULL: none); the control is drawn again.
	virtual void SetLabel(const char* label);
	const char* Label() const;

	// The control is drawn again when the value changes.
	virtual void SetValue(int32 value);
	int32 Value() const;

	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;

	virtual status_t Invoke(BMessage* message = NULL);

private:
	BControl(const BControl&) = delete;
	BControl& operator=(const BControl&) = delete;

	char* fLabel;
	int32 fValue;
	bool fEnabled;
};

#endif // _CONTROL_H
