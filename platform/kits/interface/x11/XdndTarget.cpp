/*
 * Receives drags from other X clients and turns a completed one into a single drop event. Enter
 * picks a type, each Position is answered with a status, and Drop requests the selection, whose
 * data arrives whole or in chunks before _Complete() fills in the event. One incoming drag is
 * tracked at a time, and _Reset() clears it. File drops outlive that reset in fPending, because
 * their source is told only when Finish() is called with the drop's number.
 */
#include "interface/x11/XdndTarget.h"

#include "interface/x11/UriList.h"
#include "interface/x11/Atoms.h"

#include <X11/Xatom.h>
#include <unistd.h>

namespace be::interface::x11 {

namespace {

constexpr long kVersion = 5;

std::string HostName()
{
	// The zeroed array and the length one short of its size keep the name terminated even if it is
	// cut off.
	char name[256] = {};
	gethostname(name, sizeof(name) - 1);
	return name;
}

// The whole of a property, deleted once read; false when it is not there.
bool ReadProperty(Display* display, Window window, Atom property, Atom* type, std::string* data)
{
	int format;
	unsigned long count, remaining;
	unsigned char* bytes = nullptr;
	// The length counts 32-bit units, so one call asks for up to about 2 GB. Deleting on read
	// matters for INCR transfers, where the deletion tells the sender to write the next chunk.
	if (XGetWindowProperty(display, window, property, 0, 0x1fffffff, True, AnyPropertyType,
			type, &format, &count, &remaining, &bytes) != Success || *type == None)
		return false;
	data->assign(reinterpret_cast<char*>(bytes), count * (format / 8));
	XFree(bytes);
	return true;
}

} // namespace

XdndTarget::XdndTarget(Display* display, const Atoms& atoms)
	:
	fDisplay(display),
	fAtoms(atoms)
{
}

void XdndTarget::Advertise(Window window)
{
	// Format 32 data is passed to Xlib as longs; an Atom has that size, an int might not.
	Atom version = kVersion;
	XChangeProperty(fDisplay, window, fAtoms.XdndAware, XA_ATOM, 32, PropModeReplace,
		reinterpret_cast<unsigned char*>(&version), 1);
}

// The return value says that the event belonged to the protocol; *dropped says that the display
// event was filled in as well. Most of a drag returns true with *dropped false.
bool XdndTarget::Handle(XEvent& xevent, be_display_event& event, bool* dropped)
{
	*dropped = false;
	if (xevent.type == SelectionNotify && xevent.xselection.selection == fAtoms.XdndSelection) {
		*dropped = _SelectionArrived(xevent.xselection, event);
		return true;
	}
	// Chunks are announced by property changes, which X reports only if the window selects
	// PropertyChangeMask. Outside an incremental transfer these events are left to others.
	if (xevent.type == PropertyNotify && fIncremental && xevent.xproperty.window == fWindow
		&& xevent.xproperty.atom == fAtoms.BE_DROP_DATA) {
		*dropped = _ChunkArrived(xevent.xproperty, event);
		return true;
	}
	if (xevent.type != ClientMessage)
		return false;
	const XClientMessageEvent& message = xevent.xclient;
	if (message.message_type == fAtoms.XdndEnter)
		_Enter(message);
	else if (message.message_type == fAtoms.XdndPosition)
		_Position(message);
	else if (message.message_type == fAtoms.XdndLeave)
		_Reset();
	else if (message.message_type == fAtoms.XdndDrop)
		_Drop(message);
	else
		return false;
	return true;
}

void XdndTarget::_Enter(const XClientMessageEvent& message)
{
	// A new Enter replaces whatever drag was under way, including one whose source never sent a
	// Leave.
	_Reset();
	fSource = Window(message.data.l[0]);
	fWindow = message.window;
	std::vector<Atom> types;
	// Bit 0 set means that the source offers more than three types and lists them in a property on
	// its own window; otherwise they are in the message, with None in unused places.
	if (message.data.l[1] & 1) {
		Atom type;
		std::string list;
		int format;
		unsigned long count, remaining;
		unsigned char* bytes = nullptr;
		if (XGetWindowProperty(fDisplay, fSource, fAtoms.XdndTypeList, 0, 0x10000, False,
				XA_ATOM, &type, &format, &count, &remaining, &bytes) == Success && bytes) {
			const long* atoms = reinterpret_cast<const long*>(bytes);
			types.assign(atoms, atoms + count);
			XFree(bytes);
		}
	} else {
		for (int i = 2; i <= 4; i++) {
			if (message.data.l[i] != None)
				types.push_back(Atom(message.data.l[i]));
		}
	}
	// The platform's own windows understand each other best by message.
	for (Atom preferred : { fAtoms.privateType, fAtoms.uriList }) {
		for (Atom type : types) {
			// The outer loop sets the preference, not the source's order: an offer of uriList,
			// then privateType gives privateType. With no match fType stays None and _Position()
			// refuses the drag.
			if (type == preferred && fType == None)
				fType = type;
		}
	}
}

void XdndTarget::_Position(const XClientMessageEvent& message)
{
	if (Window(message.data.l[0]) != fSource)
		return;
	fWindow = message.window;
	// Undoes the packing of the sender: 19661000 gives x = 300 and y = 200.
	int rootX = int((message.data.l[2] >> 16) & 0xffff);
	int rootY = int(message.data.l[2] & 0xffff);
	int x = 0, y = 0;
	Window child;
	XTranslateCoordinates(fDisplay, DefaultRootWindow(fDisplay), fWindow, rootX, rootY, &x, &y,
		&child);
	fScreenWhere = BPoint(rootX, rootY);
	fWhere = BPoint(x, y);
	// Without an acceptor, any point will do as long as a usable type was offered.
	fAccepted = fType != None
		&& (fAcceptor == nullptr || fAcceptor(fAcceptorCookie, fWindow, fWhere));
	// A move where the source asks for one; a copy for anything else.
	fAction = Atom(message.data.l[4]) == fAtoms.XdndActionMove ? fAtoms.XdndActionMove
		: fAtoms.XdndActionCopy;
	// Bit 1: keep sending positions, the answer depends on the point.
	_SendToSource(fAtoms.XdndStatus, (fAccepted ? 1 : 0) | 2, fAccepted ? long(fAction) : None);
}

void XdndTarget::_Drop(const XClientMessageEvent& message)
{
	if (Window(message.data.l[0]) != fSource)
		return;
	// Also taken when a Drop comes with no Position before it. The source still needs its
	// Finished, here with the success bit clear, or it would wait in vain.
	if (!fAccepted) {
		_SendToSource(fAtoms.XdndFinished, 0, None);
		_Reset();
		return;
	}
	// Only asks for the data; the owner's answer comes later as a SelectionNotify, which Handle()
	// passes to _SelectionArrived(). The source's own timestamp is used, so the request refers to
	// its drag.
	XConvertSelection(fDisplay, fAtoms.XdndSelection, fType, fAtoms.BE_DROP_DATA, fWindow,
		Time(message.data.l[2]));
	XFlush(fDisplay);
}

bool XdndTarget::_SelectionArrived(const XSelectionEvent& selection, be_display_event& event)
{
	// An answer that comes after the drag was reset is dropped here, since there is no source left
	// to reply to.
	if (fSource == None || selection.requestor != fWindow)
		return false;
	Atom type = None;
	if (selection.property == None
		|| !ReadProperty(fDisplay, fWindow, selection.property, &type, &fData)) {
		_SendToSource(fAtoms.XdndFinished, 0, None);
		_Reset();
		return false;
	}
	if (type == fAtoms.INCR) {
		// Deleting the property (done by the read) asks for the first chunk.
		fIncremental = true;
		// The property held only the INCR announcement, not drop data, so it must not end up in
		// front of the chunks.
		fData.clear();
		XFlush(fDisplay);
		return false;
	}
	return _Complete(event);
}

bool XdndTarget::_ChunkArrived(const XPropertyEvent& property, be_display_event& event)
{
	// Each read deletes the property and so causes a notification of its own; only new values
	// carry a chunk.
	if (property.state != PropertyNewValue)
		return false;
	Atom type;
	std::string chunk;
	if (!ReadProperty(fDisplay, fWindow, fAtoms.BE_DROP_DATA, &type, &chunk))
		return false;
	XFlush(fDisplay);
	// An empty chunk marks the end of an incremental transfer. Until then the pieces are joined in
	// order of arrival.
	if (!chunk.empty()) {
		fData += chunk;
		return false;
	}
	return _Complete(event);
}

// The event points into the fDropped members, not into copies of its own, so its paths and message
// hold only until the next completed drop.
bool XdndTarget::_Complete(be_display_event& event)
{
	event = be_display_event{};
	event.type = BE_DISPLAY_DROP;
	event.window = fWindow;
	event.where = fWhere;
	event.screen_where = fScreenWhere;
	fDroppedPaths.clear();
	fDroppedPathList.clear();
	fDroppedMessage.clear();
	if (fType == fAtoms.uriList) {
		fDroppedPaths = ParseUriList(fData, HostName());
		// The pointers are taken once fDroppedPaths is complete; adding strings to it afterwards
		// could move them and leave the pointers dangling.
		for (const std::string& path : fDroppedPaths)
			fDroppedPathList.push_back(path.c_str());
		event.paths = fDroppedPathList.data();
		event.path_count = int32(fDroppedPathList.size());
		event.drop_action = fAction == fAtoms.XdndActionMove ? BE_DISPLAY_DROP_MOVE
			: BE_DISPLAY_DROP_COPY;
		// Finished once the receiver says what it did with the files.
		event.drop = fNextDrop++;
		// Source and window are saved because _Reset() below forgets the source, and another drag
		// may begin before Finish() is called.
		fPending[event.drop] = {fSource, fWindow};
	} else {
		fDroppedMessage = fData;
		event.message = fDroppedMessage.data();
		event.message_size = fDroppedMessage.size();
		// A message counts as delivered once it is here, so the source is told at once and
		// event.drop stays zero.
		_SendToSource(fAtoms.XdndFinished, 1, long(fAction));
	}
	_Reset();
	return true;
}

void XdndTarget::Finish(uint64 drop, bool performed, int32 action)
{
	// An unknown number, or one already finished, does nothing, so the source gets at most one
	// Finished for each file drop.
	auto pending = fPending.find(drop);
	if (pending == fPending.end())
		return;
	Atom done = action == BE_DISPLAY_DROP_MOVE ? fAtoms.XdndActionMove : fAtoms.XdndActionCopy;
	_SendTo(pending->second.source, pending->second.window, fAtoms.XdndFinished,
		performed ? 1 : 0, performed ? long(done) : None);
	fPending.erase(pending);
}

void XdndTarget::_SendToSource(Atom type, long data1, long data4)
{
	_SendTo(fSource, fWindow, type, data1, data4);
}

void XdndTarget::_SendTo(Window source, Window window, Atom type, long data1, long data4)
{
	XEvent reply = {};
	reply.xclient.type = ClientMessage;
	reply.xclient.display = fDisplay;
	reply.xclient.window = source;
	reply.xclient.message_type = type;
	reply.xclient.format = 32;
	reply.xclient.data.l[0] = long(window);
	reply.xclient.data.l[1] = data1;
	// The two replies carry the action in different places: Finished in l[2], Status in l[4]. The
	// status leaves l[2] and l[3] at zero, an empty rectangle, so the source may not skip any
	// positions.
	if (type == fAtoms.XdndFinished)
		reply.xclient.data.l[2] = data4;
	else
		reply.xclient.data.l[4] = data4;
	XSendEvent(fDisplay, source, False, NoEventMask, &reply);
	XFlush(fDisplay);
}

// Leaves fPending and the fDropped members alone: _Complete() calls this just before handing out
// an event that still points into them.
void XdndTarget::_Reset()
{
	fSource = None;
	fType = None;
	fAction = None;
	fAccepted = false;
	fIncremental = false;
	fData.clear();
}

} // namespace be::interface::x11
