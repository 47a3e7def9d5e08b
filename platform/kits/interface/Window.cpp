// BWindow: making, showing, moving and closing a window.
#include <Application.h>
#include <View.h>
#include <Window.h>

#include "app/AppPrivate.h"
#include "interface/ViewState.h"
#include "interface/WindowState.h"

#include <string.h>

#include <algorithm>
#include <string>

using namespace be::interface;

namespace {

// One row ties a window type to its look and feel. The table is read both ways: type_info goes
// from type to look and feel, type_for goes back.
struct TypeInfo {
	window_type type;
	window_look look;
	window_feel feel;
};

const TypeInfo kTypes[] = {
	{B_TITLED_WINDOW, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL},
	{B_DOCUMENT_WINDOW, B_DOCUMENT_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL},
	{B_MODAL_WINDOW, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL},
	{B_BORDERED_WINDOW, B_BORDERED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL},
	{B_FLOATING_WINDOW, B_FLOATING_WINDOW_LOOK, B_FLOATING_APP_WINDOW_FEEL},
};

TypeInfo type_info(window_type type)
{
	for (const TypeInfo& info : kTypes) {
		if (info.type == type)
			return info;
	}
	// A type that is not in the table gets a titled, normal window and is recorded as untyped,
	// whatever value was passed.
	return {B_UNTYPED_WINDOW, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL};
}

// Look and feel must both match one row. A titled look with a modal application feel matches none,
// so such a window reports B_UNTYPED_WINDOW.
window_type type_for(window_look look, window_feel feel)
{
	for (const TypeInfo& info : kTypes) {
		if (info.look == look && info.feel == feel)
			return info.type;
	}
	return B_UNTYPED_WINDOW;
}

WindowSpec::Kind kind_for(window_feel feel)
{
	// The subset, application and all variants fall together here; the difference for the "all"
	// feels comes back as keepAbove when the display window is made.
	switch (feel) {
		case B_MODAL_SUBSET_WINDOW_FEEL:
		case B_MODAL_APP_WINDOW_FEEL:
		case B_MODAL_ALL_WINDOW_FEEL:
			return WindowSpec::kModal;
		case B_FLOATING_SUBSET_WINDOW_FEEL:
		case B_FLOATING_APP_WINDOW_FEEL:
		case B_FLOATING_ALL_WINDOW_FEEL:
			return WindowSpec::kFloating;
		default:
			return WindowSpec::kNormal;
	}
}

// "w>" and the title, cut to a thread name's length without splitting a
// UTF-8 character.
std::string thread_name(const std::string& title)
{
	std::string name = "w>" + title;
	size_t length = B_OS_NAME_LENGTH - 1;
	if (name.size() <= length)
		return name;
	// name[length] is the first byte to be cut off. While it is a UTF-8 continuation byte
	// (10xxxxxx), the cut would fall inside a character, so it moves back to that character's
	// start. With a limit of 31, a two-byte character at bytes 30 and 31 is dropped whole and 30
	// bytes remain.
	while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xc0) == 0x80)
		length--;
	return name.substr(0, length);
}

// The window that owns a modal or floating one: the application's first
// other window that has a display window.
WindowId owner_for(const BWindow* window)
{
	// Windows that have not been shown yet have no display window and are passed over, so the
	// result depends on what is open at the time of the call. 0 means there is no owner.
	for (int32 i = 0; i < be::app::application_count_windows(); i++) {
		BWindow* other = dynamic_cast<BWindow*>(be::app::application_window_at(i));
		if (other != nullptr && other != window && WindowAccess::State(other).display)
			return WindowAccess::State(other).display->Id();
	}
	return 0;
}

// A window's port holds fewer messages than a plain looper's, as on BeOS.
constexpr int32 kWindowPortCapacity = 100;

} // namespace

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	uint32 workspace)
	:
	BLooper(title, B_NORMAL_PRIORITY, kWindowPortCapacity)
{
	TypeInfo info = type_info(type);
	_Init(frame, title, type, info.look, info.feel, flags, workspace);
}

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel,
	uint32 flags, uint32 workspace)
	:
	BLooper(title, B_NORMAL_PRIORITY, kWindowPortCapacity)
{
	_Init(frame, title, type_for(look, feel), look, feel, flags, workspace);
}

void BWindow::_Init(BRect frame, const char* title, window_type type, window_look look,
	window_feel feel, uint32 flags, uint32 workspace)
{
	// The state comes first because nearly everything else reads it: Bounds() below, for one, is
	// computed from state.frame, which must be set before the top view is made.
	fWindowState = new WindowState(this);
	WindowState& state = *fWindowState;
	state.title = title != nullptr ? title : "";
	state.type = type;
	state.look = look;
	state.feel = feel;
	state.flags = flags;
	state.workspaces = workspace;
	state.kind = kind_for(feel);
	state.frame = frame;

	// The top view fills the window and is the parent of the views added through AddChild. It
	// follows all sides, and its colour is the window's background.
	state.topView = new BView(Bounds(), "top view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	state.topView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	ViewAccess::SetWindow(state.topView, this);
	AddHandler(state.topView);
	// Messages the top view does not handle go on to the window.
	state.topView->SetNextHandler(this);

	AddShortcut('q', B_COMMAND_KEY, new BMessage(B_QUIT_REQUESTED));
	// back() is the shortcut just added, so no other AddShortcut may come between these lines. The
	// mark and the "shortcut" field set this quit request apart from the one that closes a single
	// window.
	state.shortcuts.back().toApplication = true;
	state.shortcuts.back().message->AddBool("shortcut", true);
	if (!(flags & B_NOT_CLOSABLE))
		AddShortcut('w', B_COMMAND_KEY, new BMessage(B_QUIT_REQUESTED), this);

	// Registration comes last, since other windows may find this one through the application's
	// list and read its state, as owner_for does.
	be::app::application_add_window(this);
}

BWindow::~BWindow()
{
	// The window leaves the application's list before anything is torn down, so a walk over that
	// list does not meet a half-destroyed state.
	be::app::application_remove_window(this);
	WindowState& state = *fWindowState;
	BView* top = state.topView;
	// Each child is detached before it is deleted, from the last to the first, so the top view
	// never lists a deleted view.
	while (top->CountChildren() > 0) {
		BView* child = top->ChildAt(top->CountChildren() - 1);
		top->RemoveChild(child);
		delete child;
	}
	RemoveHandler(top);
	delete top;
	// A painter still set up for a view has a state pushed on it, which must be popped while the
	// display window exists.
	if (state.display && state.paintingView != nullptr)
		state.display->GetPainter().PopState();
	// The display window was created by the connection, so it goes first. The state that holds
	// both is freed last.
	state.display.reset();
	state.connection.reset();
	delete fWindowState;
}

// The display window is made with the first Show(), when its kind and
// owner are settled; true when it was made now.
static bool make_display_window(BWindow* window)
{
	WindowState& state = WindowAccess::State(window);
	// An existing display window is kept, so calling this on later shows does no harm. False
	// therefore also covers "already there" and "no connection"; callers test state.display to
	// know whether there is one.
	if (state.display || window_connection(window) == nullptr)
		return false;
	WindowSpec spec;
	spec.frame = state.frame;
	spec.title = state.title;
	spec.signature = be_app != nullptr && be_app->Signature() != nullptr ? be_app->Signature() : "";
	spec.kind = state.kind;
	uint32 flags = state.flags;
	// A window counts as fixed only when B_NOT_RESIZABLE is set or both directions are blocked;
	// with just one of the H and V flags it stays resizable.
	spec.resizable = !(flags & B_NOT_RESIZABLE)
		&& (flags & (B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE)) != (B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE);
	spec.zoomable = !(flags & B_NOT_ZOOMABLE);
	spec.closable = !(flags & B_NOT_CLOSABLE);
	spec.keepAbove = state.feel == B_FLOATING_ALL_WINDOW_FEEL || state.feel == B_MODAL_ALL_WINDOW_FEEL;
	if (spec.kind == WindowSpec::kModal || spec.kind == WindowSpec::kFloating)
		spec.owner = owner_for(window);
	// On failure display stays empty and the reason is left in displayStatus, where InitCheck
	// finds it.
	state.display = state.connection->CreateWindow(spec, &state.displayStatus);
	return bool(state.display);
}

// Once the server has made the display window: its events and drops.
static void attach_display_window(BWindow* window)
{
	WindowState& state = WindowAccess::State(window);
	// The acceptor keeps a plain pointer to the window, so it must not be called after the window
	// is gone; the destructor drops the connection. A drop is taken only inside the window's
	// bounds.
	state.connection->SetDropAcceptor([window](WindowId, BPoint where) {
		return window->Bounds().Contains(where);
	});
	be::app::looper_set_event_source(window, &state.source);
}

void BWindow::Show()
{
	WindowState& state = *fWindowState;
	// The first Show ends by starting the window's thread, so it takes no lock here. Later ones
	// may come from another thread while that one runs, and hold the lock throughout.
	bool first = !state.started;
	if (!first)
		Lock();
	// Shows and hides are counted. After two Hide calls on a visible window the level is 2: the
	// first Show brings it to 1 and does nothing more, the second reaches 0 and puts the window
	// up.
	if (--state.showLevel == 0) {
		bool made = make_display_window(this);
		if (state.display) {
			// Drawn before it is mapped, so the screen never shows the
			// window without its views, and while the server makes it. A
			// pop-up (a menu) is drawn by its own thread once shown, after
			// its tracking has taken the pointer and keyboard: what it
			// shows can be answered at once.
			window_invalidate(this, Bounds());
			if (state.kind != WindowSpec::kPopUp)
				window_draw_updates(this);
			status_t shown = state.display->Show();
			// A window that could not be shown loses its display window, so the rest of the code
			// treats it as having none; the error is kept for InitCheck.
			if (shown != B_OK) {
				state.displayStatus = shown;
				state.display.reset();
			} else {
				// Drops and events are hooked up once, on the show that made the display window,
				// and not again after a Hide.
				if (made)
					attach_display_window(this);
				window_touched_display(this);
			}
		}
	}
	if (!first) {
		Unlock();
		return;
	}
	state.started = true;
	// Born with its name, which those who wait for the window look for.
	be::app::looper_set_thread_name(this, thread_name(state.title).c_str());
	// The thread starts even when no display window could be made, so the window still handles
	// messages.
	Run();
}

void BWindow::Hide()
{
	WindowState& state = *fWindowState;
	// Only the step from 0 to 1 takes the window off the screen; further calls just raise the
	// count that Show must bring down again.
	if (state.showLevel++ == 0 && state.display) {
		state.display->Hide();
		window_touched_display(this);
	}
}

status_t BWindow::InitCheck() const
{
	// The returned connection is not used. The answer is displayStatus, which also records a
	// failure to create or show the display window.
	window_connection(const_cast<BWindow*>(this));
	return fWindowState->displayStatus;
}

bool BWindow::IsHidden() const
{
	return fWindowState->showLevel > 0;
}

bool BWindow::IsMinimized() const
{
	return false;
}

void BWindow::Quit()
{
	WindowState& state = *fWindowState;
	// Gone from the screen at once; the rest goes with the window's thread.
	if (state.display && state.showLevel <= 0) {
		state.display->Hide();
		// Without the flush the hide request could sit in the connection's buffer until the
		// window's thread gets round to closing.
		state.connection->Flush();
	}
	BLooper::Quit();
}

bool BWindow::QuitRequested()
{
	return true;
}

const char* BWindow::Title() const
{
	return fWindowState->title.c_str();
}

void BWindow::SetTitle(const char* title)
{
	WindowState& state = *fWindowState;
	state.title = title != nullptr ? title : "";
	// The looper's name follows the title, and a null title counts as an empty one in both.
	SetName(state.title.c_str());
	if (state.display) {
		state.display->SetTitle(state.title);
		window_touched_display(this);
	}
	// Before the first Show there is no thread to rename; Show names it from the title stored
	// here.
	if (state.started)
		rename_thread(Thread(), thread_name(state.title).c_str());
}

window_type BWindow::Type() const { return fWindowState->type; }
window_look BWindow::Look() const { return fWindowState->look; }
window_feel BWindow::Feel() const { return fWindowState->feel; }
uint32 BWindow::Flags() const { return fWindowState->flags; }
uint32 BWindow::Workspaces() const { return fWindowState->workspaces; }
void BWindow::SetWorkspaces(uint32 workspaces) { fWindowState->workspaces = workspaces; }

status_t BWindow::SetFlags(uint32 flags)
{
	fWindowState->flags = flags;
	return B_OK;
}

// A window's children are those of its top view, here and in the methods below, so the top view
// itself is never counted or returned by index.
void BWindow::AddChild(BView* child, BView* before)
{
	fWindowState->topView->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
	return fWindowState->topView->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
	return fWindowState->topView->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
	return fWindowState->topView->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
	return fWindowState->topView->FindView(name);
}

BView* BWindow::FindView(BPoint point) const
{
	// The top view starts at the window's origin, so the point needs no conversion before the
	// search.
	if (!Bounds().Contains(point))
		return nullptr;
	return ViewAccess::ViewAt(fWindowState->topView, point);
}

BView* BWindow::CurrentFocus() const
{
	return fWindowState->focus;
}

BView* BWindow::LastMouseMovedView() const
{
	return fWindowState->lastMouseMoved;
}

BMenuBar* BWindow::KeyMenuBar() const
{
	return fWindowState->keyMenuBar;
}

void BWindow::FrameMoved(BPoint) {}
void BWindow::FrameResized(float, float) {}
void BWindow::WorkspacesChanged(uint32, uint32) {}
void BWindow::MenusBeginning() {}
void BWindow::MenusEnded() {}
void BWindow::Zoom(BPoint, float, float) {}
void BWindow::Minimize(bool) {}

void BWindow::WindowActivated(bool) {}

void BWindow::Zoom()
{
	// The default zoom proposes the present position and size to the hook.
	Zoom(Frame().LeftTop(), Bounds().Width(), Bounds().Height());
}

BRect BWindow::Frame() const
{
	return fWindowState->frame;
}

BRect BWindow::Bounds() const
{
	// A frame of (100, 50, 400, 250) gives bounds of (0, 0, 300, 200).
	const BRect& frame = fWindowState->frame;
	return BRect(0, 0, frame.Width(), frame.Height());
}

void BWindow::MoveTo(BPoint point)
{
	WindowState& state = *fWindowState;
	// An unchanged position sends no message, so a handler that moves the window to where it
	// already is does not set off a loop.
	if (state.frame.LeftTop() == point)
		return;
	state.frame.OffsetTo(point);
	if (state.display) {
		state.display->MoveTo(point);
		window_touched_display(this);
	}
	// The move is reported through the window's own queue instead of calling a hook from here, so
	// it is handled in order with other messages, on the window's thread.
	BMessage moved(B_WINDOW_MOVED);
	moved.AddInt64("when", system_time());
	moved.AddPoint("where", point);
	PostMessage(&moved);
}

void BWindow::MoveTo(float x, float y)
{
	MoveTo(BPoint(x, y));
}

void BWindow::MoveBy(float dx, float dy)
{
	MoveTo(Frame().LeftTop() + BPoint(dx, dy));
}

void BWindow::ResizeTo(float width, float height)
{
	WindowState& state = *fWindowState;
	// The minimum is applied last and wins if the limits cross. With limits of 100 and 500, a
	// width of 50 becomes 100 and one of 900 becomes 500.
	width = std::max(state.minWidth, std::min(state.maxWidth, width));
	height = std::max(state.minHeight, std::min(state.maxHeight, height));
	// The differences are taken after clamping and before the frame changes: the top view is
	// resized by them, and a request that the limits cancel out ends here without a message.
	float dx = width - state.frame.Width(), dy = height - state.frame.Height();
	if (dx == 0 && dy == 0)
		return;
	state.frame.right = state.frame.left + width;
	state.frame.bottom = state.frame.top + height;
	state.topView->ResizeBy(dx, dy);
	if (state.display) {
		state.display->ResizeTo(width, height);
		window_touched_display(this);
	}
	// Bounds() already gives the new size here, so the whole enlarged or reduced area is redrawn.
	window_invalidate(this, Bounds());
	BMessage resized(B_WINDOW_RESIZED);
	resized.AddInt64("when", system_time());
	resized.AddFloat("width", width);
	resized.AddFloat("height", height);
	PostMessage(&resized);
}

void BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(Frame().Width() + dx, Frame().Height() + dy);
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	// The limits are only stored. The present size stays as it is until the next ResizeTo, which
	// clamps to them.
	WindowState& state = *fWindowState;
	state.minWidth = minWidth;
	state.maxWidth = maxWidth;
	state.minHeight = minHeight;
	state.maxHeight = maxHeight;
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
	float* maxHeight)
{
	const WindowState& state = *fWindowState;
	if (minWidth != nullptr)
		*minWidth = state.minWidth;
	if (maxWidth != nullptr)
		*maxWidth = state.maxWidth;
	if (minHeight != nullptr)
		*minHeight = state.minHeight;
	if (maxHeight != nullptr)
		*maxHeight = state.maxHeight;
}

void BWindow::CenterOnScreen()
{
	BRect screen;
	int32 depth;
	if (QueryScreen(&screen, &depth) != B_OK)
		return;
	// The cast drops the fraction so the window lands on whole pixels: a screen width of 1023 and
	// a window width of 400 give 311, not 311.5.
	MoveTo(BPoint(int32((screen.Width() - Frame().Width()) / 2),
		int32((screen.Height() - Frame().Height()) / 2)));
}

void BWindow::ConvertToScreen(BPoint* point) const
{
	*point += fWindowState->frame.LeftTop();
}

BPoint BWindow::ConvertToScreen(BPoint point) const
{
	// The parameter is already a copy, so the pointer form can change it without touching the
	// caller's point.
	ConvertToScreen(&point);
	return point;
}

void BWindow::ConvertToScreen(BRect* rect) const
{
	rect->OffsetBy(fWindowState->frame.LeftTop());
}

BRect BWindow::ConvertToScreen(BRect rect) const
{
	ConvertToScreen(&rect);
	return rect;
}

void BWindow::ConvertFromScreen(BPoint* point) const
{
	*point -= fWindowState->frame.LeftTop();
}

BPoint BWindow::ConvertFromScreen(BPoint point) const
{
	ConvertFromScreen(&point);
	return point;
}

void BWindow::ConvertFromScreen(BRect* rect) const
{
	rect->OffsetBy(-fWindowState->frame.left, -fWindowState->frame.top);
}

BRect BWindow::ConvertFromScreen(BRect rect) const
{
	ConvertFromScreen(&rect);
	return rect;
}

// Without a window manager that asks, activation is the server's input
// focus, which follows the display's own events.
void BWindow::Activate(bool)
{
}

bool BWindow::IsActive() const
{
	return fWindowState->active;
}

bool BWindow::IsFront() const
{
	// Being in front is taken to mean being active; the stacking order is not consulted.
	return fWindowState->active;
}
