// BView's side of input: where the pointer is, asking for all its events,
// and starting a drag.
#include <Bitmap.h>
#include <Entry.h>
#include <Message.h>
#include <Path.h>
#include <View.h>
#include <Window.h>

#include "interface/ViewState.h"
#include "interface/WindowState.h"

using namespace be::interface;

// The pointer as the window's display events last reported it. Those
// events are read first, so that what already arrived is taken into
// account whichever thread asks; the messages made from them stay queued.
void BView::GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue)
{
	BWindow* window = fState->window;
	if (window == nullptr) {
		if (location != nullptr)
			*location = BPoint(0, 0);
		if (buttons != nullptr)
			*buttons = 0;
		return;
	}
	window_pump_events(window);
	const WindowState& state = WindowAccess::State(window);
	BPoint pointer = state.pointer;
	uint32 held = state.buttons;
	// A window that was never shown, or that the pointer never visited,
	// knows nothing of it yet: the display does.
	if (!state.pointerKnown && window_query_pointer(window, &pointer, &held) != B_OK) {
		pointer = BPoint(0, 0);
		held = 0;
	}
	if (location != nullptr)
		*location = ConvertFromScreen(pointer);
	if (buttons != nullptr)
		*buttons = held;
}

status_t BView::SetMouseEventMask(uint32 mask, uint32 options)
{
	BWindow* window = fState->window;
	if (window == nullptr)
		return B_NO_INIT;
	WindowState& state = WindowAccess::State(window);
	// The grab lasts until the buttons are up. A MouseDown hook runs after
	// its click has been read, and a quick click may be over by then: a
	// grab taken now would catch the next click anywhere in the window.
	if ((mask & B_POINTER_EVENTS) && state.buttons != 0) {
		state.mouseGrab = this;
		state.mouseGrabUntilUp = true;
	} else if (state.mouseGrab == this) {
		state.mouseGrab = nullptr;
	}
	return B_OK;
}

status_t BView::SetEventMask(uint32 mask, uint32 options)
{
	fState->eventMask = mask;
	BWindow* window = fState->window;
	if (window == nullptr)
		return B_OK;
	WindowState& state = WindowAccess::State(window);
	if (mask & B_POINTER_EVENTS) {
		state.mouseGrab = this;
		state.mouseGrabUntilUp = false;
	} else if (state.mouseGrab == this) {
		state.mouseGrab = nullptr;
	}
	return B_OK;
}

uint32 BView::EventMask()
{
	return fState->eventMask;
}

void BView::DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo)
{
	BWindow* window = fState->window;
	if (message == nullptr || window == nullptr)
		return;
	WindowState& state = WindowAccess::State(window);
	if (!state.display)
		return;
	DragData data;
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		BPath path(&ref);
		if (path.InitCheck() == B_OK)
			data.paths.push_back(path.Path());
	}
	ssize_t size = message->FlattenedSize();
	if (size > 0) {
		data.message.resize(size_t(size));
		if (message->Flatten(data.message.data(), size) != B_OK)
			data.message.clear();
	}
	state.connection->StartDrag(state.display->Id(), data);
	window_touched_display(window);
}

void BView::DragMessage(BMessage* message, BBitmap* bitmap, BPoint offset, BHandler* replyTo)
{
	DragMessage(message, bitmap, B_OP_COPY, offset, replyTo);
}

// The image does not follow the pointer; the drag itself works as with a
// rectangle. The bitmap is the caller's to give away, as on BeOS.
void BView::DragMessage(BMessage* message, BBitmap* bitmap, drawing_mode, BPoint offset,
	BHandler* replyTo)
{
	BRect rect = bitmap != nullptr ? bitmap->Bounds() : BRect(0, 0, 0, 0);
	delete bitmap;
	DragMessage(message, rect, replyTo);
}
