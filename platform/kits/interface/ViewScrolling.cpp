// BView's scrolling: the bounds' origin and the scroll bars that follow it.
#include <ScrollBar.h>
#include <View.h>

#include "interface/ViewState.h"

using namespace be::interface;

void BView::ScrollTo(BPoint where)
{
	ViewState& state = ViewAccess::State(this);
	if (state.scroll == where)
		return;
	state.scroll = where;
	// The contents move under an unmoved frame: all of it is drawn anew.
	Invalidate();
	if (BScrollBar* bar = state.scrollBars[B_HORIZONTAL])
		bar->SetValue(where.x);
	if (BScrollBar* bar = state.scrollBars[B_VERTICAL])
		bar->SetValue(where.y);
}

void BView::ScrollTo(float x, float y)
{
	ScrollTo(BPoint(x, y));
}

void BView::ScrollBy(float dx, float dy)
{
	ScrollTo(ViewAccess::State(this).scroll + BPoint(dx, dy));
}

BScrollBar* BView::ScrollBar(orientation direction) const
{
	if (direction != B_HORIZONTAL && direction != B_VERTICAL)
		return nullptr;
	return ViewAccess::State(this).scrollBars[direction];
}
