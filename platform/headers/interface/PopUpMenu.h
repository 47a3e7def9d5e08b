// PopUpMenu.h - BPopUpMenu, a menu that opens on its own at a point of the
// screen, typically under the pointer.
#ifndef _POP_UP_MENU_H
#define _POP_UP_MENU_H

#include <Menu.h>

class BPopUpMenu : public BMenu {
public:
	BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
		menu_layout layout = B_ITEMS_IN_COLUMN);
	virtual ~BPopUpMenu();

	// Opens the menu with its left-top at screenPoint (moved to stay on the
	// screen) and tracks it. Synchronous: returns the chosen item, or NULL
	// when the menu was closed by Escape or a click outside it; the item
	// is invoked only with deliversMessage. Asynchronous: returns NULL at
	// once and invokes the chosen item. Without openAnyway the menu closes
	// when the button is released outside an item before any item was
	// reached; with it the menu stays open for a click, also when no button
	// is held at all. Releasing inside clickToOpen keeps the menu open too.
	// The menu stays the caller's; it must not be deleted while open.
	BMenuItem* Go(BPoint screenPoint, bool deliversMessage = false, bool openAnyway = false,
		bool asynchronous = false);
	BMenuItem* Go(BPoint screenPoint, bool deliversMessage, bool openAnyway,
		BRect clickToOpen, bool asynchronous = false);

	void SetAsyncAutoDestruct(bool on);
	bool AsyncAutoDestruct() const;

protected:
	virtual BPoint ScreenLocation();

private:
	BMenuItem* _Go(BPoint screenPoint, bool deliversMessage, bool openAnyway,
		const BRect* clickToOpen, bool asynchronous);

	BPoint fWhere;
	bool fAutoDestruct;
};

#endif // _POP_UP_MENU_H
