// Alert.h - BAlert, a modal window with a message, an icon for its kind and
// one to three buttons.
#ifndef _ALERT_H
#define _ALERT_H

#include <Window.h>

class BInvoker;

namespace be::interface {
class AlertButton;
class AlertTextView;
struct AlertAccess;
}

enum alert_type {
	B_EMPTY_ALERT = 0,
	B_INFO_ALERT,
	B_IDEA_ALERT,
	B_WARNING_ALERT,
	B_STOP_ALERT
};

enum button_width {
	B_WIDTH_AS_USUAL = 0,
	B_WIDTH_FROM_WIDEST,
	B_WIDTH_FROM_LABEL
};

enum button_spacing {
	B_EVEN_SPACING = 0,
	B_OFFSET_SPACING
};

class BAlert : public BWindow {
public:
	BAlert(const char* title, const char* text, const char* button0,
		const char* button1 = NULL, const char* button2 = NULL,
		button_width width = B_WIDTH_AS_USUAL, alert_type type = B_INFO_ALERT);
	BAlert(const char* title, const char* text, const char* button0,
		const char* button1, const char* button2, button_width width,
		button_spacing spacing, alert_type type = B_INFO_ALERT);
	virtual ~BAlert();

	// A key that presses the button, besides a click (Enter always presses
	// the rightmost one).
	void SetShortcut(int32 index, char key);
	char Shortcut(int32 index) const;

	// Shows the alert and waits for a button: its index, or -1 when the
	// alert was asked to quit. The alert is deleted before Go returns.
	int32 Go();
	// Shows the alert and returns at once; the invoker's message, with the
	// button's index added as "which" (int32), is sent when one is pressed.
	// The invoker is taken over. The alert deletes itself.
	status_t Go(BInvoker* invoker);

	// The button's view (index 0..2 left to right), or NULL; its name is
	// "_b0_" .. "_b2_" and it answers the scripting property "Label".
	BView* ButtonAt(int32 index) const;

	// The text view is named "_tv_" and answers the scripting property
	// "Text"; the window answers "Title" like every window.
	virtual void MessageReceived(BMessage* message);

private:
	friend struct be::interface::AlertAccess;

	void _Init(const char* text, const char* button0, const char* button1,
		const char* button2, button_width width, button_spacing spacing, alert_type type);
	void _Finish(int32 index);
	void _KeyTyped(char byte);

	be::interface::AlertTextView* fTextView;
	be::interface::AlertButton* fButtons[3];
	char fKeys[3];
	int32 fButtonCount;
	BInvoker* fInvoker;
	sem_id fDoneSem;
	int32* fResult;
};

#endif // _ALERT_H
