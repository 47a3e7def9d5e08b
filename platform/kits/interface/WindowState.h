// A window's insides: its display objects, its view tree's root, pending
// updates, shortcuts and what the pointer last did.
#ifndef INTERFACE_WINDOW_STATE_H
#define INTERFACE_WINDOW_STATE_H

#include <Message.h>
#include <Window.h>

#include "app/LooperPrivate.h"
#include "interface/DisplayBackend.h"
#include "interface/WindowPrivate.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BView;

namespace be::interface {

class WindowState;

// Private message codes of the window's own queue.
enum : uint32 {
	kUpdateMessage = '_UPD',   // draw what was invalidated
	kWakeMessage = '_WAK',     // the display was used from another thread
	// A drop of files is done: "drop" (int64), "performed" (bool), "action"
	// (int32, a be_display_drop_action).
	kFinishDropMessage = '_DFN',
};

// Feeds the display connection's events into the window's queue.
class WindowEventSource : public be::app::LooperEventSource {
public:
	explicit WindowEventSource(BWindow* window) : fWindow(window) {}

	int FileDescriptor() override;
	bool HasPending() override;
	void Dispatch() override;

private:
	BWindow* fWindow;
};

struct Shortcut {
	uint32 key;
	uint32 modifiers;
	std::unique_ptr<BMessage> message;
	BHandler* target;     // null: the focus view, or the window
	bool toApplication;   // Command+Q
};

class WindowState {
public:
	explicit WindowState(BWindow* window) : source(window) {}

	std::string title;
	window_type type = B_TITLED_WINDOW;
	window_look look = B_TITLED_WINDOW_LOOK;
	window_feel feel = B_NORMAL_WINDOW_FEEL;
	uint32 flags = 0;
	uint32 workspaces = B_CURRENT_WORKSPACE;
	WindowSpec::Kind kind = WindowSpec::kNormal;
	BRect frame;
	float minWidth = 0, maxWidth = 32768, minHeight = 0, maxHeight = 32768;

	// Taken when first wanted (window_connection), null without a display.
	std::unique_ptr<DisplayConnection> connection;
	std::once_flag connectionOnce;
	std::atomic<bool> connectionTaken{false};
	std::unique_ptr<DisplayWindow> display;
	status_t displayStatus = B_OK;     // why there is no display window
	WindowEventSource source;
	// Set by any thread that used the display (window locked), read by the
	// window's loop without the lock before it waits.
	std::atomic<bool> displayTouched{false};

	BView* topView = nullptr;
	BView* focus = nullptr;
	BView* lastMouseMoved = nullptr;
	BView* mouseGrab = nullptr;        // SetMouseEventMask(B_POINTER_EVENTS)
	bool mouseGrabUntilUp = false;
	BMenuBar* keyMenuBar = nullptr;
	BView* keyMenuBarView = nullptr;

	int32 showLevel = 1;               // hidden while above 0
	bool started = false;
	bool active = false;
	int32 updatesDisabled = 0;

	// Invalidated rectangles in window coordinates, merged when they touch.
	std::vector<BRect> dirty;
	bool updatePosted = false;
	// Painted outside an update, to be flushed.
	BRect unflushed;

	BPoint pointer;                    // screen coordinates
	uint32 buttons = 0;
	bool pointerKnown = false;

	std::vector<Shortcut> shortcuts;

	// The view the painter is set up for (origin, clip), or null.
	BView* paintingView = nullptr;
	// While an update draws: the rectangle being redrawn.
	BRect updateRect;
	bool updating = false;
};

struct WindowAccess {
	static WindowState& State(const BWindow* window) { return *window->fWindowState; }
};

// Window internals shared by the window's and the views' sources.
Painter* window_painter_for(BWindow* window, BView* view);
void window_painted(BWindow* window, BRect windowRect);
void window_invalidate(BWindow* window, BRect windowRect);
void window_view_detached(BWindow* window, BView* view);
void window_view_attached(BWindow* window, BView* view);
// Marks the display as used, waking the window thread when another thread
// used it (events may have been read into the connection's queue).
void window_touched_display(BWindow* window);
// Reads what the connection has now into the queue.
void window_pump_events(BWindow* window);
// A B_KEY_DOWN with the command key: true when a shortcut took it.
bool window_handle_shortcut(BWindow* window, BMessage* message);
// A scripting request for one of the window's own properties: true when
// answered.
bool window_script_received(BWindow* window, BMessage* message);
const MenuBarHooks& menu_bar_hooks();
// Draws what was invalidated, then flushes it.
void window_draw_updates(BWindow* window);
// Ends the painter's set-up and flushes what was painted since the last
// flush.
void window_finish_painting(BWindow* window);

} // namespace be::interface

#endif
