// The dragging side of XDND version 5: owns XdndSelection, follows the
// pointer to the XdndAware top-level under it (or its proxy), talks the
// protocol and serves the data as text/uri-list and the private type.
#ifndef BE_INTERFACE_X11_XDND_SOURCE_H
#define BE_INTERFACE_X11_XDND_SOURCE_H

#include "interface/DisplayDriver.h"

#include <X11/Xlib.h>

#include <chrono>
#include <string>

namespace be::interface::x11 {

struct Atoms;

class XdndSource {
public:
	XdndSource(Display* display, const Atoms& atoms);

	status_t Start(Window window, const be_display_drag& data);
	bool IsActive() const { return fState != kIdle; }

	// Sees every event; true when it was the protocol's and no one else's.
	bool Handle(XEvent& xevent);
	// Gives up on a target that did not finish in time.
	void CheckTimeout();
	int MillisecondsLeft() const;

private:
	enum State { kIdle, kDragging, kDropping };

	struct Target {
		Window window = None;   // the XdndAware top-level
		Window proxy = None;    // where the messages go
		int version = 0;
	};

	void _Moved(int rootX, int rootY, Time time);
	void _Released(Time time);
	void _DropOrLeave();
	void _Status(const XClientMessageEvent& message);
	void _ServeRequest(const XSelectionRequestEvent& request);
	Target _FindTarget(int rootX, int rootY);
	bool _ReadAware(Window window, Target& target);
	void _Send(const Target& target, Atom type, long l1, long l2, long l3, long l4);
	void _SendPosition(Time time);
	void _Finish();

	Display* fDisplay;
	const Atoms& fAtoms;
	State fState = kIdle;
	Window fWindow = None;
	std::string fUriList;
	std::string fMessage;
	Target fTarget;
	bool fWaitingForStatus = false;
	bool fPositionPending = false;
	bool fAccepted = false;
	bool fReleased = false;     // the drop waits for the last status
	Time fReleaseTime = CurrentTime;
	int fRootX = 0;
	int fRootY = 0;
	Time fLastTime = CurrentTime;
	std::chrono::steady_clock::time_point fDeadline;
};

} // namespace be::interface::x11

#endif
