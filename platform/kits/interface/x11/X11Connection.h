// One connection to the X server: the windows made on it, event
// translation and drag and drop both ways.
#ifndef BE_INTERFACE_X11_CONNECTION_H
#define BE_INTERFACE_X11_CONNECTION_H

#include "interface/DisplayDriver.h"
#include "interface/x11/Atoms.h"
#include "interface/x11/XdndSource.h"
#include "interface/x11/XdndTarget.h"

#include <X11/Xlib.h>

#include <map>

namespace be::interface::x11 {

class X11Connection;
class X11Window;

// The process-wide setup (threads, error handler, libXau's own), once.
void PrepareProcess();
// Xlib's connection to the display DISPLAY names, or null; the process-wide
// setup is done before the first.
Display* OpenXDisplay();

// The table's display-wide functions (Display.cpp).
X11Connection* OpenConnection(status_t* status);
status_t QueryScreen(BRect* frame, int32* depth);
status_t RingBell();
status_t QueryDisplayPointer(BPoint* screenWhere, uint32* buttons);

// Where the pointer is on the display's screen, and the buttons held.
status_t QueryPointerOn(Display* display, BPoint* screenWhere, uint32* buttons);

// Counts clicks of the same button close together in time and place.
class ClickCounter {
public:
	int32 Count(unsigned int button, Time time, int x, int y);

private:
	unsigned int fButton = 0;
	Time fTime = 0;
	int fX = 0;
	int fY = 0;
	int32 fClicks = 0;
};

// What the table's connection handle stands for.
class X11Connection {
public:
	explicit X11Connection(Display* display);
	~X11Connection();
	X11Connection(const X11Connection&) = delete;
	X11Connection& operator=(const X11Connection&) = delete;

	Display* GetDisplay() const { return fDisplay; }
	// Whether windows' back buffers may lie in memory shared with the server.
	bool SharesMemory() const { return fSharesMemory; }
	const Atoms& GetAtoms() const { return fAtoms; }
	void Register(X11Window* window);
	void Unregister(X11Window* window);
	X11Window* Find(Window window) const;
	// The keyboard comes to this connection (a grab, the focus): what
	// happened to the keys meanwhile went elsewhere, so the keys held now
	// count as held since before (their next presses are repeats), the
	// others as up.
	void TakeHeldKeys();

	int FileDescriptor() const;
	bool NextEvent(be_display_event& event);
	int PollTimeout() const;
	void Flush();
	void Sync();
	status_t QueryPointer(BPoint* screenWhere, uint32* buttons);
	void SetDropAcceptor(be_display_drop_acceptor acceptor, void* cookie);
	status_t StartDrag(uint64 window, const be_display_drag& drag);
	bool IsDragging() const;
	void FinishDrop(uint64 drop, bool performed, int32 action);

private:
	// Events.cpp: from an X event to the table's event, false when the
	// event means nothing to the kit.
	bool _Translate(XEvent& xevent, be_display_event& event);
	bool _TranslateButton(XButtonEvent& button, be_display_event& event);
	bool _TranslateKey(XKeyEvent& key, be_display_event& event);

	Display* fDisplay;
	bool fSharesMemory;
	Atoms fAtoms;
	std::map<Window, X11Window*> fWindows;
	XdndTarget fDropTarget;
	XdndSource fDragSource;
	ClickCounter fClicks;
	// Per key code: presses since the key went down (0: up).
	int32 fKeyPresses[256] = {};
};

} // namespace be::interface::x11

#endif
