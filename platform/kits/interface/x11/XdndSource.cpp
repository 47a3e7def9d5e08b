/*
 * Runs an outgoing drag as a state machine fed by X events. Start() grabs the pointer, takes the
 * selection and keeps the data; Handle() then turns motion, the button release and the target's
 * replies into Enter, Position, Leave and Drop messages. A release becomes a drop only once the
 * target has answered the last position, and fReleased marks that gap between dragging and
 * dropping. Waiting for that answer and for the target to finish share one deadline, which takes
 * effect only when CheckTimeout() is called.
 */
#include "interface/x11/XdndSource.h"

#include "interface/x11/UriList.h"
#include "interface/x11/Atoms.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace be::interface::x11 {

namespace {

constexpr int kVersion = 5;
constexpr std::chrono::seconds kFinishTimeout(5);

} // namespace

XdndSource::XdndSource(Display* display, const Atoms& atoms)
	:
	fDisplay(display),
	fAtoms(atoms)
{
}

status_t XdndSource::Start(Window window, const be_display_drag& data)
{
	if (fState != kIdle)
		return B_BUSY;
	// The grab brings motion and the release to this window wherever the pointer goes. It comes
	// before anything is stored, so a refused grab leaves the object idle.
	int grab = XGrabPointer(fDisplay, window, False, ButtonReleaseMask | PointerMotionMask,
		GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
	if (grab != GrabSuccess)
		return B_ERROR;
	XSetSelectionOwner(fDisplay, fAtoms.XdndSelection, window, CurrentTime);
	fWindow = window;
	// Both forms of the data are copied, since the target asks for them long after Start() has
	// returned. The message goes by its size and may hold zero bytes.
	fUriList = FormatUriList(std::vector<std::string>(data.paths, data.paths + data.path_count));
	fMessage = data.message_size > 0 ? std::string(data.message, data.message_size) : "";
	fTarget = Target();
	fWaitingForStatus = fPositionPending = fAccepted = fReleased = false;
	fState = kDragging;
	// The pointer may have gone on, and the button come up, while the
	// program made up its mind to drag: the drag starts from where the
	// pointer is now, and drops at once when no button is held any more.
	Window root, child;
	int rootX, rootY, x, y;
	unsigned int buttons;
	if (XQueryPointer(fDisplay, window, &root, &child, &rootX, &rootY, &x, &y, &buttons)) {
		// Over a target this sends a position and sets fWaitingForStatus, so _Released() below
		// waits for the answer. With no target it finishes the drag, and Start() still returns
		// B_OK, already idle again.
		_Moved(rootX, rootY, CurrentTime);
		if ((buttons & (Button1Mask | Button2Mask | Button3Mask)) == 0)
			_Released(CurrentTime);
	}
	XFlush(fDisplay);
	return B_OK;
}

bool XdndSource::Handle(XEvent& xevent)
{
	// Selection requests are let through when idle because _Finish() does not give up the
	// selection; a late requestor still gets a reply, if only a refusal.
	if (fState == kIdle && xevent.type != SelectionRequest)
		return false;
	switch (xevent.type) {
		case MotionNotify:
			// Motion and releases return false even when used here, so the caller can still handle
			// them. After the release the last point stays fixed.
			if (fState == kDragging && !fReleased)
				_Moved(xevent.xmotion.x_root, xevent.xmotion.y_root, xevent.xmotion.time);
			return false;
		case ButtonRelease:
			if (fState == kDragging && !fReleased)
				_Released(xevent.xbutton.time);
			return false;
		case SelectionRequest:
			if (xevent.xselectionrequest.selection != fAtoms.XdndSelection)
				return false;
			_ServeRequest(xevent.xselectionrequest);
			return true;
		case ClientMessage:
			if (xevent.xclient.message_type == fAtoms.XdndStatus) {
				_Status(xevent.xclient);
				return true;
			}
			if (xevent.xclient.message_type == fAtoms.XdndFinished) {
				// A Finished from a window other than the current target, or before the drop was
				// sent, is swallowed without ending the drag.
				if (fState == kDropping && Window(xevent.xclient.data.l[0]) == fTarget.window)
					_Finish();
				return true;
			}
			return false;
		default:
			return false;
	}
}

void XdndSource::CheckTimeout()
{
	if ((fState == kDropping || fReleased) && std::chrono::steady_clock::now() >= fDeadline)
		_Finish();
}

int XdndSource::MillisecondsLeft() const
{
	// With no deadline running the result is -1, which poll() takes as no timeout; a deadline
	// already past gives 0, not a negative number.
	if (fState != kDropping && !fReleased)
		return -1;
	auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
		fDeadline - std::chrono::steady_clock::now());
	return int(std::max<long long>(0, left.count()));
}

bool XdndSource::_ReadAware(Window window, Target& target)
{
	Atom type;
	int format;
	unsigned long count, remaining;
	unsigned char* bytes = nullptr;
	if (XGetWindowProperty(fDisplay, window, fAtoms.XdndAware, 0, 1, False, XA_ATOM, &type,
			&format, &count, &remaining, &bytes) != Success || bytes == nullptr)
		return false;
	bool aware = count == 1;
	target.window = window;
	target.proxy = window;
	// Xlib hands out format 32 items as longs, whatever the size of a long. The lower version is
	// spoken: a target naming 7 gets 5, one naming 4 gets 4, and one naming 2 is refused by the
	// last line of this method.
	target.version = std::min<int>(kVersion, int(*reinterpret_cast<long*>(bytes)));
	XFree(bytes);
	if (!aware)
		return false;
	// A proxy takes the messages when it names itself as its own proxy.
	bytes = nullptr;
	if (XGetWindowProperty(fDisplay, window, fAtoms.XdndProxy, 0, 1, False, XA_WINDOW, &type,
			&format, &count, &remaining, &bytes) == Success && bytes != nullptr) {
		if (count == 1)
			target.proxy = Window(*reinterpret_cast<long*>(bytes));
		XFree(bytes);
	}
	return target.version >= 3;
}

// The XdndAware window under the point, going down from the root through
// window-manager frames.
XdndSource::Target XdndSource::_FindTarget(int rootX, int rootY)
{
	Window root = DefaultRootWindow(fDisplay);
	Window current = root;
	// Each pass goes one window deeper, to the child holding the point, and the first aware one
	// wins. The bound limits the round trips made for each pointer motion.
	for (int depth = 0; depth < 8; depth++) {
		int x, y;
		Window child = None;
		if (!XTranslateCoordinates(fDisplay, root, current, rootX, rootY, &x, &y, &child)
			|| child == None)
			break;
		Target target;
		if (_ReadAware(child, target))
			return target;
		current = child;
	}
	return Target();
}

void XdndSource::_Send(const Target& target, Atom type, long l1, long l2, long l3, long l4)
{
	XEvent event = {};
	event.xclient.type = ClientMessage;
	event.xclient.display = fDisplay;
	// The message names the target window even when it is delivered to a proxy, so the proxy can
	// tell whom it is for.
	event.xclient.window = target.window;
	event.xclient.message_type = type;
	event.xclient.format = 32;
	event.xclient.data.l[0] = long(fWindow);
	event.xclient.data.l[1] = l1;
	event.xclient.data.l[2] = l2;
	event.xclient.data.l[3] = l3;
	event.xclient.data.l[4] = l4;
	XSendEvent(fDisplay, target.proxy, False, NoEventMask, &event);
}

void XdndSource::_SendPosition(Time time)
{
	// The root point is packed into one long, x in the high half: (300, 200) becomes 300 * 65536 +
	// 200 = 19661000. The mask keeps a negative y from spilling into x.
	_Send(fTarget, fAtoms.XdndPosition, 0, long(fRootX) << 16 | (fRootY & 0xffff), long(time),
		long(fAtoms.XdndActionCopy));
	fWaitingForStatus = true;
	fPositionPending = false;
}

void XdndSource::_Moved(int rootX, int rootY, Time time)
{
	fRootX = rootX;
	fRootY = rootY;
	fLastTime = time;
	Target under = _FindTarget(rootX, rootY);
	if (under.window != fTarget.window) {
		if (fTarget.window != None)
			_Send(fTarget, fAtoms.XdndLeave, 0, 0, 0, 0);
		fTarget = under;
		// The new target has answered nothing yet. A late status from the old one is ignored by
		// _Status(), so waiting for it would hold back every position to the new one.
		fAccepted = fWaitingForStatus = false;
		if (fTarget.window != None) {
			// The version sits in the top byte, and the clear lowest bit says that the types are
			// all in this message, with no XdndTypeList to read. The private type is offered only
			// when there is a message.
			long types[2] = { long(fAtoms.uriList), fMessage.empty() ? None : long(fAtoms.privateType) };
			_Send(fTarget, fAtoms.XdndEnter, long(fTarget.version) << 24, types[0], types[1], None);
		}
	}
	if (fTarget.window == None)
		return;
	// One position at a time: the next waits for the status of the last.
	if (fWaitingForStatus)
		fPositionPending = true;
	else
		_SendPosition(time);
	XFlush(fDisplay);
}

void XdndSource::_Status(const XClientMessageEvent& message)
{
	if (fState != kDragging || Window(message.data.l[0]) != fTarget.window)
		return;
	fWaitingForStatus = false;
	fAccepted = (message.data.l[1] & 1) != 0;
	// A point held back goes out before the release is acted on. If the button came up meanwhile,
	// the drop waits for one more status, the one for that last point.
	if (fPositionPending)
		_SendPosition(fLastTime);
	else if (fReleased)
		_DropOrLeave();
	XFlush(fDisplay);
}

void XdndSource::_Released(Time time)
{
	XUngrabPointer(fDisplay, time);
	fReleased = true;
	fReleaseTime = time;
	// Set once, at the release: sending the drop later does not extend it, so the status and the
	// finish together get five seconds.
	fDeadline = std::chrono::steady_clock::now() + kFinishTimeout;
	// The target decides on the last point the pointer reached.
	if (!fWaitingForStatus)
		_DropOrLeave();
}

// Called only after the release, when no status is outstanding, so fAccepted is the target's
// answer for the last point sent.
void XdndSource::_DropOrLeave()
{
	if (fTarget.window == None) {
		_Finish();
		return;
	}
	if (!fAccepted) {
		_Send(fTarget, fAtoms.XdndLeave, 0, 0, 0, 0);
		_Finish();
		return;
	}
	// The release time goes along for the target to use when it asks for the selection. The data
	// must stay until it has finished, so the state becomes kDropping and _Finish() is left to
	// Handle() or CheckTimeout().
	_Send(fTarget, fAtoms.XdndDrop, 0, long(fReleaseTime), 0, 0);
	fState = kDropping;
	fReleased = false;
	XFlush(fDisplay);
}

void XdndSource::_ServeRequest(const XSelectionRequestEvent& request)
{
	XEvent reply = {};
	reply.xselection.type = SelectionNotify;
	reply.xselection.display = fDisplay;
	reply.xselection.requestor = request.requestor;
	reply.xselection.selection = request.selection;
	reply.xselection.target = request.target;
	reply.xselection.time = request.time;
	// Older requestors may name no property; the ICCCM convention is then to use the target atom
	// as the property.
	reply.xselection.property = request.property != None ? request.property : request.target;
	if (request.target == fAtoms.TARGETS) {
		Atom targets[3] = { fAtoms.TARGETS, fAtoms.uriList, fAtoms.privateType };
		XChangeProperty(fDisplay, request.requestor, reply.xselection.property, XA_ATOM, 32,
			PropModeReplace, reinterpret_cast<unsigned char*>(targets), fMessage.empty() ? 2 : 3);
	} else if (fState != kIdle && (request.target == fAtoms.uriList
			|| (request.target == fAtoms.privateType && !fMessage.empty()))) {
		const std::string& data = request.target == fAtoms.uriList ? fUriList : fMessage;
		XChangeProperty(fDisplay, request.requestor, reply.xselection.property, request.target,
			8, PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
			int(data.size()));
	} else {
		// A property of None is the refusal: the type is not offered, or the drag is over and its
		// data cleared. A reply is sent either way, so the requestor is not left waiting.
		reply.xselection.property = None;
	}
	XSendEvent(fDisplay, request.requestor, False, NoEventMask, &reply);
	XFlush(fDisplay);
}

// Clearing the strings and going idle makes later requests for the data fail. No message is sent
// here, so a caller that owes the target a Leave must send it first.
void XdndSource::_Finish()
{
	if (fState == kDragging && !fReleased)
		XUngrabPointer(fDisplay, CurrentTime);
	fState = kIdle;
	fReleased = false;
	fTarget = Target();
	fUriList.clear();
	fMessage.clear();
	XFlush(fDisplay);
}

} // namespace be::interface::x11
