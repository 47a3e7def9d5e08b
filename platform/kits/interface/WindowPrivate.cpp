// The window's private services for the rest of the interface kit.
#include <View.h>
#include <Window.h>

#include "app/AppPrivate.h"
#include "interface/ViewState.h"
#include "interface/WindowPrivate.h"
#include "interface/WindowState.h"

using namespace be::interface;

namespace {

// Gives the rest of the kit its way into a window: the menu kit's hooks, the pointers kept to
// attached views, the display connection and waiting without freezing the drawing. The hooks live
// in a function-local static, so they can be registered from another source's static object
// whatever the order of initialization, and they are never destroyed at exit. Calls that use the
// display end with window_touched_display, since they may have read events into the connection's
// queue.
MenuBarHooks& hooks_storage()
{
	static MenuBarHooks* hooks = new MenuBarHooks;
	return *hooks;
}

} // namespace

namespace be::interface {

void set_menu_bar_hooks(const MenuBarHooks& hooks)
{
	hooks_storage() = hooks;
}

const MenuBarHooks& menu_bar_hooks()
{
	return hooks_storage();
}

void window_view_attached(BWindow* window, BView* view)
{
	WindowState& state = WindowAccess::State(window);
	const MenuBarHooks& hooks = menu_bar_hooks();
	// The first menu bar attached becomes the key menu bar; later ones do not replace it, nor one
	// chosen with SetKeyMenuBar.
	if (state.keyMenuBar != nullptr || hooks.asMenuBar == nullptr)
		return;
	if (BMenuBar* bar = hooks.asMenuBar(view)) {
		state.keyMenuBar = bar;
		state.keyMenuBarView = view;
	}
}

void window_view_detached(BWindow* window, BView* view)
{
	WindowState& state = WindowAccess::State(window);
	if (state.focus == view) {
		state.focus = nullptr;
		// Key events are queued for the preferred handler, so it has to go together with the
		// focus.
		window->SetPreferredHandler(nullptr);
	}
	if (state.lastMouseMoved == view)
		state.lastMouseMoved = nullptr;
	if (state.mouseGrab == view)
		state.mouseGrab = nullptr;
	if (state.keyMenuBarView == view) {
		state.keyMenuBar = nullptr;
		state.keyMenuBarView = nullptr;
	}
	if (state.paintingView == view) {
		// Matches the PushState in window_painter_for; without it this view's clip and origin
		// would stay on the painter's stack.
		state.display->GetPainter().PopState();
		state.paintingView = nullptr;
	}
}

void window_set_kind(BWindow* window, WindowSpec::Kind kind)
{
	WindowAccess::State(window).kind = kind;
}

status_t window_grab_input(BWindow* window)
{
	WindowState& state = WindowAccess::State(window);
	if (!state.display)
		return B_NO_INIT;
	status_t status = state.display->GrabInput();
	window_touched_display(window);
	return status;
}

void window_release_input(BWindow* window)
{
	WindowState& state = WindowAccess::State(window);
	if (!state.display)
		return;
	state.display->ReleaseInput();
	window_touched_display(window);
}

DisplayConnection* window_connection(BWindow* window)
{
	WindowState& state = WindowAccess::State(window);
	// Opening is tried once, and a failure is not retried. The flag is stored with release order
	// after the pointer is written, so a thread that reads true with acquire order also sees the
	// connection, which may be null.
	std::call_once(state.connectionOnce, [&state] {
		state.connection = OpenDisplayConnection(&state.displayStatus);
		state.connectionTaken.store(true, std::memory_order_release);
	});
	return state.connection.get();
}

// The pointer is the display's: a window that took no connection of its
// own asks through the display-wide one.
status_t window_query_pointer(BWindow* window, BPoint* screenWhere, uint32* buttons)
{
	WindowState& state = WindowAccess::State(window);
	if (!state.connectionTaken.load(std::memory_order_acquire))
		return QueryDisplayPointer(screenWhere, buttons);
	if (!state.connection)
		return B_NO_INIT;
	status_t status = state.connection->QueryPointer(screenWhere, buttons);
	window_touched_display(window);
	return status;
}

BWindow* window_for_current_thread()
{
	thread_id self = find_thread(NULL);
	for (int32 i = 0; i < be::app::application_count_windows(); i++) {
		BWindow* window = dynamic_cast<BWindow*>(be::app::application_window_at(i));
		if (window != nullptr && WindowAccess::State(window).started && window->Thread() == self)
			return window;
	}
	return nullptr;
}

status_t window_wait_updating(sem_id sem)
{
	BWindow* window = window_for_current_thread();
	if (window == nullptr)
		return acquire_sem(sem);
	for (;;) {
		// The timeout is 50000 microseconds, so the window redraws at most about 20 times a second
		// while it waits. Any status but a timeout ends the wait.
		status_t status = acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 50000);
		if (status != B_TIMED_OUT)
			return status;
		// A zero timeout skips this round's drawing when another thread holds the lock, instead of
		// blocking on it.
		if (window->LockWithTimeout(0) == B_OK) {
			window->UpdateIfNeeded();
			window->Unlock();
		}
	}
}

WindowId window_display_id(const BWindow* window)
{
	WindowState& state = WindowAccess::State(window);
	return state.display ? state.display->Id() : 0;
}

} // namespace be::interface

void BWindow::SetKeyMenuBar(BMenuBar* bar)
{
	WindowState& state = *fWindowState;
	const MenuBarHooks& hooks = menu_bar_hooks();
	state.keyMenuBar = bar;
	// The view is kept beside the bar so that window_view_detached can recognize it and clear
	// both.
	state.keyMenuBarView = bar != nullptr && hooks.asView != nullptr ? hooks.asView(bar) : nullptr;
}
