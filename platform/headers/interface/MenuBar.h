// MenuBar.h - BMenuBar, the menu at the top of a window: its items (each
// opening a sub-menu) in a row; the window's key menu bar answers its
// items' Command (Alt) shortcuts.
#ifndef _MENU_BAR_H
#define _MENU_BAR_H

#include <Menu.h>

enum menu_bar_border {
	B_BORDER_FRAME,
	B_BORDER_CONTENTS,
	B_BORDER_EACH_ITEM
};

class BMenuBar : public BMenu {
public:
	// With resizeToFit the bar takes its preferred height (from its font)
	// when it is attached, and, in a column, its preferred width.
	BMenuBar(BRect frame, const char* name,
		uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
	virtual ~BMenuBar();

	virtual void SetBorder(menu_bar_border border);
	menu_bar_border Border() const;

	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);

private:
	menu_bar_border fBorder;
};

#endif // _MENU_BAR_H
