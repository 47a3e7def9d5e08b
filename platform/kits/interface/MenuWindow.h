// The unmanaged window a drop-down, sub-menu or pop-up menu shows in.
#ifndef INTERFACE_MENU_WINDOW_H
#define INTERFACE_MENU_WINDOW_H

#include <Window.h>

#include <functional>

class BMenu;

namespace be::interface {

class MenuWindow : public BWindow {
public:
	// frame: where the menu goes on screen; the menu is added at (0, 0)
	// with that size.
	MenuWindow(BRect frame, BMenu* menu);

	BMenu* Menu() const { return fMenu; }

	// Runs `task` on the window's thread, outside any view's hook.
	void Post(std::function<void()> task);

	// From another thread: takes the menu out and closes the window, which
	// is gone when this returns. The menu stays its owner's.
	void Close();
	// On the window's own thread: the same, the window ending after the
	// current message.
	void CloseFromInside();

	virtual void MessageReceived(BMessage* message);

private:
	BMenu* fMenu;
};

} // namespace be::interface

#endif
