// The least a program can do to show a window: plain Xlib, one window, one
// filled rectangle. What the platform's windows are timed against.
//
//   baseline_window TITLE
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string.h>
#include <unistd.h>

int main(int argc, char** argv)
{
	const char* title = argc > 1 ? argv[1] : "baseline";
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return 1;
	int screen = DefaultScreen(display);
	Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 100, 100, 200, 100,
		0, BlackPixel(display, screen), WhitePixel(display, screen));
	XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
		XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
		reinterpret_cast<const unsigned char*>(title), int(strlen(title)));
	XSelectInput(display, window, ExposureMask);
	XMapWindow(display, window);
	GC gc = XCreateGC(display, window, 0, nullptr);
	XSetForeground(display, gc, 0xff0000);
	for (;;) {
		XEvent event;
		XNextEvent(display, &event);
		if (event.type == Expose && event.xexpose.count == 0) {
			XFillRectangle(display, window, gc, 10, 10, 50, 30);
			XSync(display, False);
		}
	}
}
