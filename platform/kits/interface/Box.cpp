// BBox: a groove, a line or nothing around its children, with a label.
#include <Box.h>

#include <InterfaceDefs.h>
#include <Window.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace {

// As BeOS: the groove's dark line is the panel colour darkened, the light
// one white; a plain border has its light side top-left.
rgb_color panel_color()
{
	return ui_color(B_PANEL_BACKGROUND_COLOR);
}

} // namespace

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
	border_style border)
	:
	BView(frame, name, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS),
	fLabel(nullptr),
	fLabelView(nullptr),
	fBorder(border)
{
	SetViewColor(panel_color());
	SetLowColor(panel_color());
	SetFont(be_bold_font);
}

BBox::~BBox()
{
	free(fLabel);
}

void BBox::SetBorder(border_style border)
{
	if (border == fBorder)
		return;
	fBorder = border;
	Invalidate();
}

border_style BBox::Border() const
{
	return fBorder;
}

void BBox::SetLabel(const char* label)
{
	free(fLabel);
	fLabel = label != nullptr ? strdup(label) : nullptr;
	if (fLabelView != nullptr) {
		RemoveChild(fLabelView);
		delete fLabelView;
		fLabelView = nullptr;
	}
	Invalidate();
}

status_t BBox::SetLabel(BView* viewLabel)
{
	SetLabel(static_cast<const char*>(nullptr));
	if (viewLabel != nullptr) {
		fLabelView = viewLabel;
		viewLabel->MoveTo(10, 0);
		AddChild(viewLabel, ChildAt(0));
	}
	return B_OK;
}

const char* BBox::Label() const
{
	return fLabel;
}

BView* BBox::LabelView() const
{
	return fLabelView;
}

void BBox::AttachedToWindow()
{
	BView* parent = Parent();
	rgb_color color = parent != nullptr ? parent->ViewColor() : panel_color();
	if (color == B_TRANSPARENT_COLOR)
		color = panel_color();
	SetViewColor(color);
	SetLowColor(color);
}

void BBox::FrameResized(float, float)
{
	// The border runs along the edges: all of it moves.
	Invalidate();
}

BRect BBox::_FrameRect() const
{
	BRect frame = Bounds();
	if (fLabelView != nullptr) {
		frame.top += fLabelView->Bounds().Height() / 2;
	} else if (fLabel != nullptr) {
		font_height height;
		GetFontHeight(&height);
		frame.top += floorf((height.ascent + height.descent) / 2);
	}
	return frame;
}

void BBox::Draw(BRect updateRect)
{
	BRect frame = _FrameRect();
	switch (fBorder) {
		case B_FANCY_BORDER:
			_DrawFancy(frame);
			break;
		case B_PLAIN_BORDER:
			_DrawPlain(frame);
			break;
		case B_NO_BORDER:
			break;
	}
	if (fLabel != nullptr)
		_DrawLabel();
}

// The groove: a dark line, and a light one inside it one pixel down and
// right.
void BBox::_DrawFancy(BRect frame)
{
	rgb_color shadow = tint_color(ViewColor(), B_DARKEN_3_TINT);
	rgb_color light = tint_color(ViewColor(), B_LIGHTEN_MAX_TINT);
	BeginLineArray(8);
	AddLine(frame.LeftTop(), frame.RightTop() - BPoint(1, 0), shadow);
	AddLine(frame.LeftTop(), frame.LeftBottom() - BPoint(0, 1), shadow);
	AddLine(frame.RightTop() - BPoint(1, 0), frame.RightBottom() - BPoint(1, 1), shadow);
	AddLine(frame.LeftBottom() - BPoint(0, 1), frame.RightBottom() - BPoint(1, 1), shadow);
	AddLine(frame.LeftTop() + BPoint(1, 1), frame.RightTop() + BPoint(-2, 1), light);
	AddLine(frame.LeftTop() + BPoint(1, 1), frame.LeftBottom() + BPoint(1, -2), light);
	AddLine(frame.RightTop(), frame.RightBottom(), light);
	AddLine(frame.LeftBottom(), frame.RightBottom(), light);
	EndLineArray();
}

void BBox::_DrawPlain(BRect frame)
{
	rgb_color light = tint_color(ViewColor(), B_LIGHTEN_MAX_TINT);
	rgb_color shadow = tint_color(ViewColor(), B_DARKEN_3_TINT);
	BeginLineArray(4);
	AddLine(frame.LeftTop(), frame.RightTop(), light);
	AddLine(frame.LeftTop(), frame.LeftBottom(), light);
	AddLine(frame.RightTop(), frame.RightBottom(), shadow);
	AddLine(frame.LeftBottom(), frame.RightBottom(), shadow);
	EndLineArray();
}

// The label sits at the top left, on the box's own colour, so that the
// border stops on either side of it.
void BBox::_DrawLabel()
{
	font_height height;
	GetFontHeight(&height);
	float width = StringWidth(fLabel);
	BRect area(6, 0, 6 + width + 3, ceilf(height.ascent + height.descent));
	SetHighColor(ViewColor());
	FillRect(area);
	SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
	DrawString(fLabel, BPoint(8, ceilf(height.ascent)));
}

void BBox::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}

void BBox::GetPreferredSize(float* width, float* height)
{
	float labelWidth = 0, labelHeight = 0;
	if (fLabel != nullptr) {
		font_height fontHeight;
		GetFontHeight(&fontHeight);
		labelWidth = StringWidth(fLabel) + 16;
		labelHeight = ceilf(fontHeight.ascent + fontHeight.descent);
	}
	if (width != nullptr)
		*width = std::max(labelWidth, 4.0f) + 1;
	if (height != nullptr)
		*height = labelHeight + 4;
}
