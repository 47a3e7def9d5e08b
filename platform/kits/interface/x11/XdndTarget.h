// The receiving side of XDND version 5 for every top-level window of a
// connection: answers positions through the drop acceptor, fetches the
// dropped data (text/uri-list, or the platform's private type, by INCR
// when large) and hands it over as a kDrop event. A drop of files is
// finished (XdndFinished) once its receiver says what it did.
#ifndef BE_INTERFACE_X11_XDND_TARGET_H
#define BE_INTERFACE_X11_XDND_TARGET_H

#include "interface/DisplayDriver.h"

#include <X11/Xlib.h>

#include <map>
#include <string>
#include <vector>

namespace be::interface::x11 {

struct Atoms;

class XdndTarget {
public:
	XdndTarget(Display* display, const Atoms& atoms);

	// Marks a new top-level window as a drop target.
	void Advertise(Window window);
	void SetAcceptor(be_display_drop_acceptor acceptor, void* cookie)
	{
		fAcceptor = acceptor;
		fAcceptorCookie = cookie;
	}

	// Takes the events of the protocol; true when the event was one, and
	// *dropped then tells whether `event` holds a finished drop, whose
	// data stay until the next drop.
	bool Handle(XEvent& xevent, be_display_event& event, bool* dropped);
	// Tells the source of the drop with that number whether it was done.
	void Finish(uint64 drop, bool performed, int32 action);

private:
	void _Enter(const XClientMessageEvent& message);
	void _Position(const XClientMessageEvent& message);
	void _Drop(const XClientMessageEvent& message);
	bool _SelectionArrived(const XSelectionEvent& selection, be_display_event& event);
	bool _ChunkArrived(const XPropertyEvent& property, be_display_event& event);
	bool _Complete(be_display_event& event);
	void _SendToSource(Atom type, long data1, long data4);
	void _SendTo(Window source, Window window, Atom type, long data1, long data4);
	void _Reset();

	Display* fDisplay;
	const Atoms& fAtoms;
	be_display_drop_acceptor fAcceptor = nullptr;
	void* fAcceptorCookie = nullptr;

	Window fSource = None;
	Window fWindow = None;     // ours, under the pointer
	Atom fType = None;         // what we will ask the source for
	Atom fAction = None;       // what we told the source we will do
	bool fAccepted = false;
	BPoint fScreenWhere;
	BPoint fWhere;
	bool fIncremental = false;
	std::string fData;

	// Drops of files handed out and not finished yet: to whom the answer
	// goes, from which of our windows.
	struct Pending {
		Window source;
		Window window;
	};
	std::map<uint64, Pending> fPending;
	uint64 fNextDrop = 1;

	// What the last finished drop handed out.
	std::vector<std::string> fDroppedPaths;
	std::vector<const char*> fDroppedPathList;
	std::string fDroppedMessage;
};

} // namespace be::interface::x11

#endif
