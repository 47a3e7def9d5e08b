// Opening connections, and the display-wide services that need no window.
#include "interface/x11/X11Connection.h"

#include "interface/x11/Errors.h"

#include <X11/Xlib.h>
#include <stdio.h>

#include <atomic>
#include <mutex>

namespace be::interface {

namespace x11 {

Display* OpenXDisplay()
{
	static std::once_flag once;
	std::call_once(once, [] {
		XInitThreads();
		InstallErrorHandler();
	});
	return XOpenDisplay(nullptr);
}

} // namespace x11

namespace {

// A short connection of its own, for the callers that have no window.
struct ShortConnection {
	Display* display = x11::OpenXDisplay();
	~ShortConnection()
	{
		if (display != nullptr)
			XCloseDisplay(display);
	}
};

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

status_t QueryScreen(BRect* frame, int32* depth)
{
	ShortConnection connection;
	if (connection.display == nullptr)
		return B_ERROR;
	Screen* screen = DefaultScreenOfDisplay(connection.display);
	*frame = BRect(0, 0, WidthOfScreen(screen) - 1, HeightOfScreen(screen) - 1);
	*depth = DefaultDepthOfScreen(screen);
	return B_OK;
}

status_t RingBell()
{
	ShortConnection connection;
	if (connection.display == nullptr)
		return B_ERROR;
	XBell(connection.display, 0);
	XFlush(connection.display);
	return B_OK;
}

} // namespace x11

} // namespace be::interface
