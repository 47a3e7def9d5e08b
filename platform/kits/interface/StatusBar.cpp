// BStatusBar: the label and text above the bar on the left, the trailing
// text and label on the right, the bar below them filled in proportion to
// the value.
#include <StatusBar.h>

#include <InterfaceDefs.h>
#include <Message.h>
#include <Window.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace {

const float kDefaultBarHeight = 16;
const rgb_color kDefaultBarColor = { 50, 150, 255, 255 };
const float kTextGap = 2;

} // namespace

BStatusBar::BStatusBar(BRect frame, const char* name, const char* label,
	const char* trailingLabel)
	:
	BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
	fLabel(NULL),
	fTrailingLabel(NULL),
	fText(NULL),
	fTrailingText(NULL),
	fMax(100),
	fCurrent(0),
	fBarHeight(kDefaultBarHeight),
	fBarColor(kDefaultBarColor)
{
	// Replace frees the old string first, which is why the four pointers start as NULL.
	Replace(&fLabel, label);
	Replace(&fTrailingLabel, trailingLabel);
	Replace(&fText, "");
	Replace(&fTrailingText, "");
}

BStatusBar::~BStatusBar()
{
	free(fLabel);
	free(fTrailingLabel);
	free(fText);
	free(fTrailingText);
}

void BStatusBar::Replace(char** field, const char* text)
{
	// Stores a private copy, so the caller's string may go away afterwards. NULL becomes an empty
	// string, which lets Draw measure the fields and look at their first character without a null
	// test.
	free(*field);
	*field = strdup(text != NULL ? text : "");
}

void BStatusBar::AttachedToWindow()
{
	// The parent is known only once the view is attached, so its background is picked up here.
	if (Parent() != NULL)
		SetViewColor(Parent()->ViewColor());
	else
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
}

float BStatusBar::TextHeight() const
{
	font_height height;
	GetFontHeight(&height);
	return height.ascent + height.descent;
}

BRect BStatusBar::BarFrame() const
{
	BRect bounds = Bounds();
	const float top = TextHeight() + kTextGap;
	// The -1 turns a pixel count into a last coordinate: a height of 16 covers top to top + 15.
	return BRect(bounds.left, top, bounds.right, top + fBarHeight - 1);
}

void BStatusBar::Draw(BRect updateRect)
{
	font_height height;
	GetFontHeight(&height);
	const BRect bounds = Bounds();
	const float baseline = height.ascent;

	SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
	SetLowColor(ViewColor());
	DrawString(fLabel, BPoint(bounds.left, baseline));
	// The gap of 4 is added only after a non-empty label, so text without a label starts at the
	// left edge.
	DrawString(fText, BPoint(bounds.left + StringWidth(fLabel) + (fLabel[0] ? 4 : 0), baseline));
	const float trailingLabelWidth = StringWidth(fTrailingLabel);
	const float trailingTextWidth = StringWidth(fTrailingText);
	DrawString(fTrailingLabel, BPoint(bounds.right - trailingLabelWidth, baseline));
	// Laid out from the right edge inward: the trailing label comes last, with the trailing text
	// before it.
	DrawString(fTrailingText, BPoint(bounds.right - trailingLabelWidth - trailingTextWidth
		- (fTrailingLabel[0] ? 4 : 0), baseline));

	const BRect bar = BarFrame();
	SetHighColor(tint_color(ViewColor(), B_DARKEN_2_TINT));
	StrokeRect(bar);
	BRect inside = bar.InsetByCopy(1, 1);
	// A maximum of 0 shows an empty bar instead of dividing by zero.
	const float fraction = fMax > 0 ? std::clamp(fCurrent / fMax, 0.0f, 1.0f) : 0;
	BRect filled = inside;
	// Inside 1..198 are 198 pixels, so half gives a right edge of 1 + 99 - 1 = 99, and the empty
	// part runs from 100 to 198. At 0 the right edge falls before the left one and the fill is
	// skipped; at 1 the empty part is skipped the same way.
	filled.right = inside.left + (inside.Width() + 1) * fraction - 1;
	if (filled.right >= filled.left) {
		SetHighColor(fBarColor);
		FillRect(filled);
	}
	BRect empty = inside;
	empty.left = std::max(inside.left, filled.right + 1);
	if (empty.right >= empty.left) {
		SetHighColor(tint_color(ViewColor(), B_LIGHTEN_2_TINT));
		FillRect(empty);
	}
}

void BStatusBar::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_UPDATE_STATUS_BAR: {
			// The defaults stand for fields the message lacks: the value doesn't move, and a NULL
			// text leaves the present one alone.
			float delta = 0;
			const char* text = NULL;
			const char* trailing = NULL;
			message->FindFloat("delta", &delta);
			message->FindString("text", &text);
			message->FindString("trailing_text", &trailing);
			Update(delta, text, trailing);
			break;
		}
		case B_RESET_STATUS_BAR: {
			const char* label = NULL;
			const char* trailing = NULL;
			message->FindString("label", &label);
			message->FindString("trailing_label", &trailing);
			Reset(label, trailing);
			break;
		}
		default:
			BView::MessageReceived(message);
			break;
	}
}

void BStatusBar::GetPreferredSize(float* width, float* height)
{
	if (width != NULL) {
		*width = std::max(Bounds().Width(), StringWidth(fLabel) + StringWidth(fText)
			+ StringWidth(fTrailingText) + StringWidth(fTrailingLabel) + 16);
	}
	if (height != NULL)
		*height = TextHeight() + kTextGap + fBarHeight - 1;
}

void BStatusBar::Update(float delta, const char* text, const char* trailingText)
{
	// The delta is relative and may be negative. Clamping is valid because SetMaxValue keeps fMax
	// at 0 or above.
	fCurrent = std::clamp(fCurrent + delta, 0.0f, fMax);
	// NULL means "keep" here, unlike in SetText, where it empties the text.
	if (text != NULL)
		Replace(&fText, text);
	if (trailingText != NULL)
		Replace(&fTrailingText, trailingText);
	Invalidate();
}

void BStatusBar::Reset(const char* label, const char* trailingLabel)
{
	// The value and both texts are cleared, while the maximum stays. The labels change only when
	// new ones are given.
	fCurrent = 0;
	Replace(&fText, "");
	Replace(&fTrailingText, "");
	if (label != NULL)
		Replace(&fLabel, label);
	if (trailingLabel != NULL)
		Replace(&fTrailingLabel, trailingLabel);
	Invalidate();
}

void BStatusBar::SetText(const char* text)
{
	Replace(&fText, text);
	Invalidate();
}

void BStatusBar::SetTrailingText(const char* text)
{
	Replace(&fTrailingText, text);
	Invalidate();
}

void BStatusBar::SetMaxValue(float max)
{
	fMax = std::max(max, 0.0f);
	// Lowers the value along with the maximum, so CurrentValue doesn't report more than MaxValue:
	// 80 becomes 50 when the maximum drops to 50.
	fCurrent = std::min(fCurrent, fMax);
	Invalidate();
}

void BStatusBar::SetBarColor(rgb_color color)
{
	fBarColor = color;
	Invalidate();
}

void BStatusBar::SetBarHeight(float height)
{
	// Three pixels are the least that leaves a row to fill between the frame's top and bottom
	// lines.
	fBarHeight = std::max(height, 3.0f);
	Invalidate();
}

float BStatusBar::CurrentValue() const
{
	return fCurrent;
}

float BStatusBar::MaxValue() const
{
	return fMax;
}

rgb_color BStatusBar::BarColor() const
{
	return fBarColor;
}

float BStatusBar::BarHeight() const
{
	return fBarHeight;
}

const char* BStatusBar::Text() const
{
	// Points to the bar's own copy, which the next change of this text frees; the other string
	// getters work alike.
	return fText;
}

const char* BStatusBar::TrailingText() const
{
	return fTrailingText;
}

const char* BStatusBar::Label() const
{
	return fLabel;
}

const char* BStatusBar::TrailingLabel() const
{
	return fTrailingLabel;
}
