// Opening connections, and the display-wide services that need no window.
#include "interface/x11/X11Connection.h"

#include "interface/x11/Errors.h"

#include <X11/Xauth.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <stdio.h>

#include <atomic>
#include <mutex>

namespace be::interface {

namespace x11 {

void PrepareProcess()
{
	static std::once_flag once;
	std::call_once(once, [] {
		XInitThreads();
		InstallErrorHandler();
		// libXau registers the exit handler that frees its authority file
		// name on its first call: made here, that is done before the kit
		// registers what must run before it at exit (see DisplayDriver.cpp).
		// Under Xlib's global lock, which opening a display holds around
		// its own calls: the name lives in one static buffer.
		_XLockMutex(_Xglobal_lock);
		XauFileName();
		_XUnlockMutex(_Xglobal_lock);
	});
}

Display* OpenXDisplay()
{
	PrepareProcess();
	return XOpenDisplay(nullptr);
}

} // namespace x11

namespace {

// The connection of the services that need no window, opened on first use
// and kept: opening one costs far more than what they ask. Xlib locks it
// for each call (XInitThreads), so callers on any thread share it.
Display* ServiceDisplay()
{
	static std::mutex lock;
	static Display* display = nullptr;
	std::lock_guard<std::mutex> guard(lock);
	if (display == nullptr)
		display = x11::OpenXDisplay();
	return display;
}

} // namespace

namespace x11 {

X11Connection* OpenConnection(status_t* status)
{
	Display* display = OpenXDisplay();
	if (display == nullptr) {
		static std::atomic<bool> reported{false};
		if (!reported.exchange(true))
			fprintf(stderr, "cannot open display %s\n", XDisplayName(nullptr));
		*status = B_ERROR;
		return nullptr;
	}
	*status = B_OK;
	return new X11Connection(display);
}

// The root window's size now, not the one the connection began with: the
// screen may have been resized since.
status_t QueryScreen(BRect* frame, int32* depth)
{
	Display* display = ServiceDisplay();
	if (display == nullptr)
		return B_ERROR;
	Window root;
	int x, y;
	unsigned int width, height, border, rootDepth;
	if (!XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height,
			&border, &rootDepth)) {
		return B_ERROR;
	}
	*frame = BRect(0, 0, float(width) - 1, float(height) - 1);
	*depth = int32(rootDepth);
	return B_OK;
}

status_t QueryDisplayPointer(BPoint* screenWhere, uint32* buttons)
{
	Display* display = ServiceDisplay();
	return display != nullptr ? QueryPointerOn(display, screenWhere, buttons) : B_ERROR;
}

status_t RingBell()
{
	Display* display = ServiceDisplay();
	if (display == nullptr)
		return B_ERROR;
	XBell(display, 0);
	XFlush(display);
	return B_OK;
}

} // namespace x11

} // namespace be::interface
