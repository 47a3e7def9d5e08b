// The X11 driver's table, all libbe asks of this module: each entry hands
// the call to the connection, window or painter its handle stands for.
#include "interface/DisplayDriver.h"

#include "interface/x11/Fonts.h"
#include "interface/x11/X11Connection.h"
#include "interface/x11/X11Window.h"

namespace x11 = be::interface::x11;
using x11::CairoPainter;
using x11::X11Connection;
using x11::X11Window;

namespace {

// The handles are the objects' addresses; libbe never looks inside.
X11Connection& C(be_display_connection* connection)
{
	return *reinterpret_cast<X11Connection*>(connection);
}

X11Window& W(be_display_window* window)
{
	return *reinterpret_cast<X11Window*>(window);
}

// A window owns its painter, so the painting entries take the window's handle and there is no
// separate painter handle to create or delete.
CairoPainter& P(be_display_window* window)
{
	return W(window).GetPainter();
}

be_display_connection* OpenConnection(status_t* status)
{
	// Qualified, because the bare name would find this function itself. A failed open gives a null
	// handle, with the reason in status.
	return reinterpret_cast<be_display_connection*>(x11::OpenConnection(status));
}

be_display_window* CreateWindow(be_display_connection* connection,
	const be_display_window_spec* spec, status_t* status)
{
	// The constructor cannot return a failure, so InitCheck() is asked right after it. The spec is
	// dereferenced here and must not be null.
	X11Window* window = new X11Window(C(connection), *spec);
	*status = window->InitCheck();
	if (*status != B_OK) {
		// The half-made window is deleted here: on failure the caller gets null and has nothing to
		// destroy, only the status to read.
		delete window;
		return nullptr;
	}
	return reinterpret_cast<be_display_window*>(window);
}

// Filled by position, so the order must be that of the fields in be_display_driver_table. Swapping
// two entries of the same type, such as StrokeRect and FillRect, still compiles and calls the
// wrong one. The lambdas capture nothing, which lets them convert to plain function pointers; what
// they work on comes in through the handle. Connection entries come first, then windows, painting,
// and last the services that take no handle.
const be_display_driver_table kTable = {
	x11::PrepareProcess,
	OpenConnection,
	[](be_display_connection* c) { delete &C(c); },
	[](be_display_connection* c) { return C(c).FileDescriptor(); },
	[](be_display_connection* c, be_display_event* event) { return C(c).NextEvent(*event); },
	[](be_display_connection* c) { return C(c).PollTimeout(); },
	[](be_display_connection* c) { C(c).Flush(); },
	[](be_display_connection* c) { C(c).Sync(); },
	[](be_display_connection* c, BPoint* where, uint32* buttons) {
		return C(c).QueryPointer(where, buttons);
	},
	[](be_display_connection* c, be_display_drop_acceptor acceptor, void* cookie) {
		C(c).SetDropAcceptor(acceptor, cookie);
	},
	[](be_display_connection* c, uint64 window, const be_display_drag* drag) {
		// The source window is given by number here, not by handle. The drag is dereferenced and
		// must not be null.
		return C(c).StartDrag(window, *drag);
	},
	[](be_display_connection* c) { return C(c).IsDragging(); },
	[](be_display_connection* c, uint64 drop, bool performed, int32 action) {
		C(c).FinishDrop(drop, performed, action);
	},

	CreateWindow,
	[](be_display_window* w) { delete &W(w); },
	[](be_display_window* w) { return W(w).Id(); },
	[](be_display_window* w) { return W(w).Show(); },
	[](be_display_window* w) { W(w).Hide(); },
	[](be_display_window* w, BPoint where) { W(w).MoveTo(where); },
	[](be_display_window* w, float width, float height) { W(w).ResizeTo(width, height); },
	[](be_display_window* w, const char* title) { W(w).SetTitle(title); },
	[](be_display_window* w) { return W(w).Frame(); },
	[](be_display_window* w, BRect rect) { W(w).Flush(rect); },
	[](be_display_window* w) { return W(w).GrabInput(); },
	[](be_display_window* w) { W(w).ReleaseInput(); },

	[](be_display_window* w, rgb_color color) { P(w).SetHighColor(color); },
	[](be_display_window* w, rgb_color color) { P(w).SetLowColor(color); },
	[](be_display_window* w, drawing_mode mode) { P(w).SetDrawingMode(mode); },
	[](be_display_window* w, float size) { P(w).SetPenSize(size); },
	[](be_display_window* w, const be_display_font* font) { P(w).SetFont(*font); },
	[](be_display_window* w) { P(w).PushState(); },
	[](be_display_window* w) { P(w).PopState(); },
	[](be_display_window* w, BPoint origin) { P(w).SetOrigin(origin); },
	[](be_display_window* w, BRect rect) { P(w).ClipToRect(rect); },
	[](be_display_window* w, BPoint from, BPoint to) { P(w).StrokeLine(from, to); },
	[](be_display_window* w, BRect rect) { P(w).StrokeRect(rect); },
	[](be_display_window* w, BRect rect) { P(w).FillRect(rect); },
	[](be_display_window* w, BRect rect) { P(w).StrokeEllipse(rect); },
	[](be_display_window* w, BRect rect) { P(w).FillEllipse(rect); },
	[](be_display_window* w, const char* utf8, BPoint baseline) {
		// Hands back the string's advance width, which tells the caller where following text would
		// start.
		return P(w).DrawString(utf8, baseline);
	},
	[](be_display_window* w, const be_display_pixels* pixels, BRect source, BRect dest) {
		P(w).DrawPixels(*pixels, source, dest);
	},

	x11::QueryScreen,
	x11::RingBell,
	x11::QueryDisplayPointer,
	[](const be_display_font* font, const char* utf8) { return x11::MeasureString(*font, utf8); },
	[](const be_display_font* font) { return x11::MeasureFont(*font); },
	[](const be_display_font* font) { x11::WarmFont(*font); },
};

} // namespace

// C linkage keeps the name unmangled, so that it can be looked up by that name, and default
// visibility exports it even where the module is built with hidden symbols.
extern "C" __attribute__((visibility("default"))) const be_display_driver_table* be_display_driver()
{
	// The table is a constant of this module: the caller must not free it, nor use it once the
	// module is unloaded.
	return &kTable;
}
