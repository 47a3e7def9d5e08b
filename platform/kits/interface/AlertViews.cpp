/*
 * Draws an alert's buttons and its wrapped text, and answers scripting requests for the label and
 * the text. A button handles no choice itself: it turns a click or a key into a message posted to
 * its window, which decides what follows. The text view splits its text into lines once, when it
 * is built, and both its height and its drawing rest on those lines. For scripting,
 * ResolveSpecifier() claims the properties listed in the tables, and MessageReceived() then
 * answers a get or passes the message on to BView.
 */
#include "interface/AlertViews.h"

#include <AppDefs.h>
#include <Message.h>
#include <PropertyInfo.h>
#include <Window.h>

#include "app/Scripting.h"

#include <math.h>
#include <string.h>

namespace be::interface {

namespace {

// The empty last entry ends the table for BPropertyInfo.
property_info kButtonProperties[] = {
	{"Label", {B_GET_PROPERTY}, {B_DIRECT_SPECIFIER}, "The button's label.", 0,
		{B_STRING_TYPE}, {}, {}},
	{}
};

property_info kTextProperties[] = {
	{"Text", {B_GET_PROPERTY}, {B_DIRECT_SPECIFIER}, "The alert's text.", 0,
		{B_STRING_TYPE}, {}, {}},
	{}
};

// Answers a get of the one string property `name`; false for anything else.
bool answer_string_property(BMessage* message, const char* name, const char* value)
{
	const char* property = nullptr;
	int32 index, form;
	BMessage specifier;
	// A message that is no get, has no current specifier or names another property is left
	// unanswered, so that the caller can hand it to BView.
	if (message->what != B_GET_PROPERTY
		|| message->GetCurrentSpecifier(&index, &specifier, &form, &property) != B_OK
		|| property == nullptr || strcmp(property, name) != 0)
		return false;
	BMessage reply(B_REPLY);
	reply.AddString("result", value);
	be::app::send_script_result(message, &reply);
	return true;
}

// Rounded up to whole pixels, so that lines stacked by it stay on the pixel grid. TextHeight() and
// Draw() share it and must agree.
float line_height(const BFont& font)
{
	font_height height;
	font.GetHeight(&height);
	return ceilf(height.ascent + height.descent + height.leading);
}

} // namespace

// #pragma mark - AlertButton

AlertButton::AlertButton(BRect frame, const char* name, const char* label, int32 index)
	:
	BView(frame, name, B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW | B_NAVIGABLE),
	fLabel(label != nullptr ? label : ""),
	fIndex(index)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

// Static, so a width can be had before there is a button. A label 50.3 wide gives 51 + 2 * 12 =
// 75.
float AlertButton::LabelWidth(const char* label)
{
	return ceilf(be_plain_font->StringWidth(label)) + 2 * kButtonLabelSide;
}

// Paints from the outside in, each part filling what the last one left. The label is centred on
// the full bounds, not the inset frame, so it stays put when the ring comes or goes.
void AlertButton::Draw(BRect)
{
	BRect frame = Bounds();
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	SetHighColor(panel);
	FillRect(frame);
	if (fDefault) {
		// BeOS's default button: a dark ring around the usual button.
		SetHighColor(tint_color(panel, B_DARKEN_3_TINT));
		StrokeRect(frame);
		frame.InsetBy(1, 1);
		SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
		StrokeRect(frame);
		// One pixel was inset above, so this adds the other two of the ring's three.
		frame.InsetBy(kDefaultRing - 1, kDefaultRing - 1);
	}
	rgb_color face = fPressed ? tint_color(panel, B_DARKEN_2_TINT) : tint_color(panel, B_LIGHTEN_1_TINT);
	SetHighColor(tint_color(panel, B_DARKEN_4_TINT));
	StrokeRect(frame);
	frame.InsetBy(1, 1);
	SetHighColor(face);
	FillRect(frame);
	BeginLineArray(4);
	rgb_color shine = fPressed ? tint_color(panel, B_DARKEN_3_TINT) : ui_color(B_SHINE_COLOR);
	// Pressed, the lower right edge takes the face's colour and vanishes, while the upper left one
	// turns dark: the button looks sunk.
	rgb_color shade = fPressed ? face : tint_color(panel, B_DARKEN_2_TINT);
	AddLine(frame.LeftTop(), frame.RightTop(), shine);
	AddLine(frame.LeftTop(), frame.LeftBottom(), shine);
	AddLine(frame.LeftBottom(), frame.RightBottom(), shade);
	AddLine(frame.RightTop(), frame.RightBottom(), shade);
	EndLineArray();

	BFont font(be_plain_font);
	SetFont(&font);
	font_height height;
	font.GetHeight(&height);
	float width = font.StringWidth(fLabel.c_str());
	BRect bounds = Bounds();
	// A BRect's width is one less than its pixel count, hence the + 1. In bounds 0 to 74, a label
	// 40 wide starts at (75 - 40) / 2 = 17.5, floored to 17.
	float x = floorf(bounds.left + (bounds.Width() + 1 - width) / 2);
	float y = floorf(bounds.top + (bounds.Height() + 1 + height.ascent - height.descent) / 2);
	SetHighColor(ui_color(B_CONTROL_TEXT_COLOR));
	SetLowColor(face);
	DrawString(fLabel.c_str(), BPoint(x, y));
}

void AlertButton::MouseDown(BPoint)
{
	fTracking = true;
	fPressed = true;
	// Asks for pointer events until the button is released, so that MouseMoved() and MouseUp()
	// also arrive from outside the view and fTracking is ended there.
	SetMouseEventMask(B_POINTER_EVENTS);
	Invalidate();
}

void AlertButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!fTracking)
		return;
	bool inside = Bounds().Contains(where);
	// Redraws only when the pointer crosses the edge, not on every move.
	if (inside != fPressed) {
		fPressed = inside;
		Invalidate();
	}
}

void AlertButton::MouseUp(BPoint where)
{
	if (!fTracking)
		return;
	fTracking = false;
	fPressed = false;
	Invalidate();
	// Letting go outside the button cancels the click. The state is reset before this test, so a
	// cancelled press leaves nothing behind.
	if (Bounds().Contains(where) && Window() != nullptr) {
		BMessage pressed(kAlertButtonPressed);
		pressed.AddInt32("which", fIndex);
		Window()->PostMessage(&pressed);
	}
}

// Each key goes to the window and none to BView::KeyDown(). Only the first byte is sent, as a
// signed value: a character that begins with 0xc3 arrives as -61.
void AlertButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes < 1 || Window() == nullptr)
		return;
	BMessage key(kAlertKey);
	key.AddInt8("byte", int8(bytes[0]));
	Window()->PostMessage(&key);
}

void AlertButton::MessageReceived(BMessage* message)
{
	if (!answer_string_property(message, "Label", fLabel.c_str()))
		BView::MessageReceived(message);
}

// Returning this makes the button the target of the request, which then reaches MessageReceived().
// Other properties are left to BView.
BHandler* AlertButton::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
	int32 what, const char* property)
{
	BPropertyInfo info(kButtonProperties);
	if (info.FindMatch(message, index, specifier, what, property) >= 0)
		return this;
	return BView::ResolveSpecifier(message, index, specifier, what, property);
}

status_t AlertButton::GetSupportedSuites(BMessage* data)
{
	if (data == nullptr)
		return B_BAD_VALUE;
	data->AddString("suites", "suite/vnd.Be-button");
	return BView::GetSupportedSuites(data);
}

// #pragma mark - AlertTextView

AlertTextView::AlertTextView(BRect frame, const char* name, const char* text)
	:
	BView(frame, name, B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
	fText(text != nullptr ? text : "")
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	// The pixel count, one more than the frame's width. The lines are not wrapped again when the
	// view is resized.
	_Wrap(frame.Width() + 1);
}

// Breaks at the text's own newlines, between words where a line would grow
// wider than the view, and, as BeOS's text view does, inside a word too
// wide for a line of its own (a long path).
void AlertTextView::_Wrap(float width)
{
	fLines.clear();
	size_t start = 0;
	// The <= lets an empty text, or the empty stretch after a final newline, through once, so
	// fLines holds at least one line.
	while (start <= fText.size()) {
		size_t end = fText.find('\n', start);
		if (end == std::string::npos)
			end = fText.size();
		std::string paragraph = fText.substr(start, end - start);
		std::string line;
		size_t position = 0;
		do {
			size_t space = paragraph.find(' ', position);
			std::string word = paragraph.substr(position,
				space == std::string::npos ? std::string::npos : space - position);
			std::string candidate = line.empty() ? word : line + " " + word;
			// A first word is taken without measuring it here, since _BreakWord() does that. If
			// "copy the" fits and "copy the file" does not, "copy the" is stored and "file" begins
			// the next line.
			if (line.empty() || be_plain_font->StringWidth(candidate.c_str()) > width) {
				if (!line.empty())
					fLines.push_back(line);
				// The finished line must be stored before this call, because _BreakWord() may add
				// lines of its own.
				line = _BreakWord(word, width);
			} else {
				line = candidate;
			}
			// One past the end stops the loop. A trailing space gives exactly the size, and so one
			// more pass with an empty word.
			position = space == std::string::npos ? paragraph.size() + 1 : space + 1;
		} while (position <= paragraph.size());
		fLines.push_back(line);
		start = end + 1;
	}
	// A text that ends in newlines keeps its blank lines but no empty tail.
	while (fLines.size() > 1 && fLines.back().empty())
		fLines.pop_back();
}

// Puts the lines a word fills whole, and returns what is left of it for
// the line it ends.
std::string AlertTextView::_BreakWord(std::string word, float width)
{
	while (be_plain_font->StringWidth(word.c_str()) > width) {
		// Where characters start (a UTF-8 lead byte, or any byte that is
		// no continuation), the first left out: one character at least.
		std::vector<size_t> starts;
		for (size_t i = 1; i < word.size(); i++) {
			if ((static_cast<unsigned char>(word[i]) & 0xc0) != 0x80)
				starts.push_back(i);
		}
		// A single character cannot be split; it is returned although it is too wide.
		if (starts.empty())
			break;
		size_t low = 0, high = starts.size() - 1;
		while (low < high) {
			// Rounds up, because low = middle must move forward: with low 3 and high 4, rounding
			// down would give 3 again without end. If not even the first character fits, low stays
			// 0 and that one is still cut off, so each round shortens the word.
			size_t middle = (low + high + 1) / 2;
			if (be_plain_font->StringWidth(word.substr(0, starts[middle]).c_str()) <= width)
				low = middle;
			else
				high = middle - 1;
		}
		fLines.push_back(word.substr(0, starts[low]));
		word.erase(0, starts[low]);
	}
	return word;
}

float AlertTextView::TextHeight() const
{
	return fLines.size() * line_height(*be_plain_font);
}

void AlertTextView::Draw(BRect)
{
	BFont font(be_plain_font);
	SetFont(&font);
	font_height height;
	font.GetHeight(&height);
	float lineHeight = line_height(font);
	SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
	SetLowColor(ViewColor());
	for (size_t i = 0; i < fLines.size(); i++)
		DrawString(fLines[i].c_str(), BPoint(0, i * lineHeight + ceilf(height.ascent) - 1));
}

void AlertTextView::MessageReceived(BMessage* message)
{
	if (!answer_string_property(message, "Text", fText.c_str()))
		BView::MessageReceived(message);
}

BHandler* AlertTextView::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
	int32 what, const char* property)
{
	BPropertyInfo info(kTextProperties);
	if (info.FindMatch(message, index, specifier, what, property) >= 0)
		return this;
	return BView::ResolveSpecifier(message, index, specifier, what, property);
}

status_t AlertTextView::GetSupportedSuites(BMessage* data)
{
	if (data == nullptr)
		return B_BAD_VALUE;
	// Names this view's own suite first; BView then adds its own to the same message.
	data->AddString("suites", "suite/vnd.Be-text-view");
	return BView::GetSupportedSuites(data);
}

} // namespace be::interface
