// From the display's events to BeOS messages in the window's queue, and
// their delivery to the views.
#include <Application.h>
#include <Entry.h>
#include <View.h>
#include <Window.h>

#include "app/HandlerTokens.h"
#include "app/MessagePrivate.h"
#include "interface/DropAnswer.h"
#include "interface/ViewState.h"
#include "interface/WindowState.h"

#include <ctype.h>
#include <string.h>

using namespace be::interface;

namespace {

// Display events become BMessages on the window's own queue, and the looper later hands those
// messages to the hooks of views and window. The pump calls translate for each event, which
// records the pointer, then picks a routine that builds a message and queues it for a view, the
// window or the preferred handler. DispatchMessage reads the fields back by name, so both ends
// must agree on names such as "be:transit". WindowState changes while events are translated, so by
// the time a hook runs it may already reflect later events.
constexpr int32 kTargetLooper = -1;
constexpr int32 kTargetPreferred = -2;

// A null target means the window itself. Any other handler is passed as its token, not as a
// pointer.
void enqueue(BWindow* window, BMessage* message, BHandler* target)
{
	be::app::looper_enqueue(window, message,
		target == nullptr ? kTargetLooper : be::app::HandlerAccess::Token(target));
}

// "where" is in the view's own coordinates: a pointer at (120, 45) in the window, over a view
// whose origin is (100, 40), gives (20, 5). "when" is the time of translation, not one carried by
// the event.
BMessage* mouse_message(uint32 what, const DisplayEvent& event, BView* view)
{
	BMessage* message = new BMessage(what);
	message->AddInt64("when", system_time());
	message->AddPoint("where", event.where - ViewAccess::WindowOrigin(view));
	message->AddPoint("screen_where", event.screenWhere);
	message->AddInt32("modifiers", int32(event.modifiers));
	message->AddInt32("buttons", int32(event.buttons));
	return message;
}

// The view that takes the pointer's events: the one that asked for them
// all, or the one under the pointer.
BView* pointer_target(WindowState& state, BPoint where)
{
	// A grab wins wherever the pointer is, even outside the grabbing view.
	if (state.mouseGrab != nullptr)
		return state.mouseGrab;
	return ViewAccess::ViewAt(state.topView, where);
}

void post_transit(BWindow* window, const DisplayEvent& event, BView* view, uint32 transit)
{
	BMessage* message = mouse_message(B_MOUSE_MOVED, event, view);
	message->AddInt32("be:transit", int32(transit));
	enqueue(window, message, view);
}

// Going from view A to view B queues B_EXITED_VIEW for A and then B_ENTERED_VIEW for B, each with
// the point in its own coordinates. Further moves over B are B_INSIDE_VIEW.
void pointer_moved(BWindow* window, const DisplayEvent& event)
{
	WindowState& state = WindowAccess::State(window);
	BView* view = pointer_target(state, event.where);
	// lastMouseMoved is left alone during a grab, so the first move after it is compared with the
	// view from before and can still produce the exit and enter pair.
	if (state.mouseGrab != nullptr) {
		bool inside = view->Bounds().Contains(event.where - ViewAccess::WindowOrigin(view));
		post_transit(window, event, view, inside ? B_INSIDE_VIEW : B_OUTSIDE_VIEW);
		return;
	}
	if (view == state.lastMouseMoved) {
		post_transit(window, event, view, B_INSIDE_VIEW);
		return;
	}
	if (state.lastMouseMoved != nullptr)
		post_transit(window, event, state.lastMouseMoved, B_EXITED_VIEW);
	state.lastMouseMoved = view;
	post_transit(window, event, view, B_ENTERED_VIEW);
}

void pointer_left(BWindow* window, const DisplayEvent& event)
{
	WindowState& state = WindowAccess::State(window);
	// Under a grab no exit is posted, but the last view is forgotten all the same, so the next
	// move without a grab starts with an enter.
	if (state.lastMouseMoved != nullptr && state.mouseGrab == nullptr)
		post_transit(window, event, state.lastMouseMoved, B_EXITED_VIEW);
	state.lastMouseMoved = nullptr;
}

void button_event(BWindow* window, const DisplayEvent& event)
{
	WindowState& state = WindowAccess::State(window);
	BView* view = pointer_target(state, event.where);
	bool down = event.type == DisplayEvent::kMouseDown;
	BMessage* message = mouse_message(down ? B_MOUSE_DOWN : B_MOUSE_UP, event, view);
	if (down)
		message->AddInt32("clicks", event.clicks);
	enqueue(window, message, view);
	// Done after the target was chosen, so the release that ends the grab still goes to the
	// grabbing view. With two buttons held, letting go of one leaves buttons nonzero and the grab
	// stays.
	if (!down && event.buttons == 0 && state.mouseGrabUntilUp) {
		state.mouseGrab = nullptr;
		state.mouseGrabUntilUp = false;
	}
}

void key_event(BWindow* window, const DisplayEvent& event)
{
	BMessage* message = new BMessage(event.type == DisplayEvent::kKeyDown ? B_KEY_DOWN : B_KEY_UP);
	message->AddInt64("when", system_time());
	message->AddInt32("key", event.rawKey);
	message->AddInt32("modifiers", int32(event.modifiers));
	if (event.type == DisplayEvent::kKeyDown && event.repeat > 0)
		message->AddInt32("be:key_repeat", event.repeat);
	message->AddString("bytes", event.bytes.c_str());
	for (char byte : event.bytes)
		message->AddInt8("byte", int8(byte));
	// raw_char is the first byte, lower case when ASCII: "A" (65) gives 97, a first byte of 0xC3
	// stays 195, and no bytes give 0. The unsigned cast keeps high bytes from turning negative.
	// window_handle_shortcut matches on this field.
	unsigned char first = event.bytes.empty() ? 0 : static_cast<unsigned char>(event.bytes[0]);
	message->AddInt32("raw_char", first < 0x80 ? tolower(first) : first);
	be::app::looper_enqueue(window, message, kTargetPreferred);
}

// A flattened message from the other program is used as it is, without refs or "be:actions" added.
// Only when there is none, or it does not unflatten, is a B_SIMPLE_DATA message built from the
// paths.
BMessage* drop_message(const DisplayEvent& event)
{
	BMessage* message = new BMessage(B_SIMPLE_DATA);
	if (!event.message.empty()) {
		if (message->Unflatten(event.message.data()) == B_OK)
			return message;
		// A failed Unflatten may have changed the code or left fields behind, so both are reset
		// before the paths are added.
		message->MakeEmpty();
		message->what = B_SIMPLE_DATA;
	}
	for (const std::string& path : event.paths) {
		entry_ref ref;
		// A path that gives no ref is left out, so "refs" may hold fewer entries than there were
		// paths, or none.
		if (get_ref_for_path(path.c_str(), &ref) == B_OK)
			message->AddRef("refs", &ref);
	}
	// The one thing the other program asked of the drop.
	message->AddInt32("be:actions",
		event.dropAction == BE_DISPLAY_DROP_MOVE ? B_MOVE_TARGET : B_COPY_TARGET);
	return message;
}

void dropped(BWindow* window, const DisplayEvent& event)
{
	BView* view = window->FindView(event.where);
	if (view == nullptr)
		return;
	BMessage* message = drop_message(event);
	be::app::message_set_dropped(message, event.screenWhere, BPoint(0, 0));
	// Attached before the message is queued, because the queue has it from then on.
	// settle_drop_answer is its counterpart, called once the message has been handled.
	if (event.drop != 0)
		attach_drop_answer(message, window, event.drop, event.dropAction);
	enqueue(window, message, view);
}

void frame_changed(BWindow* window, const DisplayEvent& event)
{
	WindowState& state = WindowAccess::State(window);
	BRect old = state.frame;
	BRect now = event.rect;
	// The frame is stored at once; FrameMoved and FrameResized follow when their messages are
	// dispatched. A change of both position and size queues both messages, the move first.
	state.frame = now;
	if (now.LeftTop() != old.LeftTop()) {
		BMessage* moved = new BMessage(B_WINDOW_MOVED);
		moved->AddInt64("when", system_time());
		moved->AddPoint("where", now.LeftTop());
		enqueue(window, moved, nullptr);
	}
	float dx = now.Width() - old.Width(), dy = now.Height() - old.Height();
	if (dx == 0 && dy == 0)
		return;
	// The view tree takes the new size here, ahead of the FrameResized hook. Growing from width
	// 299 to 399 gives dx = 100, and the top view grows by that much. A plain move has returned
	// already and redraws nothing.
	state.topView->ResizeBy(dx, dy);
	window_invalidate(window, window->Bounds());
	BMessage* resized = new BMessage(B_WINDOW_RESIZED);
	resized->AddInt64("when", system_time());
	resized->AddFloat("width", now.Width());
	resized->AddFloat("height", now.Height());
	enqueue(window, resized, nullptr);
}

void activated(BWindow* window, bool active)
{
	WindowState& state = WindowAccess::State(window);
	state.active = active;
	BMessage* message = new BMessage(B_WINDOW_ACTIVATED);
	message->AddInt64("when", system_time());
	message->AddBool("active", active);
	enqueue(window, message, nullptr);
}

void translate(BWindow* window, const DisplayEvent& event)
{
	WindowState& state = WindowAccess::State(window);
	// Pointer state is recorded before any message is built, for every pointer event that is
	// translated below.
	switch (event.type) {
		case DisplayEvent::kMouseDown:
		case DisplayEvent::kMouseUp:
		case DisplayEvent::kMouseMoved:
		case DisplayEvent::kMouseEntered:
		case DisplayEvent::kMouseExited:
			state.pointer = event.screenWhere;
			state.buttons = event.buttons;
			state.pointerKnown = true;
			break;
		default:
			break;
	}
	switch (event.type) {
		case DisplayEvent::kMouseDown:
		case DisplayEvent::kMouseUp:
			button_event(window, event);
			break;
		case DisplayEvent::kMouseMoved:
		case DisplayEvent::kMouseEntered:
			pointer_moved(window, event);
			break;
		case DisplayEvent::kMouseExited:
			pointer_left(window, event);
			break;
		case DisplayEvent::kKeyDown:
		case DisplayEvent::kKeyUp:
			key_event(window, event);
			break;
		case DisplayEvent::kFrameChanged:
			frame_changed(window, event);
			break;
		case DisplayEvent::kActivated:
		case DisplayEvent::kDeactivated:
			activated(window, event.type == DisplayEvent::kActivated);
			break;
		case DisplayEvent::kCloseRequested:
			// This only asks: QuitRequested decides when the message is dispatched.
			enqueue(window, new BMessage(B_QUIT_REQUESTED), nullptr);
			break;
		case DisplayEvent::kDrop:
			dropped(window, event);
			break;
		case DisplayEvent::kExpose:
		case DisplayEvent::kMouseWheel:
			break;
	}
}

template<typename Hook>
void for_each_view(BView* view, Hook hook)
{
	// Parents come before their children.
	hook(view);
	for (int32 i = 0; i < view->CountChildren(); i++)
		for_each_view(view->ChildAt(i), hook);
}

void deliver_mouse(BMessage* message, BView* view)
{
	BPoint where;
	message->FindPoint("where", &where);
	switch (message->what) {
		case B_MOUSE_DOWN:
			view->MouseDown(where);
			break;
		case B_MOUSE_UP:
			view->MouseUp(where);
			break;
		default: {
			// A move message without "be:transit" counts as being inside the view.
			int32 transit = B_INSIDE_VIEW;
			message->FindInt32("be:transit", &transit);
			view->MouseMoved(where, uint32(transit), nullptr);
			break;
		}
	}
}

// A key that produced no bytes still reaches the hook, with an empty string and length 0.
void deliver_key(BMessage* message, BView* view)
{
	const char* bytes = nullptr;
	if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr)
		return;
	int32 length = int32(strlen(bytes));
	if (message->what == B_KEY_DOWN)
		view->KeyDown(bytes, length);
	else
		view->KeyUp(bytes, length);
}

} // namespace

namespace be::interface {

int WindowEventSource::FileDescriptor()
{
	WindowState& state = WindowAccess::State(fWindow);
	return state.connection ? state.connection->FileDescriptor() : -1;
}

// A call to the display may already have read events into the connection's queue, where the file
// descriptor no longer shows them. This flag tells the loop about them before it waits.
bool WindowEventSource::HasPending()
{
	return WindowAccess::State(fWindow).displayTouched.load();
}

void WindowEventSource::Dispatch()
{
	window_pump_events(fWindow);
	window_finish_painting(fWindow);
}

void window_pump_events(BWindow* window)
{
	WindowState& state = WindowAccess::State(window);
	// Cleared before reading, not after: a touch that comes during the loop sets it again and
	// costs at most one more pump, whereas clearing afterwards could lose it.
	state.displayTouched.store(false);
	if (!state.connection)
		return;
	DisplayEvent event;
	while (state.connection->NextEvent(event))
		translate(window, event);
}

void window_touched_display(BWindow* window)
{
	WindowState& state = WindowAccess::State(window);
	// Only the first touch since the last pump goes on to post a wake: three calls in a row from
	// another thread queue one kWakeMessage. The window's own thread needs none, as its loop
	// checks HasPending before it waits.
	if (state.displayTouched.exchange(true))
		return;
	if (state.started && find_thread(NULL) != window->Thread())
		be::app::looper_enqueue(window, new BMessage(kWakeMessage), kTargetLooper);
}

} // namespace be::interface

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	BView* view = dynamic_cast<BView*>(handler);
	switch (message->what) {
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
			if (view != nullptr)
				deliver_mouse(message, view);
			break;
		case B_KEY_DOWN:
			// Shortcuts come first, and a key that one of them took never reaches the view.
			if (window_handle_shortcut(this, message))
				break;
			[[fallthrough]];
		case B_KEY_UP:
			if (view != nullptr)
				deliver_key(message, view);
			break;
		case B_WINDOW_MOVED: {
			BPoint where;
			if (message->FindPoint("where", &where) == B_OK)
				FrameMoved(where);
			break;
		}
		case B_WINDOW_RESIZED: {
			float width = 0, height = 0;
			message->FindFloat("width", &width);
			message->FindFloat("height", &height);
			FrameResized(width, height);
			break;
		}
		case B_WINDOW_ACTIVATED: {
			bool active = false;
			message->FindBool("active", &active);
			WindowActivated(active);
			for_each_view(fWindowState->topView,
				[active](BView* each) { each->WindowActivated(active); });
			break;
		}
		case B_QUIT_REQUESTED:
			// A quit request aimed at another handler is not about closing this window.
			if (handler != this) {
				BLooper::DispatchMessage(message, handler);
				break;
			}
			if (QuitRequested()) {
				// The reply and the application's quit request must come before Quit(), which does
				// not return when called on the window's own thread.
				if (message->IsSourceWaiting()) {
					BMessage reply(B_REPLY);
					reply.AddBool("result", true);
					message->SendReply(&reply);
				}
				if ((fWindowState->flags & B_QUIT_ON_WINDOW_CLOSE) && be_app != nullptr)
					be_app->PostMessage(B_QUIT_REQUESTED);
				Quit();
			} else if (message->IsSourceWaiting()) {
				BMessage reply(B_REPLY);
				reply.AddBool("result", false);
				message->SendReply(&reply);
			}
			break;
		case kUpdateMessage:
			window_draw_updates(this);
			break;
		// Nothing to do here: its arrival has already got the loop out of its wait.
		case kWakeMessage:
			break;
		case kFinishDropMessage: {
			int64 drop = 0;
			bool performed = false;
			// The defaults stand for missing fields: a drop that was not performed, with the copy
			// action.
			int32 action = BE_DISPLAY_DROP_COPY;
			message->FindInt64("drop", &drop);
			message->FindBool("performed", &performed);
			message->FindInt32("action", &action);
			if (fWindowState->connection)
				fWindowState->connection->FinishDrop(uint64(drop), performed, action);
			break;
		}
		default:
			BLooper::DispatchMessage(message, handler);
			// Comes after the handler has run, so that it has had its chance to deal with the
			// drop.
			settle_drop_answer(this, message);
			break;
	}
	// What the hooks painted is flushed once per message, not once per drawing call.
	window_finish_painting(this);
}

void BWindow::MessageReceived(BMessage* message)
{
	if (window_script_received(this, message))
		return;
	BLooper::MessageReceived(message);
}
