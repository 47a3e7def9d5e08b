// MenuItem.h - BMenuItem, one entry of a menu: a command that posts its
// message, or the item that opens a sub-menu; BSeparatorItem, a groove.
//
// Drawing order (Draw): the background (the selection colour when
// selected), then DrawContent() with the pen at ContentLocation() and the
// high colour set (grey when disabled), then the mark and the shortcut,
// then Highlight(true) when selected. The item's frame is sized from
// GetContentSize(), so a subclass that draws more (an icon) measures it
// there.
#ifndef _MENU_ITEM_H
#define _MENU_ITEM_H

#include <Invoker.h>
#include <Rect.h>

class BMenu;
class BMessage;

namespace be::interface {
struct MenuAccess;
class MenuTracker;
}

class BMenuItem : public BInvoker {
public:
	// The message is taken over. The shortcut is a character typed with
	// the command key (Alt) and any of modifiers (B_SHIFT_KEY,
	// B_CONTROL_KEY, B_OPTION_KEY).
	BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
	// The item that opens submenu, labelled with the sub-menu's name.
	BMenuItem(BMenu* submenu, BMessage* message = NULL);
	virtual ~BMenuItem();

	virtual void SetLabel(const char* label);
	const char* Label() const;
	virtual void SetEnabled(bool enabled);
	// False also when the item's menu (or a menu above it) is disabled.
	bool IsEnabled() const;
	virtual void SetMarked(bool marked);
	bool IsMarked() const;
	virtual void SetShortcut(char shortcut, uint32 modifiers);
	char Shortcut(uint32* modifiers = NULL) const;
	virtual void SetTrigger(char trigger);
	char Trigger() const;

	BMenu* Submenu() const;
	BMenu* Menu() const;
	// In the menu's coordinates; empty until the menu is laid out.
	BRect Frame() const;
	bool IsSelected() const;

	// Marks the item in a radio-mode menu, adds "when" (int64), "source"
	// (pointer to the item) and "index" (int32) to a copy of the message and
	// sends it to the target; without a target of its own, to the window of
	// the menu bar or menu the item belongs to.
	virtual status_t Invoke(BMessage* message = NULL);

protected:
	virtual void GetContentSize(float* width, float* height);
	virtual void TruncateLabel(float maxWidth, char* newLabel);
	virtual void DrawContent();
	virtual void Draw();
	virtual void Highlight(bool on);
	// The content area's left-top in the menu's coordinates.
	BPoint ContentLocation() const;

private:
	friend struct be::interface::MenuAccess;
	friend class be::interface::MenuTracker;
	friend class BMenu;
	friend class BMenuBar;

	void _Init(const char* label);
	void _SetSuper(BMenu* menu);
	void _DrawMark();
	void _DrawShortcut();
	void _DrawSubmenuArrow();

	char* fLabel;
	BMenu* fSubmenu;
	BMenu* fMenu;
	BRect fFrame;
	uint32 fModifiers;
	char fShortcut;
	char fTrigger;
	bool fMarked;
	bool fEnabled;
	bool fSelected;
};

class BSeparatorItem : public BMenuItem {
public:
	BSeparatorItem();
	virtual ~BSeparatorItem();

	// A separator cannot be enabled.
	virtual void SetEnabled(bool enabled);

protected:
	virtual void GetContentSize(float* width, float* height);
	virtual void Draw();
};

#endif // _MENU_ITEM_H
