// ScrollView.h - BScrollView, a frame around a target view with the
// scroll bars that scroll it.
//
// The scroll view takes the target's place: its frame is the target's,
// grown by the border and the bars, and the target moves inside it and
// follows its size.
#ifndef _SCROLL_VIEW_H
#define _SCROLL_VIEW_H

#include <ScrollBar.h>
#include <View.h>

class BScrollView : public BView {
public:
	BScrollView(const char* name, BView* target,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = 0,
		bool horizontal = false, bool vertical = false,
		border_style border = B_FANCY_BORDER);
	virtual ~BScrollView();

	BScrollBar* ScrollBar(orientation direction) const;
	BView* Target() const;

	virtual void SetBorder(border_style border);
	border_style Border() const;

	virtual void Draw(BRect updateRect);

private:
	BScrollView(const BScrollView&) = delete;
	BScrollView& operator=(const BScrollView&) = delete;

	static float _BorderSize(border_style border);

	BView* fTarget;
	BScrollBar* fHorizontal;
	BScrollBar* fVertical;
	border_style fBorder;
};

#endif // _SCROLL_VIEW_H
