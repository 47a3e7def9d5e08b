// IconMenu.h - a menu-bar item that shows a mini icon in place of its
// sub-menu's name.
#ifndef ICON_MENU_H
#define ICON_MENU_H

#include <MenuItem.h>
#include <Rect.h>

class BBitmap;
class BMenu;

class IconMenu : public BMenuItem {
public:
	// The application's own mini icon, read from its resources.
	IconMenu(BMenu* menu);
	// A copy of the given bitmap, which stays the caller's.
	IconMenu(BBitmap* bitmap, BMenu* menu);
	virtual ~IconMenu();

	virtual void GetContentSize(float* width, float* height);
	virtual void DrawContent();

private:
	BRect icon_rect;
	BBitmap* icon_bitmap;
};

#endif // ICON_MENU_H
