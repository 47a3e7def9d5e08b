// One connection to the X server: the windows made on it, event
// translation and drag and drop both ways.
#ifndef BE_INTERFACE_X11_CONNECTION_H
#define BE_INTERFACE_X11_CONNECTION_H

#include "interface/DisplayBackend.h"
#include "interface/x11/Atoms.h"
#include "interface/x11/XdndSource.h"
#include "interface/x11/XdndTarget.h"

#include <X11/Xlib.h>

#include <map>

namespace be::interface::x11 {

class X11Window;

// Xlib's connection to the display DISPLAY names, or null; the process-wide
// setup (threads, error handler) is done before the first.
Display* OpenXDisplay();

// The display backend's functions of these names (Display.cpp).
std::unique_ptr<DisplayConnection> OpenConnection(status_t* status);
status_t QueryScreen(BRect* frame, int32* depth);
status_t RingBell();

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

class X11Connection : public DisplayConnection {
public:
	explicit X11Connection(Display* display);
	~X11Connection() override;

	Display* GetDisplay() const { return fDisplay; }
	const Atoms& GetAtoms() const { return fAtoms; }
	void Register(X11Window* window);
	void Unregister(X11Window* window);
	X11Window* Find(Window window) const;
	// The keyboard comes to this connection (a grab, the focus): what
	// happened to the keys meanwhile went elsewhere, so the keys held now
	// count as held since before (their next presses are repeats), the
	// others as up.
	void TakeHeldKeys();

	int FileDescriptor() const override;
	bool NextEvent(DisplayEvent& event) override;
	int PollTimeout() const override;
	void Flush() override;
	void Sync() override;
	status_t QueryPointer(BPoint* screenWhere, uint32* buttons) override;
	std::unique_ptr<DisplayWindow> CreateWindow(const WindowSpec& spec) override;
	void SetDropAcceptor(DropAcceptor acceptor) override;
	status_t StartDrag(WindowId window, const DragData& data) override;
	bool IsDragging() const override;

private:
	// Events.cpp: from an X event to a DisplayEvent, false when the event
	// means nothing to the kit.
	bool _Translate(XEvent& xevent, DisplayEvent& event);
	bool _TranslateButton(XButtonEvent& button, DisplayEvent& event);
	bool _TranslateKey(XKeyEvent& key, DisplayEvent& event);

	Display* fDisplay;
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
