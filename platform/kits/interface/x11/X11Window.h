// A top-level X window with a back buffer in the program's memory that the
// painter draws on and Flush() puts on the screen. Drawing client-side spares
// the round trips cairo's X backend makes to probe the server before its
// first frame. What was flushed is mirrored in a pixmap on the server that
// is also the window's background, so the server itself shows the picture
// the moment the window is mapped and whenever part of it is uncovered,
// without waiting for the window's thread.
#ifndef BE_INTERFACE_X11_WINDOW_H
#define BE_INTERFACE_X11_WINDOW_H

#include "interface/DisplayBackend.h"
#include "interface/x11/CairoPainter.h"

#include <X11/Xlib.h>
#include <cairo.h>

namespace be::interface::x11 {

class X11Connection;

class X11Window : public DisplayWindow {
public:
	X11Window(X11Connection& connection, const WindowSpec& spec);
	~X11Window() override;

	WindowId Id() const override { return fWindow; }
	void Show() override;
	void Hide() override;
	void MoveTo(BPoint screenPoint) override;
	void ResizeTo(float width, float height) override;
	void SetTitle(const std::string& utf8) override;
	BRect Frame() override;
	Painter& GetPainter() override { return fPainter; }
	void Flush(BRect rect) override;
	void FlushAll() override;
	status_t GrabInput() override;
	void ReleaseInput() override;

	// The server moved or resized the window; true when the frame changed.
	bool FrameReported(const XConfigureEvent& configure, BRect* frame);
	void Reparented(Window parent) { fParent = parent; }

private:
	void _SetWindowManagerHints(const WindowSpec& spec);
	void _SetAtomList(Atom property, const Atom* atoms, int count);
	void _ResizeBuffer(int width, int height);
	void _ResizeMirror(int width, int height);

	X11Connection& fConnection;
	Display* fDisplay;
	Window fWindow;
	cairo_surface_t* fSurface = nullptr;
	Pixmap fMirror = None;
	GC fCopyContext;
	CairoPainter fPainter;
	int fWidth;
	int fHeight;
	BRect fFrame;
	Window fParent;
	bool fGrabbed = false;
};

} // namespace be::interface::x11

#endif
