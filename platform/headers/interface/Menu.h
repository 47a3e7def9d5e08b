// Menu.h - BMenu, a list of menu items shown as a view: in a window of its
// own when it drops down or pops up, or in place as a menu bar.
//
// A menu owns its items, and an item owns its sub-menu. The menu is drawn
// and tracked on the thread of the window that shows it; every call that
// changes a menu on screen needs that window locked.
#ifndef _MENU_H
#define _MENU_H

#include <InterfaceDefs.h>
#include <List.h>
#include <Messenger.h>
#include <View.h>

class BMenuItem;
class BMenuBar;

namespace be::interface {
struct MenuAccess;
class MenuTracker;
}

enum menu_layout {
	B_ITEMS_IN_ROW = 0,
	B_ITEMS_IN_COLUMN,
	B_ITEMS_IN_MATRIX
};

class BMenu : public BView {
public:
	BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
	virtual ~BMenu();

	// Items, taken over. Adding at an index past the end fails.
	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	// A sub-menu, as the sub-menu of a new item labelled with its name.
	bool AddItem(BMenu* submenu);
	bool AddItem(BMenu* submenu, int32 index);
	bool AddList(BList* list, int32 index);
	bool AddSeparatorItem();
	// Removing gives the item back to the caller.
	bool RemoveItem(BMenuItem* item);
	BMenuItem* RemoveItem(int32 index);
	bool RemoveItems(int32 index, int32 count, bool deleteItems = false);
	// Removes and deletes the item that holds the sub-menu.
	bool RemoveItem(BMenu* submenu);

	BMenuItem* ItemAt(int32 index) const;
	BMenu* SubmenuAt(int32 index) const;
	int32 CountItems() const;
	int32 IndexOf(BMenuItem* item) const;
	int32 IndexOf(BMenu* submenu) const;
	// Searches this menu and its sub-menus, depth first.
	BMenuItem* FindItem(const char* label) const;
	BMenuItem* FindItem(uint32 command) const;
	// The first marked item of this menu itself.
	BMenuItem* FindMarked();

	virtual status_t SetTargetForItems(BHandler* target);
	virtual status_t SetTargetForItems(BMessenger messenger);

	// A disabled menu disables all its items and its superitem.
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;
	// Radio mode: an invoked item becomes the one marked item.
	virtual void SetRadioMode(bool on);
	bool IsRadioMode() const;
	// Label from marked: the superitem shows the marked item's label
	// (radio mode is implied).
	void SetLabelFromMarked(bool on);
	bool IsLabelFromMarked();
	virtual void SetTriggersEnabled(bool enabled);
	bool AreTriggersEnabled() const;
	virtual void SetMaxContentWidth(float width);
	float MaxContentWidth() const;

	BMenu* Supermenu() const;
	BMenuItem* Superitem() const;

	// BView.
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void Draw(BRect updateRect);
	virtual void MessageReceived(BMessage* message);
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();
	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);

	// Scripting (suite/vnd.Be-menu): "Enabled", "Label", "Mark" of the menu
	// (its superitem); "Menu" (a sub-menu by index or name); "MenuItem" (an
	// item by index or name: count, execute = invoke, and "Label", "Enabled",
	// "Mark" of it).
	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
		int32 what, const char* property);
	virtual status_t GetSupportedSuites(BMessage* data);

	// Lays the items out again after an item's content size changed.
	void InvalidateLayout();

protected:
	BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
		menu_layout layout, bool resizeToFit);

	menu_layout Layout() const;
	// Space around each item's content.
	void SetItemMargins(float left, float top, float right, float bottom);
	void GetItemMargins(float* left, float* top, float* right, float* bottom) const;

	// Where the menu's window appears when it opens on its own.
	virtual BPoint ScreenLocation();

private:
	friend struct be::interface::MenuAccess;
	friend class be::interface::MenuTracker;
	friend class BMenuItem;
	friend class BMenuBar;

	void _InitData(menu_layout layout, bool resizeToFit);
	void _Layout();
	void _ItemChanged(BMenuItem* item, bool layout);
	void _UpdateLabelFromMarked();

	BList fItems;
	BMenuItem* fSuperitem;
	menu_layout fLayout;
	bool fResizeToFit;
	bool fEnabled;
	bool fRadioMode;
	bool fLabelFromMarked;
	bool fTriggersEnabled;
	bool fLayoutValid;
	float fMaxContentWidth;
	BRect fPad;
	float fPreferredWidth;
	float fPreferredHeight;
	be::interface::MenuTracker* fTracker;
};

#endif // _MENU_H
