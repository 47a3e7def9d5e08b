// BTextControl: the label drawn by the control, the text edited by a
// BTextView child that tells the control of Enter, of changes and of
// losing the focus.
#include <TextControl.h>

#include <InterfaceDefs.h>
#include <Message.h>
#include <TextView.h>
#include <Window.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>

namespace {

// Room between the label and the field, and inside the field's frame.
constexpr float kLabelGap = 5;
constexpr float kFieldInset = 2;
const rgb_color kFieldBorder = {152, 152, 152, 255};
const rgb_color kFocusBorder = {0, 0, 229, 255};

} // namespace

class TextControlInput : public BTextView {
public:
	TextControlInput(BRect frame, BTextControl* control)
		:
		BTextView(frame, "_input_", TextRectFor(frame), B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
			B_WILL_DRAW | B_NAVIGABLE),
		fControl(control)
	{
	}

	static BRect TextRectFor(BRect frame)
	{
		return BRect(kFieldInset, 1, frame.Width() - kFieldInset, frame.Height() - 1);
	}

	virtual void KeyDown(const char* bytes, int32 numBytes)
	{
		if (numBytes == 1 && bytes[0] == B_ENTER) {
			if (fControl->IsEnabled())
				fControl->Invoke();
			return;
		}
		// What the key did to the text is known only by looking.
		std::string before(Text());
		BTextView::KeyDown(bytes, numBytes);
		if (before != Text())
			fControl->_Modified();
	}

	virtual void MakeFocus(bool focus)
	{
		if (focus && !fControl->IsEnabled())
			return;
		BTextView::MakeFocus(focus);
		// The frame shows the focus.
		fControl->Invalidate(fControl->_FieldFrame().InsetByCopy(-1, -1));
		// (Asked when another view has taken the focus already: the text
		// changes only while the field has it.)
		if (!focus && fControl->fChanged)
			fControl->Invoke();
	}

private:
	BTextControl* fControl;
};

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text,
	BMessage* message, uint32 resizingMode, uint32 flags)
	:
	BControl(frame, name, label, message, resizingMode, flags),
	fText(nullptr),
	fModificationMessage(nullptr),
	fDivider(label != nullptr && label[0] != '\0' ? ceilf(StringWidth(label)) + kLabelGap : 0),
	fChanged(false)
{
	fText = new TextControlInput(_FieldFrame().InsetByCopy(1, 1), this);
	fText->SetText(text != nullptr ? text : "");
	AddChild(fText);
}

BTextControl::~BTextControl()
{
	delete fModificationMessage;
}

void BTextControl::SetText(const char* text)
{
	fText->SetText(text != nullptr ? text : "");
	fChanged = false;
}

const char* BTextControl::Text() const
{
	return fText->Text();
}

BTextView* BTextControl::TextView() const
{
	return fText;
}

void BTextControl::SetModificationMessage(BMessage* message)
{
	delete fModificationMessage;
	fModificationMessage = message;
}

BMessage* BTextControl::ModificationMessage() const
{
	return fModificationMessage;
}

void BTextControl::SetDivider(float dividingLine)
{
	fDivider = floorf(std::max(0.0f, std::min(dividingLine, Bounds().Width())));
	_LayOutField();
	Invalidate();
}

float BTextControl::Divider() const
{
	return fDivider;
}

status_t BTextControl::Invoke(BMessage* message)
{
	fChanged = false;
	return BControl::Invoke(message);
}

void BTextControl::SetLabel(const char* label)
{
	BControl::SetLabel(label);
	Invalidate();
}

void BTextControl::SetEnabled(bool enabled)
{
	if (enabled == IsEnabled())
		return;
	// Before the control: a disabled field gives the focus up first.
	if (!enabled && fText->IsFocus())
		fText->MakeFocus(false);
	fText->MakeEditable(enabled);
	BControl::SetEnabled(enabled);
	fText->Invalidate();
}

void BTextControl::MakeFocus(bool focus)
{
	// The field, not the control, takes the keys.
	fText->MakeFocus(focus);
}

void BTextControl::AttachedToWindow()
{
	BControl::AttachedToWindow();
	_LayOutField();
}

void BTextControl::Draw(BRect updateRect)
{
	BRect field = _FieldFrame();
	SetHighColor(fText->IsFocus() ? kFocusBorder : kFieldBorder);
	StrokeRect(field);
	if (Label() == nullptr)
		return;
	font_height height;
	GetFontHeight(&height);
	// On the field's baseline.
	BRect text = fText->TextRect();
	float baseline = field.top + 1 + text.top + height.ascent;
	// Greyed as BeOS greys a disabled label: the background darkened.
	SetHighColor(IsEnabled() ? ui_color(B_CONTROL_TEXT_COLOR)
		: tint_color(ViewColor(), B_DISABLED_LABEL_TINT));
	SetLowColor(ViewColor());
	DrawString(Label(), BPoint(0, floorf(baseline)));
}

void BTextControl::MouseDown(BPoint where)
{
	// A click on the label or the frame goes to the field.
	if (IsEnabled())
		fText->MakeFocus(true);
}

void BTextControl::FrameResized(float newWidth, float newHeight)
{
	_LayOutField();
	Invalidate();
}

void BTextControl::GetPreferredSize(float* width, float* height)
{
	font_height font;
	GetFontHeight(&font);
	float lineHeight = ceilf(font.ascent + font.descent + font.leading);
	if (width != nullptr)
		*width = fDivider + std::max(20.0f, ceilf(StringWidth(Text()))) + 2 * kFieldInset + 4;
	if (height != nullptr)
		*height = lineHeight + 6;
}

void BTextControl::_LayOutField()
{
	BRect frame = _FieldFrame().InsetByCopy(1, 1);
	fText->MoveTo(frame.LeftTop());
	fText->ResizeTo(frame.Width(), frame.Height());
	fText->SetTextRect(TextControlInput::TextRectFor(frame));
}

void BTextControl::_Modified()
{
	fChanged = true;
	if (fModificationMessage != nullptr)
		BControl::Invoke(fModificationMessage);
}

// The field's frame (its border included), in the control's coordinates.
BRect BTextControl::_FieldFrame() const
{
	BRect bounds = Bounds();
	return BRect(fDivider, bounds.top, bounds.right, bounds.bottom);
}
