// A top-level X window with a back buffer (BackBuffer) that the painter
// draws on and Flush() puts on the screen. Drawing client-side spares
// the round trips cairo's X backend makes to probe the server before its
// first frame. What was flushed is mirrored in a pixmap on the server that
// is also the window's background, so the server itself shows the picture
// the moment the window is mapped and whenever part of it is uncovered,
// without waiting for the window's thread.
#ifndef BE_INTERFACE_X11_WINDOW_H
#define BE_INTERFACE_X11_WINDOW_H

#include "interface/DisplayDriver.h"
#include "interface/x11/BackBuffer.h"
#include "interface/x11/CairoPainter.h"

#include <X11/Xlib.h>
#include <cairo.h>

#include <memory>

namespace be::interface::x11 {

class ErrorTrap;
class X11Connection;

// What the table's window handle stands for.
class X11Window {
public:
	X11Window(X11Connection& connection, const be_display_window_spec& spec);
	~X11Window();
	X11Window(const X11Window&) = delete;
	X11Window& operator=(const X11Window&) = delete;

	// B_OK, or why the back buffer could not be made (which was told on
	// standard error); such a window can only go. Whether the server made
	// it is known at the first Show().
	status_t InitCheck() const { return fStatus; }
	uint64 Id() const { return fWindow; }
	// Maps the window. The first time, also waits until the server has
	// made it: B_OK, or why it could not (told on standard error), and the
	// window can only go.
	status_t Show();
	void Hide();
	void MoveTo(BPoint screenPoint);
	void ResizeTo(float width, float height);
	void SetTitle(const char* utf8);
	BRect Frame();
	CairoPainter& GetPainter() { return fPainter; }
	// Clipped to the window.
	void Flush(BRect rect);
	status_t GrabInput();
	void ReleaseInput();

	// The server moved or resized the window; true when the frame changed.
	bool FrameReported(const XConfigureEvent& configure, BRect* frame);
	void Reparented(Window parent) { fParent = parent; }

private:
	void _SetWindowManagerHints(const be_display_window_spec& spec);
	void _SetAtomList(Atom property, const Atom* atoms, int count);
	void _ResizeBuffer(int width, int height);
	void _ResizeMirror(int width, int height);
	status_t _CheckMade(ErrorTrap& trap);
	status_t _Settle();

	X11Connection& fConnection;
	Display* fDisplay;
	Window fWindow;
	std::unique_ptr<BackBuffer> fBuffer;
	Pixmap fMirror = None;
	GC fCopyContext;
	CairoPainter fPainter;
	int fWidth;
	int fHeight;
	BRect fFrame;
	Window fParent;
	bool fGrabbed = false;
	status_t fStatus = B_OK;
	// From the making of the window until its first Show(), on the thread
	// that made it: the server makes it while the first frame is drawn.
	std::unique_ptr<ErrorTrap> fMaking;
};

} // namespace be::interface::x11

#endif
