// A test-only XDND source: drops a list of files on the window under a
// screen point, the way a file manager would, without moving the pointer.
//
//   xdnd_source [--incr] [--move] X Y PATH|URI...
//
// Exit status: 0 dropped and the target said it performed the drop, 2 the
// target refused the point, 3 the target finished without performing,
// 4 timed out, 5 no XDND window at the point, 1 usage or display errors.
// With --incr the data goes by the INCR protocol in small chunks; with
// --move the drop asks for XdndActionMove instead of XdndActionCopy. The
// action the target reports as performed is printed on standard output.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

namespace {

Display* sDisplay;
Window sSource;
Window sTarget;
Atom sUriList, sXdndSelection, sIncr;

Atom Intern(const char* name)
{
	return XInternAtom(sDisplay, name, False);
}

std::string Encode(const std::string& path)
{
	if (path.rfind("file:", 0) == 0)
		return path;
	std::string uri = "file://";
	for (unsigned char c : path) {
		if (isalnum(c) || strchr("/-._~", c)) {
			uri += char(c);
		} else {
			char escape[4];
			snprintf(escape, sizeof(escape), "%%%02X", c);
			uri += escape;
		}
	}
	return uri;
}

Window FindAware(int x, int y)
{
	Window root = DefaultRootWindow(sDisplay), current = root;
	Atom aware = Intern("XdndAware");
	for (int depth = 0; depth < 8; depth++) {
		int wx, wy;
		Window child = None;
		if (!XTranslateCoordinates(sDisplay, root, current, x, y, &wx, &wy, &child) || !child)
			return None;
		Atom type;
		int format;
		unsigned long count, remaining;
		unsigned char* data = nullptr;
		XGetWindowProperty(sDisplay, child, aware, 0, 1, False, XA_ATOM, &type, &format, &count,
			&remaining, &data);
		if (data != nullptr) {
			XFree(data);
			return child;
		}
		current = child;
	}
	return None;
}

void Send(const char* message, long l1, long l2, long l3, long l4)
{
	XEvent event = {};
	event.xclient.type = ClientMessage;
	event.xclient.window = sTarget;
	event.xclient.message_type = Intern(message);
	event.xclient.format = 32;
	event.xclient.data.l[0] = long(sSource);
	event.xclient.data.l[1] = l1;
	event.xclient.data.l[2] = l2;
	event.xclient.data.l[3] = l3;
	event.xclient.data.l[4] = l4;
	XSendEvent(sDisplay, sTarget, False, NoEventMask, &event);
	XFlush(sDisplay);
}

struct IncrTransfer {
	Window requestor = None;
	Atom property = None;
	size_t sent = 0;
	bool active = false;
};

void Answer(const XSelectionRequestEvent& request, const std::string& data, bool incr,
	IncrTransfer& transfer)
{
	XEvent reply = {};
	reply.xselection.type = SelectionNotify;
	reply.xselection.requestor = request.requestor;
	reply.xselection.selection = request.selection;
	reply.xselection.target = request.target;
	reply.xselection.time = request.time;
	reply.xselection.property = request.property;
	if (request.target != sUriList) {
		reply.xselection.property = None;
	} else if (incr) {
		XSelectInput(sDisplay, request.requestor, PropertyChangeMask);
		long size = long(data.size());
		XChangeProperty(sDisplay, request.requestor, request.property, sIncr, 32,
			PropModeReplace, reinterpret_cast<unsigned char*>(&size), 1);
		transfer = { request.requestor, request.property, 0, true };
	} else {
		XChangeProperty(sDisplay, request.requestor, request.property, sUriList, 8,
			PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
			int(data.size()));
	}
	XSendEvent(sDisplay, request.requestor, False, NoEventMask, &reply);
	XFlush(sDisplay);
}

// The requestor deleted the last chunk: send the next, or the empty end.
void NextChunk(const std::string& data, IncrTransfer& transfer)
{
	constexpr size_t kChunk = 64;
	size_t count = std::min(kChunk, data.size() - transfer.sent);
	XChangeProperty(sDisplay, transfer.requestor, transfer.property, sUriList, 8,
		PropModeReplace, reinterpret_cast<const unsigned char*>(data.data() + transfer.sent),
		int(count));
	transfer.sent += count;
	if (count == 0)
		transfer.active = false;
	XFlush(sDisplay);
}

} // namespace

int main(int argc, char** argv)
{
	int first = 1;
	bool incr = false, move = false;
	for (; first < argc && strncmp(argv[first], "--", 2) == 0; first++) {
		incr = incr || strcmp(argv[first], "--incr") == 0;
		move = move || strcmp(argv[first], "--move") == 0;
	}
	if (argc - first < 3) {
		fprintf(stderr, "usage: xdnd_source [--incr] [--move] X Y PATH...\n");
		return 1;
	}
	int x = atoi(argv[first]), y = atoi(argv[first + 1]);
	std::string list;
	for (int i = first + 2; i < argc; i++)
		list += Encode(argv[i]) + "\r\n";

	sDisplay = XOpenDisplay(nullptr);
	if (sDisplay == nullptr)
		return 1;
	sUriList = Intern("text/uri-list");
	sXdndSelection = Intern("XdndSelection");
	sIncr = Intern("INCR");
	sSource = XCreateSimpleWindow(sDisplay, DefaultRootWindow(sDisplay), 0, 0, 1, 1, 0, 0, 0);
	XSetSelectionOwner(sDisplay, sXdndSelection, sSource, CurrentTime);
	sTarget = FindAware(x, y);
	if (sTarget == None)
		return 5;

	Send("XdndEnter", 5L << 24, long(sUriList), None, None);
	Send("XdndPosition", 0, long(x) << 16 | y, CurrentTime,
		long(Intern(move ? "XdndActionMove" : "XdndActionCopy")));

	IncrTransfer transfer;
	struct pollfd wait = { ConnectionNumber(sDisplay), POLLIN, 0 };
	for (;;) {
		while (XPending(sDisplay) > 0) {
			XEvent event;
			XNextEvent(sDisplay, &event);
			if (event.type == SelectionRequest) {
				Answer(event.xselectionrequest, list, incr, transfer);
			} else if (event.type == PropertyNotify && transfer.active
				&& event.xproperty.state == PropertyDelete
				&& event.xproperty.atom == transfer.property) {
				NextChunk(list, transfer);
			} else if (event.type == ClientMessage
				&& event.xclient.message_type == Intern("XdndStatus")) {
				if (!(event.xclient.data.l[1] & 1)) {
					Send("XdndLeave", 0, 0, 0, 0);
					return 2;
				}
				Send("XdndDrop", 0, CurrentTime, 0, 0);
			} else if (event.type == ClientMessage
				&& event.xclient.message_type == Intern("XdndFinished")) {
				Atom action = Atom(event.xclient.data.l[2]);
				char* name = action != None ? XGetAtomName(sDisplay, action) : nullptr;
				printf("%s\n", name != nullptr ? name : "None");
				if (name != nullptr)
					XFree(name);
				return (event.xclient.data.l[1] & 1) ? 0 : 3;
			}
		}
		if (poll(&wait, 1, 5000) == 0)
			return 4;
	}
}
