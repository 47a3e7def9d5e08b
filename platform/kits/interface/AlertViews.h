// The alert's own views: its buttons and its read-only text.
#ifndef INTERFACE_ALERT_VIEWS_H
#define INTERFACE_ALERT_VIEWS_H

#include <View.h>

#include <string>
#include <vector>

namespace be::interface {

// Posted to the alert window when a button is pressed: "which" int32;
// and for a key typed in it: "byte" int8.
constexpr uint32 kAlertButtonPressed = '_ABP';
constexpr uint32 kAlertKey = '_ABK';

// Button metrics (pixels): the label plus 12 on each side, a usual
// button at least 75 wide, 24 high; the default button carries a dark
// ring 3 pixels wide inside its frame.
constexpr float kButtonLabelSide = 12.0f;
constexpr float kUsualButtonWidth = 75.0f;
constexpr float kButtonHeight = 24.0f;
constexpr float kDefaultRing = 3.0f;

class AlertButton : public BView {
public:
	AlertButton(BRect frame, const char* name, const char* label, int32 index);

	const char* Label() const { return fLabel.c_str(); }
	void SetDefault(bool isDefault) { fDefault = isDefault; }
	bool IsDefault() const { return fDefault; }
	// Its width from its label alone.
	static float LabelWidth(const char* label);

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MessageReceived(BMessage* message);
	// Scripting: "Label" (get).
	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
		int32 what, const char* property);
	virtual status_t GetSupportedSuites(BMessage* data);

private:
	std::string fLabel;
	int32 fIndex;
	bool fDefault = false;
	bool fPressed = false;
	bool fTracking = false;
};

class AlertTextView : public BView {
public:
	// Wraps text into lines no wider than the frame. Bytes that are not
	// UTF-8 show as U+FFFD (the display draws them so).
	AlertTextView(BRect frame, const char* name, const char* text);

	const char* Text() const { return fText.c_str(); }
	// The height that the wrapped text needs.
	float TextHeight() const;

	virtual void Draw(BRect updateRect);
	virtual void MessageReceived(BMessage* message);
	// Scripting: "Text" (get).
	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
		int32 what, const char* property);
	virtual status_t GetSupportedSuites(BMessage* data);

private:
	void _Wrap(float width);
	std::string _BreakWord(std::string word, float width);

	std::string fText;
	std::vector<std::string> fLines;
};

} // namespace be::interface

#endif
