// What other parts of the interface kit (menus, alerts) may do to a window
// beyond its public interface.
#ifndef INTERFACE_WINDOW_PRIVATE_H
#define INTERFACE_WINDOW_PRIVATE_H

#include <OS.h>
#include <Window.h>

#include "interface/DisplayBackend.h"

class BMenuBar;
class BView;

namespace be::interface {

// The menu kit's part in every window. The window cannot see inside
// BMenuBar, so the menu kit registers these once (from a static object of
// its own sources); until it does, no view is a menu bar.
struct MenuBarHooks {
	// The view as a menu bar, or null when it is not one.
	BMenuBar* (*asMenuBar)(BView* view) = nullptr;
	BView* (*asView)(BMenuBar* bar) = nullptr;
	// Invokes the enabled item of the bar or of its sub-menus that has this
	// shortcut: key as typed, lower case for letters; modifiers besides
	// B_COMMAND_KEY (B_SHIFT_KEY, B_CONTROL_KEY, B_OPTION_KEY). True when an
	// item took it. Called on the window's thread, window locked, before
	// the window's own shortcuts.
	bool (*invokeShortcut)(BMenuBar* bar, uint32 key, uint32 modifiers) = nullptr;
};
void set_menu_bar_hooks(const MenuBarHooks& hooks);

// Gives the window a kind of its own before its first Show(): kPopUp for
// a menu (no frame, not managed, shown at its frame), kModal or kFloating
// (the owner is the application's first other window). Windows made with a
// modal or floating type or feel get those kinds without this call.
void window_set_kind(BWindow* window, WindowSpec::Kind kind);

// All pointer and keyboard events come to this window until released; the
// window must be shown and locked.
status_t window_grab_input(BWindow* window);
void window_release_input(BWindow* window);

// The pointer as the display has it now (screen coordinates) and the
// buttons held, asked of the window's connection; B_NO_INIT without one.
status_t window_query_pointer(BWindow* window, BPoint* screenWhere, uint32* buttons);

// The window's display connection, taken the first time it is wanted (the
// first Show, InitCheck): a window that is never shown, asked only where
// the pointer is, say, leaves the connection opened ahead to the next
// window. Null without a display, with the reason in displayStatus.
DisplayConnection* window_connection(BWindow* window);

// Waits for sem to be released. When the calling thread is a window's (an
// alert or a pop-up menu opened from a view's hook), that window keeps
// drawing meanwhile; other messages wait. Returns acquire_sem's status.
status_t window_wait_updating(sem_id sem);

// The window whose thread is the caller, or null.
BWindow* window_for_current_thread();

// The window's display identity (0 when it has no display window).
WindowId window_display_id(const BWindow* window);

} // namespace be::interface

#endif
