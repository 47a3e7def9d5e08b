// BMenuBar: a row of titles at the top of a window, and the window's key
// menu bar.
#include <MenuBar.h>

#include <MenuItem.h>
#include <Window.h>

#include "interface/MenuPrivate.h"
#include "interface/MenuTracker.h"

using namespace be::interface;

// Shows a menu as a bar and turns a press on one of its titles into menu tracking. MouseDown tells
// the window that menus are beginning, starts the tracker and hands it the press. The tracker's
// callback invokes the chosen item and then reports the end to the window. Leaving the window
// cancels tracking before the base class detaches.
BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizingMode, menu_layout layout,
	bool resizeToFit)
	:
	BMenu(frame, name, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS, layout, resizeToFit),
	fBorder(B_BORDER_FRAME)
{
}

BMenuBar::~BMenuBar()
{
}

void BMenuBar::SetBorder(menu_bar_border border)
{
	fBorder = border;
}

menu_bar_border BMenuBar::Border() const
{
	return fBorder;
}

void BMenuBar::AttachedToWindow()
{
	BMenu::AttachedToWindow();
	if (fResizeToFit && Layout() == B_ITEMS_IN_ROW) {
		float height;
		GetPreferredSize(nullptr, &height);
		// Only the height follows the font; the width stays as given.
		ResizeTo(Bounds().Width(), height);
	}
}

void BMenuBar::DetachedFromWindow()
{
	MenuTracker::Cancel(this);
	BMenu::DetachedFromWindow();
}

void BMenuBar::Draw(BRect updateRect)
{
	BMenu::Draw(updateRect);
}

void BMenuBar::MouseDown(BPoint where)
{
	if (fTracker != nullptr) {
		BMenu::MouseDown(where);
		return;
	}
	BWindow* window = Window();
	bool onItem = false;
	// A press on the empty part of the bar starts nothing.
	for (int32 i = 0; BMenuItem* item = ItemAt(i); i++)
		onItem = onItem || item->Frame().Contains(where);
	if (window == nullptr || !onItem)
		return;
	window->MenusBeginning();
	MenuTracker::Options options;
	bool started = MenuTracker::Start(this, options, [this](BMenuItem* chosen) {
		if (chosen != nullptr)
			chosen->Invoke();
		// The window is asked for again because the bar may have left it since tracking began.
		if (Window() != nullptr)
			Window()->MenusEnded();
	});
	// The tracker was not there when the press arrived, so it is passed on by hand. If it did not
	// start, MenusBeginning is balanced here instead.
	if (started)
		MenuTracker::Forward(this, MenuTracker::kDown, where);
	else
		window->MenusEnded();
}
