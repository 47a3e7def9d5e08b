// The display backend beneath BWindow and BView: connections to the display
// server, top-level windows with a back buffer, painting, fonts and drag and
// drop. Nothing here names the window system; the one implementation lives
// in interface/x11/.
//
// Threading: a connection and everything made from it belong to one thread
// at a time (each BWindow opens its own; the prepared one is handed over
// once). The free functions may be called from any thread. Windows must go before their connection.
#ifndef BE_INTERFACE_DISPLAY_BACKEND_H
#define BE_INTERFACE_DISPLAY_BACKEND_H

#include <GraphicsDefs.h>
#include <Rect.h>
#include <SupportDefs.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace be::interface {

// A top-level window as the display server names it.
typedef uint64 WindowId;

// The MIME type under which the platform's own windows exchange a flattened
// BMessage by drag and drop, beside text/uri-list for everyone else.
extern const char* const kPrivateDragType;

struct DisplayEvent {
	enum Type {
		kExpose,          // rect: damaged area, window coordinates
		kMouseDown,       // where, screenWhere, buttons (after), modifiers, clicks
		kMouseUp,         // where, screenWhere, buttons (after), modifiers
		kMouseMoved,      // where, screenWhere, buttons, modifiers
		kMouseWheel,      // wheelDelta: lines, positive down or right
		kMouseEntered,    // where, screenWhere
		kMouseExited,     // where, screenWhere
		kKeyDown,         // bytes (UTF-8 or a B_* key byte), rawKey, modifiers
		kKeyUp,
		kFrameChanged,    // rect: the window's frame in screen coordinates
		kActivated,       // focus came to the window
		kDeactivated,
		kCloseRequested,  // the user asked the window manager to close it
		kDrop,            // screenWhere, where; paths or message
	};

	Type type = kExpose;
	WindowId window = 0;
	bigtime_t when = 0;           // display server time, microseconds
	BRect rect;
	BPoint where;                 // window coordinates
	BPoint screenWhere;           // screen coordinates
	uint32 buttons = 0;           // B_PRIMARY_MOUSE_BUTTON ...
	uint32 modifiers = 0;         // B_SHIFT_KEY ...
	int32 clicks = 0;             // 1, 2, 3 ... for kMouseDown
	BPoint wheelDelta;
	std::string bytes;            // kKeyDown/kKeyUp
	int32 rawKey = 0;             // the key's code; B_F1_KEY... for function keys
	// kKeyDown: 0 for a press, the count of repeats while the key is held;
	// a key already held when a window grabbed the input repeats from 1.
	int32 repeat = 0;
	std::vector<std::string> paths;   // kDrop of files
	std::string message;          // kDrop of kPrivateDragType: the flattened bytes
};

// How a top-level window looks and behaves toward the window manager.
struct WindowSpec {
	enum Kind {
		kNormal,
		kModal,     // transient for `owner`, marked modal, a dialog
		kFloating,  // transient for `owner`, a utility window
		kPopUp,     // not managed at all (menus); shown where asked
	};

	BRect frame;              // content area in screen coordinates, inclusive
	std::string title;        // UTF-8
	std::string signature;    // the application's, for the window class
	Kind kind = kNormal;
	bool resizable = true;
	bool zoomable = true;
	bool closable = true;
	bool keepAbove = false;
	WindowId owner = 0;       // for kModal and kFloating
};

struct FontDescription {
	std::string family = "DejaVu Sans";
	float size = 12.0f;
	bool bold = false;
};

struct FontMetrics {
	float ascent = 0;
	float descent = 0;
	float leading = 0;
};

// Pixels in any space a BBitmap holds.
struct PixelBuffer {
	const void* bits = nullptr;
	int32 bytesPerRow = 0;
	int32 width = 0;
	int32 height = 0;
	color_space space = B_NO_COLOR_SPACE;
};

// Draws onto a window's back buffer in BeOS pixel geometry: integer
// coordinates fall on pixel centres, shapes are not anti-aliased, and text is.
class Painter {
public:
	virtual ~Painter() = default;

	virtual void SetHighColor(rgb_color color) = 0;
	virtual void SetLowColor(rgb_color color) = 0;
	virtual void SetDrawingMode(drawing_mode mode) = 0;
	virtual void SetPenSize(float size) = 0;
	virtual void SetFont(const FontDescription& font) = 0;

	// Saved and restored state: origin and clipping.
	virtual void PushState() = 0;
	virtual void PopState() = 0;
	virtual void SetOrigin(BPoint origin) = 0;   // moves later coordinates, relative
	virtual void ClipToRect(BRect rect) = 0;     // intersects with the current clip

	virtual void StrokeLine(BPoint from, BPoint to) = 0;
	virtual void StrokeRect(BRect rect) = 0;
	virtual void FillRect(BRect rect) = 0;
	virtual void StrokeEllipse(BRect rect) = 0;
	virtual void FillEllipse(BRect rect) = 0;

	// The baseline runs along the bottom edge of row `baseline.y`: letters
	// without descenders end on that row. Returns the escapement.
	virtual float DrawString(const char* utf8, BPoint baseline) = 0;

	// B_OP_COPY draws transparent pixels in the low colour, B_OP_ALPHA
	// blends by the pixels' alpha, every other mode skips transparent
	// pixels. `source` is scaled onto `dest` when their sizes differ.
	virtual void DrawPixels(const PixelBuffer& pixels, BRect source, BRect dest) = 0;
};

class DisplayWindow {
public:
	virtual ~DisplayWindow() = default;

	virtual WindowId Id() const = 0;
	virtual void Show() = 0;
	virtual void Hide() = 0;
	virtual void MoveTo(BPoint screenPoint) = 0;
	virtual void ResizeTo(float width, float height) = 0;  // BRect Width()/Height()
	virtual void SetTitle(const std::string& utf8) = 0;
	// Where the window's content is on screen, as the server last reported.
	virtual BRect Frame() = 0;

	virtual Painter& GetPainter() = 0;
	// Puts what was painted onto the screen.
	virtual void Flush(BRect rect) = 0;
	virtual void FlushAll() = 0;

	// For pop-up menus: all pointer and keyboard events come to this window
	// until released, so that a click outside it can close it. Keys held
	// at the grab report their later presses as repeats (kKeyDown's
	// repeat), since their first press went to someone else.
	virtual status_t GrabInput() = 0;
	virtual void ReleaseInput() = 0;
};

// Asked for each position of a drag over a window: does the point (window
// coordinates) take a drop?
typedef std::function<bool(WindowId window, BPoint where)> DropAcceptor;

struct DragData {
	std::vector<std::string> paths;   // offered as text/uri-list
	std::string message;              // offered as kPrivateDragType when not empty
};

class DisplayConnection {
public:
	virtual ~DisplayConnection() = default;

	// Poll this together with the looper's own queue; call NextEvent()
	// until it returns false before polling again.
	virtual int FileDescriptor() const = 0;
	virtual bool NextEvent(DisplayEvent& event) = 0;
	// Milliseconds until NextEvent() has timed work to do (a drag that
	// waits for its target), or -1.
	virtual int PollTimeout() const = 0;
	virtual void Flush() = 0;
	// Returns once the server has carried out everything sent so far.
	virtual void Sync() = 0;
	// Where the pointer is now, in screen coordinates, and the buttons held.
	virtual status_t QueryPointer(BPoint* screenWhere, uint32* buttons) = 0;

	virtual std::unique_ptr<DisplayWindow> CreateWindow(const WindowSpec& spec) = 0;

	virtual void SetDropAcceptor(DropAcceptor acceptor) = 0;
	// Starts dragging from `window` while a mouse button is held; the drag
	// follows the pointer and drops where the button is released.
	virtual status_t StartDrag(WindowId window, const DragData& data) = 0;
	virtual bool IsDragging() const = 0;
};

// Opens a connection to the display named by DISPLAY. On failure returns
// null, sets *status, and the first failure of the process prints
// "cannot open display <name>" on standard error. The first call takes the
// connection PrepareDisplay() opened, waiting for it if need be.
std::unique_ptr<DisplayConnection> OpenDisplayConnection(status_t* status);

// Loads the display driver, opens a connection and readies the fonts on
// threads of their own while the application gets going, so that its first
// window finds them waiting: the connection for OpenDisplayConnection(), the
// fonts' faces and their printable ASCII glyphs in the caches drawing uses.
// Does nothing without DISPLAY, or when called again. The process waits for
// the threads on exit. The environment must not change meanwhile.
void PrepareDisplay(const std::vector<FontDescription>& fonts);

// The screen's frame and depth through a short connection of its own;
// B_ERROR without a display.
status_t QueryScreen(BRect* frame, int32* depth);
// Rings the display's bell; B_ERROR without a display.
status_t RingBell();

// Font measurement, without a display.
float MeasureString(const FontDescription& font, const char* utf8);
FontMetrics MeasureFont(const FontDescription& font);

} // namespace be::interface

#endif
