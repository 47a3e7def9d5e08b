// BAlert: the BeOS alert window.
//
// Layout (pixels): a darker stripe 30 wide down the left side with the
// type's 32 x 32 icon at (18, 6); the text from x 55 (10 without an icon)
// and y 6, wrapped to a window at least 310 wide with 10 to spare on the
// right; the buttons in a row 10 above the bottom edge, 10 apart and 10
// from the right edge. With offset spacing the leftmost of several buttons
// moves to the text's left edge.
#include <Alert.h>

#include <Bitmap.h>
#include <Invoker.h>
#include <Message.h>
#include <Screen.h>

#include "interface/AlertIcons.h"
#include "interface/AlertViews.h"
#include "interface/WindowPrivate.h"

#include <ctype.h>
#include <math.h>

#include <algorithm>

using namespace be::interface;

namespace {

constexpr float kMinWidth = 310;
constexpr float kStripeWidth = 30;
constexpr BPoint kIconPosition(18, 6);
constexpr float kTextLeftWithIcon = 55;
constexpr float kTextLeftPlain = 10;
constexpr float kTextTop = 6;
constexpr float kMargin = 10;
constexpr float kButtonSpacing = 10;

// The stripe and the icon, behind the text and the buttons.
class AlertBackground : public BView {
public:
	AlertBackground(BRect frame, alert_type type)
		:
		BView(frame, "_bg_", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
		fIcon(make_alert_icon(type))
	{
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	}

	virtual void Draw(BRect)
	{
		if (fIcon == nullptr)
			return;
		BRect stripe = Bounds();
		// BRect edges are inclusive: 0 to 29 covers 30 pixels.
		stripe.right = kStripeWidth - 1;
		SetHighColor(tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_1_TINT));
		FillRect(stripe);
		// B_OP_OVER leaves out the icon's transparent pixels, so the stripe and the panel show
		// through around it.
		SetDrawingMode(B_OP_OVER);
		DrawBitmap(fIcon.get(), kIconPosition);
		SetDrawingMode(B_OP_COPY);
	}

private:
	std::unique_ptr<BBitmap> fIcon;
};

float button_width_for(const char* label, button_width rule, float widest)
{
	// The default case gives buttons the usual width but lets a longer label widen its own button.
	switch (rule) {
		case B_WIDTH_FROM_WIDEST:
			return widest;
		case B_WIDTH_FROM_LABEL:
			return AlertButton::LabelWidth(label);
		default:
			return std::max(kUsualButtonWidth, AlertButton::LabelWidth(label));
	}
}

} // namespace

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
	const char* button2, button_width width, alert_type type)
	:
	BAlert(title, text, button0, button1, button2, width, B_EVEN_SPACING, type)
{
}

// The frame passed to BWindow is provisional; _Init resizes and centres the window once the text
// and the labels are measured. An fDoneSem of -1 and a null fResult mean that no synchronous Go()
// is waiting.
BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
	const char* button2, button_width width, button_spacing spacing, alert_type type)
	:
	BWindow(BRect(0, 0, kMinWidth - 1, 99), title, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		B_NOT_CLOSABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
	fTextView(nullptr),
	fButtons{nullptr, nullptr, nullptr},
	fKeys{0, 0, 0},
	fButtonCount(0),
	fInvoker(nullptr),
	fDoneSem(-1),
	fResult(nullptr)
{
	_Init(text, button0, button1, button2, width, spacing, type);
}

BAlert::~BAlert()
{
	// The alert owns its invoker. Releasing the semaphore is what tells a synchronous Go() that
	// the window is on its way out, however it was closed.
	delete fInvoker;
	if (fDoneSem >= 0)
		release_sem(fDoneSem);
}

void BAlert::_Init(const char* text, const char* button0, const char* button1,
	const char* button2, button_width width, button_spacing spacing, alert_type type)
{
	const char* labels[3] = {button0 != nullptr ? button0 : "OK", button1, button2};
	// The count stops at the first missing label, so button2 is ignored when button1 is NULL.
	fButtonCount = button1 == nullptr ? 1 : button2 == nullptr ? 2 : 3;
	float widest = 0;
	for (int32 i = 0; i < fButtonCount; i++)
		widest = std::max(widest, AlertButton::LabelWidth(labels[i]));
	float widths[3] = {};
	float buttonsWidth = kButtonSpacing * (fButtonCount - 1);
	for (int32 i = 0; i < fButtonCount; i++) {
		widths[i] = button_width_for(labels[i], width, widest);
		buttonsWidth += widths[i];
	}

	bool hasIcon = type != B_EMPTY_ALERT;
	float textLeft = hasIcon ? kTextLeftWithIcon : kTextLeftPlain;
	bool offset = spacing == B_OFFSET_SPACING && fButtonCount > 1;
	// With an icon and three buttons 75 wide, buttonsWidth is 245 and 55 + 245 + 10 gives 310,
	// just the minimum. Offset spacing adds 20 and makes it 330.
	float windowWidth = std::max(kMinWidth,
		textLeft + buttonsWidth + (offset ? 2 * kButtonSpacing : 0) + kMargin);

	// The height is a placeholder: the view needs its final width first, as that decides how the
	// text wraps and so what TextHeight() returns.
	BRect textFrame(textLeft, kTextTop, windowWidth - kMargin - 1, kTextTop + 10);
	fTextView = new AlertTextView(textFrame, "_tv_", text);
	float textBottom = kTextTop + std::max(fTextView->TextHeight(), 1.0f) - 1;
	fTextView->ResizeTo(textFrame.Width(), textBottom - kTextTop);
	// The lower of text and icon counts. Text 15 high ends at 20, so the icon's last row, 37, wins
	// and the buttons start at 48; text 40 high ends at 45 and puts them at 56.
	float contentBottom = std::max(textBottom, hasIcon ? kIconPosition.y + 31 : 0.0f);
	float buttonTop = contentBottom + kMargin + 1;
	float windowHeight = buttonTop + kButtonHeight + kMargin;

	ResizeTo(windowWidth - 1, windowHeight - 1);
	// Created after ResizeTo so that Bounds() is already the final size.
	AlertBackground* background = new AlertBackground(Bounds(), type);
	// Siblings above the background, so that scripting finds them as the
	// window's own views.
	AddChild(background);
	AddChild(fTextView);

	// Placed from the right, with right as the first pixel past the button. In a 310 wide window,
	// buttons 75 wide cover 225 to 299, 140 to 214 and 55 to 129.
	float right = windowWidth - kMargin;
	for (int32 i = fButtonCount - 1; i >= 0; i--) {
		float left = right - widths[i];
		// In the 330 wide offset case the first button would start at 75; moving it to 55 leaves a
		// gap of 30 before the second instead of 10.
		if (offset && i == 0)
			left = textLeft;
		char name[8] = {'_', 'b', char('0' + i), '_', 0};
		fButtons[i] = new AlertButton(BRect(left, buttonTop, left + widths[i] - 1,
			buttonTop + kButtonHeight - 1), name, labels[i], i);
		AddChild(fButtons[i]);
		right = left - kButtonSpacing;
	}
	// The rightmost button is the default one, matching what _KeyTyped does for Enter.
	fButtons[fButtonCount - 1]->SetDefault(true);
	fButtons[fButtonCount - 1]->MakeFocus(true);

	BRect screen = BScreen().Frame();
	if (screen.IsValid()) {
		// Width() is one less than the pixel count, hence windowWidth - 1: on a 1920 wide screen
		// (1919 - 309) / 2 = 805 leaves 805 pixels on either side. floorf keeps the window on
		// whole pixels.
		MoveTo(floorf(screen.left + (screen.Width() - (windowWidth - 1)) / 2),
			floorf(screen.top + (screen.Height() - (windowHeight - 1)) / 2));
	}
}

// An index without a button is ignored; a key of 0 removes the shortcut.
void BAlert::SetShortcut(int32 index, char key)
{
	if (index >= 0 && index < fButtonCount)
		fKeys[index] = key;
}

char BAlert::Shortcut(int32 index) const
{
	return index >= 0 && index < fButtonCount ? fKeys[index] : 0;
}

int32 BAlert::Go()
{
	// Stays -1 if the alert closes without an answer. The window's thread writes to this local
	// through fResult, so Go must not return before that thread has ended.
	int32 result = -1;
	fResult = &result;
	fDoneSem = create_sem(0, "alert");
	// Kept in a local because the alert is deleted when it quits, and fDoneSem with it.
	sem_id done = fDoneSem;
	Show();
	thread_id thread = Thread();
	status_t status;
	if (window_display_id(this) == 0) {
		// Without a display nobody can see or answer it: it is asked to
		// quit, as when it is closed unanswered.
		delete_sem(done);
		if (Lock())
			Quit();
		wait_for_thread(thread, &status);
		return -1;
	}
	window_wait_updating(done);
	delete_sem(done);
	// Go returns once the alert is gone.
	wait_for_thread(thread, &status);
	return result;
}

// Returns at once; the answer comes through the invoker, which the alert now owns and deletes.
// With NULL the choice is reported to nobody.
status_t BAlert::Go(BInvoker* invoker)
{
	delete fInvoker;
	fInvoker = invoker;
	Show();
	return B_OK;
}

BView* BAlert::ButtonAt(int32 index) const
{
	return index >= 0 && index < fButtonCount ? fButtons[index] : nullptr;
}

void BAlert::MessageReceived(BMessage* message)
{
	int32 which;
	int8 byte;
	if (message->what == kAlertButtonPressed && message->FindInt32("which", &which) == B_OK)
		_Finish(which);
	else if (message->what == kAlertKey && message->FindInt8("byte", &byte) == B_OK)
		_KeyTyped(char(byte));
	else
		BWindow::MessageReceived(message);
}

void BAlert::_KeyTyped(char byte)
{
	for (int32 i = 0; i < fButtonCount; i++) {
		// Shortcuts ignore case, and the lowest index wins if two buttons share a key. The casts
		// matter because tolower() is undefined for negative char values.
		if (fKeys[i] != 0 && tolower((unsigned char)fKeys[i]) == tolower((unsigned char)byte)) {
			_Finish(i);
			return;
		}
	}
	// Tested after the shortcuts, so a button that has Enter as its shortcut takes precedence over
	// the default.
	if (byte == B_ENTER)
		_Finish(fButtonCount - 1);
}

void BAlert::_Finish(int32 index)
{
	if (fResult != nullptr)
		*fResult = index;
	if (fInvoker != nullptr) {
		// Works on a copy, so the invoker's own message does not gain a "which" field.
		BMessage message(fInvoker->Message() != nullptr ? *fInvoker->Message() : BMessage());
		message.AddInt32("which", index);
		fInvoker->Invoke(&message);
	}
	// Must come last: quitting destroys the alert and its invoker, and wakes a waiting Go(), which
	// expects the result to be stored already.
	Quit();
}
