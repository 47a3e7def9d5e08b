// Box.h - BBox, a labelled frame that groups other views.
//
// A box draws its border and label whatever its flags say, as on BeOS: the
// frame is its whole reason to exist, so B_WILL_DRAW is not needed for it.
#ifndef _BOX_H
#define _BOX_H

#include <View.h>

class BBox : public BView {
public:
	BBox(BRect frame, const char* name = NULL,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
		border_style border = B_FANCY_BORDER);
	virtual ~BBox();

	virtual void SetBorder(border_style border);
	border_style Border() const;

	// The label in be_bold_font at the top left, interrupting the border.
	void SetLabel(const char* label);
	// A view as the label (a check box, say); the box takes it over.
	status_t SetLabel(BView* viewLabel);
	const char* Label() const;
	BView* LabelView() const;

	virtual void Draw(BRect updateRect);
	virtual void AttachedToWindow();
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void MessageReceived(BMessage* message);
	virtual void GetPreferredSize(float* width, float* height);

private:
	// The rectangle the border runs along, below the label's middle.
	BRect _FrameRect() const;
	void _DrawFancy(BRect frame);
	void _DrawPlain(BRect frame);
	void _DrawLabel();

	char* fLabel;
	BView* fLabelView;
	border_style fBorder;
};

#endif // _BOX_H
