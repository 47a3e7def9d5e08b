#include "interface/x11/X11Window.h"

#include "interface/x11/Errors.h"
#include "interface/x11/X11Connection.h"

#include <InterfaceDefs.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>

namespace be::interface::x11 {

namespace {

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask
	| PointerMotionMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask
	| FocusChangeMask | EnterWindowMask | LeaveWindowMask | PropertyChangeMask;

// _MOTIF_WM_HINTS, as window managers read it.
struct MotifHints {
	unsigned long flags;
	unsigned long functions;
	unsigned long decorations;
	long inputMode;
	unsigned long status;
};
constexpr unsigned long kMotifFunctions = 1, kMotifDecorations = 2;
constexpr unsigned long kMotifResize = 2, kMotifMove = 4, kMotifMinimize = 8,
	kMotifMaximize = 16, kMotifClose = 32, kMotifAllDecorations = 1;

int PixelSize(float extent)
{
	return std::max(1, int(lroundf(extent)) + 1);
}

bool IsAscii(const char* text)
{
	for (; *text != '\0'; text++) {
		if ((unsigned char)*text >= 0x80)
			return false;
	}
	return true;
}

} // namespace

X11Window::X11Window(X11Connection& connection, const be_display_window_spec& spec)
	:
	fConnection(connection),
	fDisplay(connection.GetDisplay()),
	fWidth(PixelSize(spec.frame.Width())),
	fHeight(PixelSize(spec.frame.Height())),
	fFrame(spec.frame),
	fParent(DefaultRootWindow(fDisplay))
{
	fMaking = std::make_unique<ErrorTrap>(fDisplay);
	XSetWindowAttributes attributes = {};
	attributes.background_pixmap = None;
	attributes.bit_gravity = NorthWestGravity;
	attributes.event_mask = kEventMask;
	attributes.override_redirect = spec.kind == BE_DISPLAY_WINDOW_POP_UP;
	fWindow = XCreateWindow(fDisplay, DefaultRootWindow(fDisplay), int(spec.frame.left),
		int(spec.frame.top), fWidth, fHeight, 0, CopyFromParent, InputOutput, CopyFromParent,
		CWBackPixmap | CWBitGravity | CWEventMask | CWOverrideRedirect, &attributes);
	fCopyContext = XCreateGC(fDisplay, fWindow, 0, nullptr);
	XSetGraphicsExposures(fDisplay, fCopyContext, False);
	_ResizeBuffer(fWidth, fHeight);
	_SetWindowManagerHints(spec);
	SetTitle(spec.title != nullptr ? spec.title : "");
	// Not waited for here: the server makes the window while its first
	// frame is drawn, and Show() learns whether it could. A back buffer
	// the program could not make is known at once.
	if (fBuffer->SurfaceStatus() != CAIRO_STATUS_SUCCESS)
		_Settle();
	if (fStatus == B_OK)
		fConnection.Register(this);
}

status_t X11Window::_Settle()
{
	if (fMaking) {
		fStatus = _CheckMade(*fMaking);
		fMaking.reset();
	}
	return fStatus;
}

// The server answers a window's requests later; a window it could not make
// (or a back buffer too large for the program) must not pass for one.
status_t X11Window::_CheckMade(ErrorTrap& trap)
{
	bool served = trap.Sync();
	cairo_status_t buffer = fBuffer->SurfaceStatus();
	if (served && buffer == CAIRO_STATUS_SUCCESS)
		return B_OK;
	std::string reason = !served ? trap.FirstError() : cairo_status_to_string(buffer);
	ReportOnce("window", "cannot make a window of " + std::to_string(fWidth) + "x"
		+ std::to_string(fHeight) + " pixels: " + reason);
	return (!served && trap.FirstErrorCode() != BadAlloc) ? B_ERROR : B_NO_MEMORY;
}

X11Window::~X11Window()
{
	// The requests freeing what a failed window has may fail in turn.
	_Settle();
	std::optional<ErrorTrap> failed;
	if (fStatus != B_OK)
		failed.emplace(fDisplay);
	fConnection.Unregister(this);
	ReleaseInput();
	fBuffer.reset();
	XFreePixmap(fDisplay, fMirror);
	XFreeGC(fDisplay, fCopyContext);
	XDestroyWindow(fDisplay, fWindow);
	XFlush(fDisplay);
}

void X11Window::_SetAtomList(Atom property, const Atom* atoms, int count)
{
	XChangeProperty(fDisplay, fWindow, property, XA_ATOM, 32, PropModeReplace,
		reinterpret_cast<const unsigned char*>(atoms), count);
}

void X11Window::_SetWindowManagerHints(const be_display_window_spec& spec)
{
	const Atoms& atoms = fConnection.GetAtoms();

	// BeOS places a window by its content: the position asked for is where
	// the content goes (StaticGravity), whatever frame a window manager
	// puts around it, and it is the program's choice, not to be replaced
	// by the manager's own placement.
	XSizeHints* size = XAllocSizeHints();
	size->flags = USPosition | USSize | PPosition | PSize | PWinGravity;
	size->win_gravity = StaticGravity;
	size->x = int(spec.frame.left);
	size->y = int(spec.frame.top);
	size->width = fWidth;
	size->height = fHeight;
	if (!spec.resizable) {
		size->flags |= PMinSize | PMaxSize;
		size->min_width = size->max_width = fWidth;
		size->min_height = size->max_height = fHeight;
	}
	XSetWMNormalHints(fDisplay, fWindow, size);
	XFree(size);

	// The instance is the signature's subtype, the class the whole signature.
	std::string signature = spec.signature != nullptr && spec.signature[0] != '\0'
		? spec.signature : "application/x-vnd.Be-unknown";
	std::string instance = signature.substr(signature.find('/') + 1);
	XClassHint classHint = { instance.data(), signature.data() };
	XSetClassHint(fDisplay, fWindow, &classHint);

	Atom protocols[] = { atoms.WM_DELETE_WINDOW };
	XSetWMProtocols(fDisplay, fWindow, protocols, 1);
	long pid = getpid();
	XChangeProperty(fDisplay, fWindow, atoms._NET_WM_PID, XA_CARDINAL, 32, PropModeReplace,
		reinterpret_cast<unsigned char*>(&pid), 1);

	if (!spec.resizable || !spec.zoomable || !spec.closable) {
		MotifHints motif = { kMotifFunctions | kMotifDecorations,
			kMotifMove | kMotifMinimize | (spec.resizable ? kMotifResize : 0)
				| (spec.zoomable ? kMotifMaximize : 0) | (spec.closable ? kMotifClose : 0),
			kMotifAllDecorations, 0, 0 };
		XChangeProperty(fDisplay, fWindow, atoms._MOTIF_WM_HINTS, atoms._MOTIF_WM_HINTS, 32,
			PropModeReplace, reinterpret_cast<unsigned char*>(&motif), 5);
	}

	Atom type = atoms._NET_WM_WINDOW_TYPE_NORMAL;
	Atom states[2];
	int stateCount = 0;
	switch (spec.kind) {
		case BE_DISPLAY_WINDOW_MODAL:
			type = atoms._NET_WM_WINDOW_TYPE_DIALOG;
			states[stateCount++] = atoms._NET_WM_STATE_MODAL;
			break;
		case BE_DISPLAY_WINDOW_FLOATING:
			type = atoms._NET_WM_WINDOW_TYPE_UTILITY;
			break;
		case BE_DISPLAY_WINDOW_POP_UP:
			type = atoms._NET_WM_WINDOW_TYPE_POPUP_MENU;
			break;
		default:
			break;
	}
	if (spec.keep_above)
		states[stateCount++] = atoms._NET_WM_STATE_ABOVE;
	_SetAtomList(atoms._NET_WM_WINDOW_TYPE, &type, 1);
	if (stateCount > 0)
		_SetAtomList(atoms._NET_WM_STATE, states, stateCount);
	if (spec.owner != 0 && (spec.kind == BE_DISPLAY_WINDOW_MODAL || spec.kind == BE_DISPLAY_WINDOW_FLOATING))
		XSetTransientForHint(fDisplay, fWindow, Window(spec.owner));
}

void X11Window::_ResizeBuffer(int width, int height)
{
	std::unique_ptr<BackBuffer> buffer = BackBuffer::Make(fDisplay, width, height,
		fConnection.SharesMemory());
	// New area shows the panel colour until the views draw it.
	cairo_t* context = cairo_create(buffer->Surface());
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	cairo_set_source_rgb(context, panel.red / 255.0, panel.green / 255.0, panel.blue / 255.0);
	cairo_paint(context);
	if (fBuffer != nullptr) {
		cairo_surface_flush(fBuffer->Surface());
		cairo_set_source_surface(context, fBuffer->Surface(), 0, 0);
		cairo_paint(context);
	}
	cairo_destroy(context);
	fBuffer = std::move(buffer);
	_ResizeMirror(width, height);
	fWidth = width;
	fHeight = height;
	fPainter.SetTarget(fBuffer->Surface());
}

// The mirror follows the buffer: the panel colour, then what it showed.
void X11Window::_ResizeMirror(int width, int height)
{
	Pixmap mirror = XCreatePixmap(fDisplay, fWindow, width, height,
		DefaultDepth(fDisplay, DefaultScreen(fDisplay)));
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	XSetForeground(fDisplay, fCopyContext,
		uint32(panel.red) << 16 | uint32(panel.green) << 8 | panel.blue);
	XFillRectangle(fDisplay, mirror, fCopyContext, 0, 0, width, height);
	if (fMirror != None) {
		XCopyArea(fDisplay, fMirror, mirror, fCopyContext, 0, 0, fWidth, fHeight, 0, 0);
		XFreePixmap(fDisplay, fMirror);
	}
	fMirror = mirror;
	XSetWindowBackgroundPixmap(fDisplay, fWindow, fMirror);
}

status_t X11Window::Show()
{
	XMapRaised(fDisplay, fWindow);
	// The first time the map goes in the round trip that settles the
	// making; a window the server could not make fails it too, after the
	// first error, which is the one told.
	if (fMaking)
		return _Settle();
	XFlush(fDisplay);
	return fStatus;
}

void X11Window::Hide()
{
	XUnmapWindow(fDisplay, fWindow);
	XFlush(fDisplay);
}

void X11Window::MoveTo(BPoint screenPoint)
{
	XMoveWindow(fDisplay, fWindow, int(screenPoint.x), int(screenPoint.y));
	fFrame.OffsetTo(screenPoint);
	XFlush(fDisplay);
}

void X11Window::ResizeTo(float width, float height)
{
	int pixelWidth = PixelSize(width), pixelHeight = PixelSize(height);
	XResizeWindow(fDisplay, fWindow, pixelWidth, pixelHeight);
	_ResizeBuffer(pixelWidth, pixelHeight);
	fFrame.right = fFrame.left + pixelWidth - 1;
	fFrame.bottom = fFrame.top + pixelHeight - 1;
	XFlush(fDisplay);
}

void X11Window::SetTitle(const char* utf8)
{
	const Atoms& atoms = fConnection.GetAtoms();
	const unsigned char* bytes = reinterpret_cast<const unsigned char*>(utf8);
	int length = int(strlen(utf8));
	XChangeProperty(fDisplay, fWindow, atoms._NET_WM_NAME, atoms.UTF8_STRING, 8,
		PropModeReplace, bytes, length);
	// WM_NAME for older window managers: STRING when it is plain ASCII.
	XChangeProperty(fDisplay, fWindow, XA_WM_NAME, IsAscii(utf8) ? XA_STRING : atoms.UTF8_STRING,
		8, PropModeReplace, bytes, length);
	XFlush(fDisplay);
}

BRect X11Window::Frame()
{
	int x, y;
	Window child;
	if (XTranslateCoordinates(fDisplay, fWindow, DefaultRootWindow(fDisplay), 0, 0, &x, &y, &child))
		fFrame = BRect(x, y, x + fWidth - 1, y + fHeight - 1);
	return fFrame;
}

bool X11Window::FrameReported(const XConfigureEvent& configure, BRect* frame)
{
	if (configure.width != fWidth || configure.height != fHeight)
		_ResizeBuffer(configure.width, configure.height);
	// The event's own position, unless a window manager's frame holds the
	// window; then ask where that puts it on screen.
	int x = configure.x, y = configure.y;
	Window child;
	if (!configure.send_event && fParent != DefaultRootWindow(fDisplay))
		XTranslateCoordinates(fDisplay, fWindow, DefaultRootWindow(fDisplay), 0, 0, &x, &y, &child);
	BRect old = fFrame;
	fFrame = BRect(x, y, x + fWidth - 1, y + fHeight - 1);
	*frame = fFrame;
	return fFrame != old;
}

void X11Window::Flush(BRect rect)
{
	int left = std::max(0, int(floorf(rect.left))), top = std::max(0, int(floorf(rect.top)));
	int right = std::min(fWidth - 1, int(ceilf(rect.right)));
	int bottom = std::min(fHeight - 1, int(ceilf(rect.bottom)));
	if (right < left || bottom < top)
		return;
	int width = right - left + 1, height = bottom - top + 1;
	fBuffer->Put(fMirror, fCopyContext, left, top, width, height);
	XCopyArea(fDisplay, fMirror, fWindow, fCopyContext, left, top, width, height, left, top);
	XFlush(fDisplay);
}

status_t X11Window::GrabInput()
{
	// A window just mapped may not be viewable yet; give the server a moment.
	for (int attempt = 0; attempt < 50; attempt++) {
		int pointer = XGrabPointer(fDisplay, fWindow, False,
			ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
			GrabModeAsync, None, None, CurrentTime);
		if (pointer == GrabSuccess) {
			int keyboard = XGrabKeyboard(fDisplay, fWindow, False, GrabModeAsync,
				GrabModeAsync, CurrentTime);
			if (keyboard == GrabSuccess) {
				fGrabbed = true;
				fConnection.TakeHeldKeys();
				return B_OK;
			}
			XUngrabPointer(fDisplay, CurrentTime);
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return B_ERROR;
}

void X11Window::ReleaseInput()
{
	if (!fGrabbed)
		return;
	XUngrabPointer(fDisplay, CurrentTime);
	XUngrabKeyboard(fDisplay, CurrentTime);
	XFlush(fDisplay);
	fGrabbed = false;
}

} // namespace be::interface::x11
