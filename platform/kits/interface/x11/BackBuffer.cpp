#include "interface/x11/BackBuffer.h"

#include "interface/x11/Errors.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

namespace be::interface::x11 {

namespace {

// cairo's RGB24 pixels are 32-bit words in the machine's byte order, red in
// bits 16-23: what a 24-bit TrueColor visual of 32 bits per pixel holds.
bool VisualMatchesCairo(Display* display)
{
	const int screen = DefaultScreen(display);
	const Visual* visual = DefaultVisual(display, screen);
	return DefaultDepth(display, screen) == 24 && visual->red_mask == 0xff0000
		&& visual->green_mask == 0x00ff00 && visual->blue_mask == 0x0000ff;
}

// The buffer as Xlib sees it, for XPutImage.
XImage BufferImage(cairo_surface_t* surface, int depth)
{
	XImage image = {};
	image.width = cairo_image_surface_get_width(surface);
	image.height = cairo_image_surface_get_height(surface);
	image.format = ZPixmap;
	image.data = reinterpret_cast<char*>(cairo_image_surface_get_data(surface));
	image.byte_order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
	image.bitmap_unit = 32;
	image.bitmap_bit_order = image.byte_order;
	image.bitmap_pad = 32;
	image.depth = depth;
	image.bytes_per_line = cairo_image_surface_get_stride(surface);
	image.bits_per_pixel = 32;
	image.red_mask = 0xff0000;
	image.green_mask = 0x00ff00;
	image.blue_mask = 0x0000ff;
	XInitImage(&image);
	return image;
}

// The segment of the last shared buffer that went, kept for the next one
// that fits in it: a new segment's pages cost the program some 2 ms at
// 800 x 600 (taken one at a time by the kernel), and the server as much
// again when it first reads them; a folder window opened after another
// closed pays neither. One is kept, no more: an idle program holds one
// window's pixels. Under ExtensionLock().
struct SpareSegment {
	int shmid = -1;
	char* address = nullptr;
	size_t size = 0;
};
SpareSegment sSpare;

// Under ExtensionLock(): the spare, if its size is enough.
bool TakeSpare(size_t size, SpareSegment* segment)
{
	if (sSpare.address == nullptr || sSpare.size < size)
		return false;
	*segment = sSpare;
	sSpare = {};
	return true;
}

// Under ExtensionLock(): the segment, detached from every display, kept
// as the spare in place of the one before.
void KeepSpare(const SpareSegment& segment)
{
	if (sSpare.address != nullptr)
		shmdt(sSpare.address);
	sSpare = segment;
}

} // namespace

std::mutex& ExtensionLock()
{
	static std::mutex* lock = new std::mutex;
	return *lock;
}

bool ServerMapsSharedMemory(Display* display)
{
	std::lock_guard<std::mutex> extension(ExtensionLock());
	if (!VisualMatchesCairo(display) || !XShmQueryExtension(display))
		return false;
	XShmSegmentInfo segment = {};
	segment.shmid = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
	if (segment.shmid < 0)
		return false;
	segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
	shmctl(segment.shmid, IPC_RMID, nullptr);
	if (segment.shmaddr == reinterpret_cast<char*>(-1))
		return false;
	segment.readOnly = True;
	// A remote server cannot attach it: that is no error of the program.
	bool attached;
	{
		ErrorTrap trap(display);
		XShmAttach(display, &segment);
		attached = trap.Sync();
		if (attached)
			XShmDetach(display, &segment);
	}
	shmdt(segment.shmaddr);
	return attached;
}

std::unique_ptr<BackBuffer> BackBuffer::Make(Display* display, int width, int height,
	bool shared)
{
	// Making and attaching a segment costs more than sending a small
	// buffer's pixels (a menu's, an alert's) through the socket.
	constexpr size_t kSmallestShared = 256 * 1024;
	shared = shared && size_t(width) * size_t(height) * 4 >= kSmallestShared;
	std::unique_ptr<BackBuffer> buffer(new BackBuffer(display, nullptr));
	if (!shared || !buffer->_Share(width, height))
		buffer->fSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
	return buffer;
}

BackBuffer::BackBuffer(Display* display, cairo_surface_t* surface)
	:
	fDisplay(display),
	fSurface(surface)
{
}

BackBuffer::~BackBuffer()
{
	cairo_surface_destroy(fSurface);
	if (fShared == nullptr)
		return;
	// Once the server has carried out the puts sent before the detach, the
	// next buffer may write the segment: the round trip waits for that.
	std::lock_guard<std::mutex> extension(ExtensionLock());
	XShmDetach(fDisplay, &fSegment);
	XSync(fDisplay, False);
	KeepSpare({ fSegment.shmid, fSegment.shmaddr, fSegmentSize });
	fSegment.shmaddr = nullptr;
	_Release();
}

// A segment of the buffer's size, attached by the server, or false (and
// nothing left over).
bool BackBuffer::_Share(int width, int height)
{
	std::lock_guard<std::mutex> extension(ExtensionLock());
	const int screen = DefaultScreen(fDisplay);
	const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
	XImage* image = XShmCreateImage(fDisplay, DefaultVisual(fDisplay, screen),
		DefaultDepth(fDisplay, screen), ZPixmap, nullptr, &fSegment, width, height);
	if (image == nullptr)
		return false;
	fShared = image;
	if (image->bits_per_pixel != 32 || image->bytes_per_line != stride) {
		_Release();
		return false;
	}
	const size_t size = size_t(stride) * size_t(height);
	SpareSegment spare;
	if (TakeSpare(size, &spare)) {
		fSegment.shmid = spare.shmid;
		fSegment.shmaddr = image->data = spare.address;
		fSegmentSize = spare.size;
	} else if (!_MakeSegment(size)) {
		_Release();
		return false;
	}
	fSegment.readOnly = True;
	XShmAttach(fDisplay, &fSegment);
	fSurface = cairo_image_surface_create_for_data(
		reinterpret_cast<unsigned char*>(fSegment.shmaddr), CAIRO_FORMAT_RGB24, width, height,
		stride);
	return true;
}

bool BackBuffer::_MakeSegment(size_t size)
{
	fSegment.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
	if (fSegment.shmid < 0)
		return false;
	void* address = shmat(fSegment.shmid, nullptr, 0);
	// Marked for removal at once, it goes when both sides have let it go,
	// also when the program ends without detaching. (The server, and a
	// later buffer's display, can still attach it while this program
	// has it: Linux allows that.)
	shmctl(fSegment.shmid, IPC_RMID, nullptr);
	if (address == reinterpret_cast<void*>(-1))
		return false;
	// The segment's pages at once, in one call: taken one fault at a time
	// as the first frame is drawn they cost half again as much. Kernels
	// before 5.14 do not know the advice; the faults then do it.
	madvise(address, size, MADV_POPULATE_WRITE);
	fSegment.shmaddr = fShared->data = static_cast<char*>(address);
	fSegmentSize = size;
	return true;
}

void BackBuffer::_Release()
{
	fShared->data = nullptr;
	XDestroyImage(fShared);
	fShared = nullptr;
	if (fSegment.shmaddr != nullptr)
		shmdt(fSegment.shmaddr);
	fSegment = {};
}

void BackBuffer::Put(Drawable target, GC context, int x, int y, int width, int height)
{
	cairo_surface_flush(fSurface);
	if (fShared != nullptr) {
		std::lock_guard<std::mutex> extension(ExtensionLock());
		XShmPutImage(fDisplay, target, context, fShared, x, y, x, y, width, height, False);
		return;
	}
	XImage image = BufferImage(fSurface, DefaultDepth(fDisplay, DefaultScreen(fDisplay)));
	XPutImage(fDisplay, target, context, &image, x, y, x, y, width, height);
}

} // namespace be::interface::x11
