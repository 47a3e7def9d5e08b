// Tracking an open menu: which items are selected, which sub-menus are
// open, and what the pointer and the keys choose.
//
// Tracking runs on the thread of the window that shows the root menu (the
// menu bar's window, or a pop-up menu's own window). That window grabs the
// pointer and keyboard, and the root menu takes every pointer event
// through its event mask and the keys as the focus view; sub-menus only draw, each in a pop-up
// window of its own that the tracking locks to change its selection.
#ifndef INTERFACE_MENU_TRACKER_H
#define INTERFACE_MENU_TRACKER_H

#include <Rect.h>

#include <functional>
#include <vector>

class BMenu;
class BMenuItem;
class BView;

namespace be::interface {

class MenuWindow;

class MenuTracker {
public:
	enum Event { kDown, kUp, kMoved };

	struct Options {
		// Stays open after a release that chose nothing (open-anyway).
		bool openAnyway = false;
		// A release inside (screen coordinates) keeps the menu open too.
		bool hasClickToOpen = false;
		BRect clickToOpen;
	};
	// Called once the menus are closed and the grab released, with the
	// chosen item or NULL.
	typedef std::function<void(BMenuItem* chosen)> Finish;

	// root must be attached to the calling thread's window, locked. False
	// when it cannot track (no window, no display, already tracking).
	static bool Start(BMenu* root, const Options& options, Finish finish);
	// From the root's hooks: where in the root's coordinates.
	static void Forward(BMenu* root, Event event, BPoint where);
	// repeat: as B_KEY_DOWN's "be:key_repeat", 0 for a press.
	static void ForwardKey(BMenu* root, char byte, int32 repeat);
	// Ends tracking as if dismissed.
	static void Cancel(BMenu* root);

private:
	struct Level {
		BMenu* menu;
		MenuWindow* window;   // null for the root
		BRect screenFrame;
		BMenuItem* selected;
	};
	struct Hit {
		int32 level = -1;
		BMenuItem* item = nullptr;
	};

	MenuTracker(BMenu* root, const Options& options, Finish finish);

	void _MouseDown(BPoint screen);
	void _MouseUp(BPoint screen);
	void _MouseMoved(BPoint screen);
	void _Key(char byte, int32 repeat);
	static void _EndIfDone(BMenu* root);

	Hit _HitTest(BPoint screen) const;
	bool _IsRow(int32 level) const;
	int32 _Deepest() const { return int32(fLevels.size()) - 1; }
	void _Select(int32 level, BMenuItem* item, bool openSubmenu);
	void _SetSelection(int32 level, BMenuItem* item);
	void _Open(int32 level, BMenuItem* item);
	void _CloseAbove(int32 level);
	void _Step(int32 level, int32 direction, bool openSubmenu);
	void _Enter(int32 level);
	void _Choose(BMenuItem* item);

	std::vector<Level> fLevels;
	// Keys reach the focus view: the root takes the focus while it tracks.
	BView* fPreviousFocus = nullptr;
	Options fOptions;
	Finish fFinish;
	bool fSticky;
	// A button went down since the menu opened, or was held when it did:
	// only its release chooses.
	bool fButtonDown = false;
	bool fReachedItem = false;
	bool fDone = false;
	BMenuItem* fChosen = nullptr;
};

} // namespace be::interface

#endif
