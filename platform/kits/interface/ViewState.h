// A view's insides: its place in the tree and its drawing state.
#ifndef INTERFACE_VIEW_STATE_H
#define INTERFACE_VIEW_STATE_H

#include <Font.h>
#include <View.h>

#include "interface/DisplayBackend.h"

#include <vector>

class BScrollBar;

namespace be::interface {

inline BRect shifted(BRect rect, BPoint by)
{
	return rect.OffsetByCopy(by.x, by.y);
}

struct PendingLine {
	BPoint start;
	BPoint end;
	rgb_color color;
};

class ViewState {
public:
	BRect frame;                 // parent coordinates
	BPoint scroll;               // the bounds' left-top: where ScrollTo put it
	BScrollBar* scrollBars[2] = {nullptr, nullptr};  // by orientation, the bars that follow it
	uint32 resizingMode = 0;
	uint32 flags = 0;
	BWindow* window = nullptr;
	BView* parent = nullptr;
	std::vector<BView*> children;
	int32 hideLevel = 0;

	rgb_color high = {0, 0, 0, 255};
	rgb_color low = {255, 255, 255, 255};
	rgb_color viewColor = {255, 255, 255, 255};
	drawing_mode mode = B_OP_COPY;
	float penSize = 1;
	BPoint pen;
	BFont font;

	uint32 eventMask = 0;
	std::vector<PendingLine> lines;
	bool inLineArray = false;
};

struct ViewAccess {
	static ViewState& State(const BView* view) { return *view->fState; }
	// Where the view's coordinate origin lies in window coordinates (its
	// frame's left-top less how far it is scrolled).
	static BPoint WindowOrigin(const BView* view);
	// The part of the view that its ancestors leave visible, in window
	// coordinates (invalid when none is).
	static BRect VisibleRect(const BView* view);
	static void SetWindow(BView* view, BWindow* window);
	// The deepest shown descendant (or the view itself) whose frame holds
	// the point, in the view's coordinates.
	static BView* ViewAt(BView* view, BPoint where);
	// Draws the view and its descendants where they meet rect (window
	// coordinates).
	static void DrawTree(BView* view, BRect rect);
	static void ApplyState(const BView* view, Painter& painter);
};

} // namespace be::interface

#endif
