/*
 * Ties one X display to its registered windows, the two sides of drag and drop, and event
 * translation. NextEvent() offers each X event to the drag source, then the drop target, and only
 * then translates it for the window it names. A caller can wait on FileDescriptor() for at most
 * PollTimeout(), then call NextEvent() until it returns false.
 */
#include "interface/x11/X11Connection.h"

#include "interface/x11/BackBuffer.h"
#include "interface/x11/Errors.h"
#include "interface/x11/X11Window.h"

#include <X11/XKBlib.h>

namespace be::interface::x11 {

X11Connection::X11Connection(Display* display)
	:
	fDisplay(display),
	fSharesMemory(ServerMapsSharedMemory(display)),
	fAtoms(display),
	fDropTarget(display, fAtoms),
	fDragSource(display, fAtoms)
{
	// A held key then sends presses without releases between them, so that
	// repeats can be told from presses.
	Bool supported;
	XkbSetDetectableAutoRepeat(fDisplay, True, &supported);
}

X11Connection::~X11Connection()
{
	std::lock_guard<std::mutex> extension(ExtensionLock());
	XCloseDisplay(fDisplay);
}

// The map borrows the pointer, so a window must be unregistered before it is deleted.
void X11Connection::Register(X11Window* window)
{
	WindowMade(Window(window->Id()));
	fWindows[Window(window->Id())] = window;
	fDropTarget.Advertise(Window(window->Id()));
}

void X11Connection::Unregister(X11Window* window)
{
	// From here on, errors from requests still under way for this window count as harmless.
	WindowGoing(Window(window->Id()));
	fWindows.erase(Window(window->Id()));
}

X11Window* X11Connection::Find(Window window) const
{
	auto found = fWindows.find(window);
	return found == fWindows.end() ? nullptr : found->second;
}

int X11Connection::FileDescriptor() const
{
	return ConnectionNumber(fDisplay);
}

bool X11Connection::NextEvent(be_display_event& event)
{
	// Checked before reading, so a drag can time out even when no event arrives.
	fDragSource.CheckTimeout();
	// XPending also counts events Xlib has already read into its queue, which no longer make the
	// descriptor readable.
	while (XPending(fDisplay) > 0) {
		XEvent xevent;
		XNextEvent(fDisplay, &xevent);
		// Only the latest position of a run of motions matters.
		while (xevent.type == MotionNotify
			&& XCheckTypedWindowEvent(fDisplay, xevent.xany.window, MotionNotify, &xevent)) {
		}
		if (fDragSource.Handle(xevent))
			continue;
		bool dropped = false;
		if (fDropTarget.Handle(xevent, event, &dropped)) {
			if (dropped)
				return true;
			continue;
		}
		// Clears what an earlier, rejected event may have left; _TranslateKey() also relies on the
		// zeroed bytes.
		event = be_display_event{};
		if (_Translate(xevent, event))
			return true;
	}
	return false;
}

int X11Connection::PollTimeout() const
{
	return fDragSource.MillisecondsLeft();
}

void X11Connection::Flush()
{
	XFlush(fDisplay);
}

void X11Connection::Sync()
{
	XSync(fDisplay, False);
}

void X11Connection::SetDropAcceptor(be_display_drop_acceptor acceptor, void* cookie)
{
	fDropTarget.SetAcceptor(acceptor, cookie);
}

status_t X11Connection::StartDrag(uint64 window, const be_display_drag& drag)
{
	// Only a window registered on this connection can start a drag.
	if (Find(Window(window)) == nullptr)
		return B_BAD_VALUE;
	return fDragSource.Start(Window(window), drag);
}

bool X11Connection::IsDragging() const
{
	return fDragSource.IsActive();
}

void X11Connection::FinishDrop(uint64 drop, bool performed, int32 action)
{
	fDropTarget.Finish(drop, performed, action);
}

} // namespace be::interface::x11
