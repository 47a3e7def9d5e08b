// NookwranglerWindow.h - the settings window: the options as marked menu
// items, the commands, and two boxes to drop folders on.
#ifndef NOOKWRANGLER_WINDOW_H
#define NOOKWRANGLER_WINDOW_H

#include <Message.h>
#include <Window.h>

class BBox;
class BMenu;
class BMenuBar;
class BMenuItem;
class IconMenu;

// The window's message codes.
enum {
	NW_ABOUT = 'abou',
	NW_MOVE_TO_TRASH = 'move',
	NW_DELETE_ORIGINAL = 'dele',
	NW_KEEP_POSITION = 'kpos',
	NW_NEW_POSITION = 'rpos',
	NW_REPLACE_CONTENTS = 'clob',
	NW_CLEAN_UP = 'clup',
	NW_OPEN_ALWAYS = 'alwa',
	NW_OPEN_NEVER = 'neve',
	NW_KEEP_OPEN = 'keep',
	NW_QUIT_AT_ONCE = 'quit'
};

class NookwranglerWindow : public BWindow {
public:
	NookwranglerWindow(BPoint winloc, bool do_move, int8 do_open, bool do_clobber,
		bool do_keep_position, bool do_clean_up);
	virtual ~NookwranglerWindow();

	virtual void MessageReceived(BMessage* message);
	virtual void Quit();

	void Save();
	// In screen coordinates, for the template pop-up; the caller holds the
	// window's lock.
	BPoint GetMouse();

private:
	static BPoint UsablePosition(BPoint winloc, BRect frame);
	BMenuItem* AddCommand(BMenu* menu, const char* label, uint32 code, char shortcut = 0);
	void SetOpenMarks();

	bool do_move;
	int8 do_open;
	bool do_clobber;
	bool do_keep_position;
	bool do_clean_up;

	BBox* background;
	BMenuBar* menu_bar;
	IconMenu* icon_menu;
	BMenu* app_menu;
	BMenu* settings_menu;
	BMenuItem* about_item;
	BMenuItem* quit_item;
	BMenuItem* help_item;
	BMenuItem* move_item;
	BMenuItem* delete_item;
	BMenuItem* templates_item;
	BMenuItem* close_item;
	BMenuItem* open_item;
	BMenuItem* keep_open_item;
	BMenuItem* keep_position_item;
	BMenuItem* new_position_item;
	BMenuItem* replace_item;
	BMenuItem* clean_up_item;
};

#endif // NOOKWRANGLER_WINDOW_H
