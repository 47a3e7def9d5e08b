// A window's back buffer: the cairo image the painter draws on, and how its
// pixels reach a drawable on the server. Where the server can map it
// (MIT-SHM on a local display) a large image lies in a shared memory
// segment and the server reads it in place; a whole window's frame (some
// 2 MB at 800 x 600) then no longer goes through the socket. Elsewhere, and
// for small images, it is the program's own memory, sent with XPutImage.
// The segment of a shared buffer that goes is kept for the next one that
// fits in it (one such spare per program).
#ifndef BE_INTERFACE_X11_BACK_BUFFER_H
#define BE_INTERFACE_X11_BACK_BUFFER_H

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <cairo.h>

#include <memory>
#include <mutex>

namespace be::interface::x11 {

// libXext keeps each display's state of an extension in a list whose
// last-used entry it reads without a lock: a display closed on one thread
// while another thread makes a shared-memory call frees that entry under
// the caller. Those calls, and the closing of every connection, take this.
std::mutex& ExtensionLock();

// Whether the server maps the program's shared memory: asked once per
// connection, with a round trip, so that no window need wait for it.
bool ServerMapsSharedMemory(Display* display);

class BackBuffer {
public:
	// Its pixels are undefined until painted (a shared buffer may have
	// the memory another had); check SurfaceStatus(). shared: what
	// ServerMapsSharedMemory() answered for the display.
	static std::unique_ptr<BackBuffer> Make(Display* display, int width, int height,
		bool shared);
	~BackBuffer();
	BackBuffer(const BackBuffer&) = delete;
	BackBuffer& operator=(const BackBuffer&) = delete;

	cairo_surface_t* Surface() const { return fSurface; }
	cairo_status_t SurfaceStatus() const { return cairo_surface_status(fSurface); }
	// Sends the rectangle's pixels to the same place of target.
	void Put(Drawable target, GC context, int x, int y, int width, int height);

private:
	BackBuffer(Display* display, cairo_surface_t* surface);
	bool _Share(int width, int height);
	// A new segment of size bytes, its pages taken, for fShared.
	bool _MakeSegment(size_t size);
	void _Release();

	Display* fDisplay;
	cairo_surface_t* fSurface = nullptr;
	XShmSegmentInfo fSegment = {};
	size_t fSegmentSize = 0;  // may exceed the image, in a spare reused
	XImage* fShared = nullptr;
};

} // namespace be::interface::x11

#endif
