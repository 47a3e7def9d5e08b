// BControl: a value, a label and an invoker in one view.
#include <Control.h>

#include <InterfaceDefs.h>
#include <Message.h>
#include <OS.h>
#include <Window.h>

#include <stdlib.h>
#include <string.h>

// Copies the label and leaves the target unset; AttachedToWindow() fills that in.
BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	:
	BView(frame, name, resizingMode, flags),
	BInvoker(message, nullptr),
	fLabel(label != nullptr ? strdup(label) : nullptr),
	fValue(B_CONTROL_OFF),
	fEnabled(true)
{
}

BControl::~BControl()
{
	free(fLabel);
}

void BControl::AttachedToWindow()
{
	BView::AttachedToWindow();
	// The panel's colour where the control stands on one.
	if (Parent() != nullptr)
		SetViewColor(Parent()->ViewColor());
	// Follows the view colour set just above, so text is blended against the right background.
	SetLowColor(ViewColor());
	// A target chosen before attaching is kept; the window is only the fallback.
	if (!Messenger().IsValid())
		SetTarget(Window());
}

void BControl::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER) && fEnabled) {
		SetValue(fValue == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
		Invoke();
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BControl::MakeFocus(bool focus)
{
	// Only gaining focus is refused, so SetEnabled(false) can still take it away after fEnabled is
	// cleared.
	if (focus && !fEnabled)
		return;
	BView::MakeFocus(focus);
	Invalidate();
}

void BControl::SetLabel(const char* label)
{
	// The pointer test also covers two nulls, and keeps SetLabel(Label()) from freeing the string
	// it is about to copy.
	if (label == fLabel || (label != nullptr && fLabel != nullptr && strcmp(label, fLabel) == 0))
		return;
	free(fLabel);
	fLabel = label != nullptr ? strdup(label) : nullptr;
	Invalidate();
}

const char* BControl::Label() const
{
	return fLabel;
}

void BControl::SetValue(int32 value)
{
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}

int32 BControl::Value() const
{
	return fValue;
}

void BControl::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	if (!enabled && IsFocus())
		MakeFocus(false);
	Invalidate();
}

bool BControl::IsEnabled() const
{
	return fEnabled;
}

status_t BControl::Invoke(BMessage* message)
{
	if (message == nullptr)
		message = Message();
	if (message == nullptr)
		return B_BAD_VALUE;
	// The fields go into a copy; added to the stored message, they would pile up with each call.
	// With neither an argument nor a stored message, nothing is sent.
	BMessage sent(*message);
	sent.AddInt64("when", system_time());
	sent.AddPointer("source", this);
	return BInvoker::Invoke(&sent);
}
