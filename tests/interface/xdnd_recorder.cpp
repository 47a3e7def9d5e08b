// A test-only XDND target, as an ordinary X11 program would be one: a
// window named "xdnd_recorder" that takes text/uri-list, prints the data
// of the first drop on standard output and exits.
//
//   xdnd_recorder X Y WIDTH HEIGHT
//
// Exit status: 0 a drop was recorded, 4 none came within 20 seconds, 1
// usage or display errors.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <string>

namespace {

// Both are set in main before the first Reply, which relies on them.
Display* sDisplay;
Window sWindow;

// False makes the server create an atom that does not exist yet.
Atom Intern(const char* name)
{
	return XInternAtom(sDisplay, name, False);
}

// Sends an XDND answer to the source, with this window in l[0] so the source knows who replies.
// l[3] stays zero from the initialiser.
void Reply(Window source, const char* message, long l1, long l2, long l4)
{
	XEvent event = {};
	event.xclient.type = ClientMessage;
	event.xclient.window = source;
	event.xclient.message_type = Intern(message);
	event.xclient.format = 32;
	event.xclient.data.l[0] = long(sWindow);
	event.xclient.data.l[1] = l1;
	event.xclient.data.l[2] = l2;
	event.xclient.data.l[4] = l4;
	// With an empty event mask the event goes to the client that created the source window.
	XSendEvent(sDisplay, source, False, NoEventMask, &event);
	XFlush(sDisplay);
}

} // namespace

int main(int argc, char** argv)
{
	if (argc != 5) {
		fprintf(stderr, "usage: xdnd_recorder X Y WIDTH HEIGHT\n");
		return 1;
	}
	sDisplay = XOpenDisplay(nullptr);
	if (sDisplay == nullptr)
		return 1;
	sWindow = XCreateSimpleWindow(sDisplay, DefaultRootWindow(sDisplay), atoi(argv[1]),
		atoi(argv[2]), unsigned(atoi(argv[3])), unsigned(atoi(argv[4])), 0, 0, 0xffffff);
	XSizeHints hints = {};
	// Marks the position as the user's choice, so that a window manager is asked to keep X and Y.
	hints.flags = USPosition;
	XSetWMNormalHints(sDisplay, sWindow, &hints);
	XStoreName(sDisplay, sWindow, "xdnd_recorder");
	// Xlib takes format 32 data as an array of long, even where long has 64 bits.
	long version = 5;
	// Set before the window is mapped, so it is XDND-aware as soon as it can be seen.
	XChangeProperty(sDisplay, sWindow, Intern("XdndAware"), XA_ATOM, 32, PropModeReplace,
		reinterpret_cast<unsigned char*>(&version), 1);
	XMapWindow(sDisplay, sWindow);
	XFlush(sDisplay);

	const Atom uriList = Intern("text/uri-list"), copy = Intern("XdndActionCopy");
	const Atom property = Intern("XDND_RECORDED");
	// Kept across events, because the SelectionNotify that brings the data does not name the drag
	// source.
	Window source = None;
	bool offered = false;
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	struct pollfd wait = {ConnectionNumber(sDisplay), POLLIN, 0};
	while (std::chrono::steady_clock::now() < deadline) {
		// Xlib's queue is emptied before poll, which sees only the socket and would miss events
		// already read from it.
		while (XPending(sDisplay) > 0) {
			XEvent event;
			XNextEvent(sDisplay, &event);
			if (event.type == ClientMessage) {
				const XClientMessageEvent& message = event.xclient;
				source = Window(message.data.l[0]);
				if (message.message_type == Intern("XdndEnter")) {
					offered = false;
					// The enter message itself has room for three types, in l[2] to l[4].
					for (int i = 2; i <= 4; i++)
						offered = offered || Atom(message.data.l[i]) == uriList;
				} else if (message.message_type == Intern("XdndPosition")) {
					Reply(source, "XdndStatus", offered ? 1 : 0, 0, offered ? long(copy) : None);
				} else if (message.message_type == Intern("XdndDrop")) {
					// Asks for the data with the drop's own timestamp. It arrives later, as a
					// SelectionNotify.
					XConvertSelection(sDisplay, Intern("XdndSelection"), uriList, property,
						sWindow, Time(message.data.l[2]));
					XFlush(sDisplay);
				}
			} else if (event.type == SelectionNotify && event.xselection.property != None) {
				Atom type;
				int format;
				unsigned long count, remaining;
				unsigned char* data = nullptr;
				// The length counts 32-bit units, so up to 4 MiB is read. True deletes the
				// property once it has been read to its end.
				XGetWindowProperty(sDisplay, sWindow, property, 0, 0x100000, True,
					AnyPropertyType, &type, &format, &count, &remaining, &data);
				std::string text(reinterpret_cast<char*>(data), data != nullptr ? count : 0);
				if (data != nullptr)
					XFree(data);
				// The source is answered before the exit, as it may be waiting for this message.
				Reply(source, "XdndFinished", 1, long(copy), 0);
				fwrite(text.data(), 1, text.size(), stdout);
				return 0;
			}
		}
		// Waits at most 100 ms, so the deadline is checked even when no events come.
		poll(&wait, 1, 100);
	}
	return 4;
}
