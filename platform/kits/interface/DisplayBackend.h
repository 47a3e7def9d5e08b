// The display backend beneath BWindow and BView, as the kit uses it:
// connections to the display server, top-level windows with a back buffer,
// painting, fonts and drag and drop. Nothing here names the window system.
//
// These classes are the kit's own handles on the driver's table
// (DisplayDriver.h): whatever includes this header makes its own copy of
// them, so that only the table's plain data passes between the images.
//
// Threading: a connection and everything made from it belong to one thread
// at a time (each BWindow opens its own; the prepared one is handed over
// once). The free functions may be called from any thread. Windows must go
// before their connection.
#ifndef BE_INTERFACE_DISPLAY_BACKEND_H
#define BE_INTERFACE_DISPLAY_BACKEND_H

#include "interface/DisplayDriver.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace be::interface {

// A top-level window as the display server names it.
typedef uint64 WindowId;

inline constexpr const char* kPrivateDragType = BE_DISPLAY_PRIVATE_DRAG_TYPE;

// The loaded driver's table, loading it on first use; null when it cannot
// be loaded (the reason went to standard error).
const be_display_driver_table* display_driver();

// The connection PrepareDisplay() opened, waiting for it if need be, and
// the next one is opened meanwhile; null when nothing was prepared or it
// failed.
be_display_connection* take_prepared_display_connection();

struct DisplayEvent {
	enum Type {
		kExpose = BE_DISPLAY_EXPOSE,
		kMouseDown = BE_DISPLAY_MOUSE_DOWN,
		kMouseUp = BE_DISPLAY_MOUSE_UP,
		kMouseMoved = BE_DISPLAY_MOUSE_MOVED,
		kMouseWheel = BE_DISPLAY_MOUSE_WHEEL,
		kMouseEntered = BE_DISPLAY_MOUSE_ENTERED,
		kMouseExited = BE_DISPLAY_MOUSE_EXITED,
		kKeyDown = BE_DISPLAY_KEY_DOWN,
		kKeyUp = BE_DISPLAY_KEY_UP,
		kFrameChanged = BE_DISPLAY_FRAME_CHANGED,
		kActivated = BE_DISPLAY_ACTIVATED,
		kDeactivated = BE_DISPLAY_DEACTIVATED,
		kCloseRequested = BE_DISPLAY_CLOSE_REQUESTED,
		kDrop = BE_DISPLAY_DROP,
	};

	// The fields as be_display_event describes them.
	Type type = kExpose;
	WindowId window = 0;
	bigtime_t when = 0;
	BRect rect;
	BPoint where;
	BPoint screenWhere;
	uint32 buttons = 0;
	uint32 modifiers = 0;
	int32 clicks = 0;
	BPoint wheelDelta;
	std::string bytes;
	int32 rawKey = 0;
	int32 repeat = 0;
	std::vector<std::string> paths;   // kDrop of files
	std::string message;              // kDrop of kPrivateDragType: the flattened bytes
	int32 dropAction = BE_DISPLAY_DROP_COPY;  // kDrop of files
	uint64 drop = 0;                          // kDrop of files: for FinishDrop

	explicit DisplayEvent() = default;
	explicit DisplayEvent(const be_display_event& event)
		:
		type(Type(event.type)), window(event.window), when(event.when), rect(event.rect),
		where(event.where), screenWhere(event.screen_where), buttons(event.buttons),
		modifiers(event.modifiers), clicks(event.clicks), wheelDelta(event.wheel_delta),
		bytes(event.bytes), rawKey(event.raw_key), repeat(event.repeat),
		paths(event.paths, event.paths + event.path_count),
		message(event.message != nullptr ? std::string(event.message, event.message_size) : ""),
		dropAction(event.drop_action),
		drop(event.drop)
	{
	}
};

// How a top-level window looks and behaves toward the window manager.
struct WindowSpec {
	enum Kind {
		kNormal = BE_DISPLAY_WINDOW_NORMAL,
		kModal = BE_DISPLAY_WINDOW_MODAL,
		kFloating = BE_DISPLAY_WINDOW_FLOATING,
		kPopUp = BE_DISPLAY_WINDOW_POP_UP,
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

	// Borrows the family for as long as this description lives.
	be_display_font ForDriver() const { return { family.c_str(), size, bold }; }
};

typedef be_display_font_metrics FontMetrics;

// Pixels in any space a BBitmap holds.
typedef be_display_pixels PixelBuffer;

// Draws onto a window's back buffer (see the table's painting functions).
class Painter {
public:
	Painter(const be_display_driver_table* driver, be_display_window* window)
		: fDriver(driver), fWindow(window) {}

	void SetHighColor(rgb_color color) { fDriver->set_high_color(fWindow, color); }
	void SetLowColor(rgb_color color) { fDriver->set_low_color(fWindow, color); }
	void SetDrawingMode(drawing_mode mode) { fDriver->set_drawing_mode(fWindow, mode); }
	void SetPenSize(float size) { fDriver->set_pen_size(fWindow, size); }
	void SetFont(const FontDescription& font)
	{
		be_display_font described = font.ForDriver();
		fDriver->set_font(fWindow, &described);
	}

	void PushState() { fDriver->push_state(fWindow); }
	void PopState() { fDriver->pop_state(fWindow); }
	void SetOrigin(BPoint origin) { fDriver->set_origin(fWindow, origin); }
	void ClipToRect(BRect rect) { fDriver->clip_to_rect(fWindow, rect); }

	void StrokeLine(BPoint from, BPoint to) { fDriver->stroke_line(fWindow, from, to); }
	void StrokeRect(BRect rect) { fDriver->stroke_rect(fWindow, rect); }
	void FillRect(BRect rect) { fDriver->fill_rect(fWindow, rect); }
	void StrokeEllipse(BRect rect) { fDriver->stroke_ellipse(fWindow, rect); }
	void FillEllipse(BRect rect) { fDriver->fill_ellipse(fWindow, rect); }
	float DrawString(const char* utf8, BPoint baseline)
	{
		return fDriver->draw_string(fWindow, utf8, baseline);
	}
	void DrawPixels(const PixelBuffer& pixels, BRect source, BRect dest)
	{
		fDriver->draw_pixels(fWindow, &pixels, source, dest);
	}

private:
	const be_display_driver_table* fDriver;
	be_display_window* fWindow;
};

class DisplayWindow {
public:
	DisplayWindow(const be_display_driver_table* driver, be_display_window* window)
		: fDriver(driver), fWindow(window), fPainter(driver, window) {}
	~DisplayWindow() { fDriver->destroy_window(fWindow); }
	DisplayWindow(const DisplayWindow&) = delete;
	DisplayWindow& operator=(const DisplayWindow&) = delete;

	WindowId Id() const { return fDriver->window_id(fWindow); }
	// B_OK, or why the server could not make the window: then it can only
	// go.
	status_t Show() { return fDriver->show_window(fWindow); }
	void Hide() { fDriver->hide_window(fWindow); }
	void MoveTo(BPoint screenPoint) { fDriver->move_window(fWindow, screenPoint); }
	// BRect Width()/Height()
	void ResizeTo(float width, float height) { fDriver->resize_window(fWindow, width, height); }
	void SetTitle(const std::string& utf8) { fDriver->set_window_title(fWindow, utf8.c_str()); }
	BRect Frame() { return fDriver->window_frame(fWindow); }

	Painter& GetPainter() { return fPainter; }
	void Flush(BRect rect) { fDriver->flush_window(fWindow, rect); }
	void FlushAll() { Flush(BRect(0, 0, 1e6f, 1e6f)); }

	status_t GrabInput() { return fDriver->grab_input(fWindow); }
	void ReleaseInput() { fDriver->release_input(fWindow); }

private:
	const be_display_driver_table* fDriver;
	be_display_window* fWindow;
	Painter fPainter;
};

typedef std::function<bool(WindowId window, BPoint where)> DropAcceptor;

struct DragData {
	std::vector<std::string> paths;   // offered as text/uri-list
	std::string message;              // offered as kPrivateDragType when not empty
};

class DisplayConnection {
public:
	DisplayConnection(const be_display_driver_table* driver, be_display_connection* connection)
		: fDriver(driver), fConnection(connection) {}
	~DisplayConnection() { fDriver->close_connection(fConnection); }
	DisplayConnection(const DisplayConnection&) = delete;
	DisplayConnection& operator=(const DisplayConnection&) = delete;

	int FileDescriptor() const { return fDriver->file_descriptor(fConnection); }
	bool NextEvent(DisplayEvent& event)
	{
		be_display_event next;
		if (!fDriver->next_event(fConnection, &next))
			return false;
		event = DisplayEvent(next);
		return true;
	}
	int PollTimeout() const { return fDriver->poll_timeout(fConnection); }
	void Flush() { fDriver->flush(fConnection); }
	void Sync() { fDriver->sync(fConnection); }
	status_t QueryPointer(BPoint* screenWhere, uint32* buttons)
	{
		return fDriver->query_pointer(fConnection, screenWhere, buttons);
	}

	// Null when the server could not make the window, with *status saying why.
	std::unique_ptr<DisplayWindow> CreateWindow(const WindowSpec& spec,
		status_t* status = nullptr)
	{
		be_display_window_spec described = { spec.frame, spec.title.c_str(),
			spec.signature.c_str(), spec.kind, spec.resizable, spec.zoomable, spec.closable,
			spec.keepAbove, spec.owner };
		status_t result;
		be_display_window* window = fDriver->create_window(fConnection, &described, &result);
		if (status != nullptr)
			*status = result;
		if (window == nullptr)
			return nullptr;
		return std::make_unique<DisplayWindow>(fDriver, window);
	}

	void SetDropAcceptor(DropAcceptor acceptor)
	{
		fAcceptor = std::move(acceptor);
		fDriver->set_drop_acceptor(fConnection, fAcceptor ? &_Accepts : nullptr, this);
	}
	status_t StartDrag(WindowId window, const DragData& data)
	{
		std::vector<const char*> paths;
		for (const std::string& path : data.paths)
			paths.push_back(path.c_str());
		be_display_drag drag = { paths.data(), int32(paths.size()), data.message.data(),
			data.message.size() };
		return fDriver->start_drag(fConnection, window, &drag);
	}
	bool IsDragging() const { return fDriver->is_dragging(fConnection); }
	void FinishDrop(uint64 drop, bool performed, int32 action)
	{
		fDriver->finish_drop(fConnection, drop, performed, action);
	}

private:
	static bool _Accepts(void* cookie, uint64 window, BPoint where)
	{
		return static_cast<DisplayConnection*>(cookie)->fAcceptor(window, where);
	}

	const be_display_driver_table* fDriver;
	be_display_connection* fConnection;
	DropAcceptor fAcceptor;
};

// Opens a connection to the display named by DISPLAY. On failure returns
// null, sets *status, and the first failure of the process prints
// "cannot open display <name>" on standard error. It takes the connection
// PrepareDisplay() opened ahead, waiting for it if need be.
inline std::unique_ptr<DisplayConnection> OpenDisplayConnection(status_t* status)
{
	const be_display_driver_table* driver = display_driver();
	if (driver == nullptr) {
		*status = B_ERROR;
		return nullptr;
	}
	be_display_connection* connection = take_prepared_display_connection();
	if (connection != nullptr)
		*status = B_OK;
	else
		connection = driver->open_connection(status);
	if (connection == nullptr)
		return nullptr;
	return std::make_unique<DisplayConnection>(driver, connection);
}

// Loads the display driver, opens a connection and readies the fonts on
// threads of their own while the application gets going, so that its first
// window finds them waiting: the connection for OpenDisplayConnection(), the
// fonts' faces and their printable ASCII glyphs in the caches drawing uses,
// the display-wide services' connection (QueryScreen, RingBell). Each
// connection taken has the next window's opened meanwhile. Does nothing
// without DISPLAY, or when called again. The process waits for the threads
// on exit. The environment must not change meanwhile.
void PrepareDisplay(const std::vector<FontDescription>& fonts);

// The screen's frame and depth, asked of the display through the
// display-wide services' connection; B_ERROR without a display.
inline status_t QueryScreen(BRect* frame, int32* depth)
{
	const be_display_driver_table* driver = display_driver();
	return driver != nullptr ? driver->query_screen(frame, depth) : B_ERROR;
}

// Where the pointer is, in screen coordinates, and the buttons held, asked
// through the display-wide services' connection; B_ERROR without a display.
inline status_t QueryDisplayPointer(BPoint* screenWhere, uint32* buttons)
{
	const be_display_driver_table* driver = display_driver();
	return driver != nullptr ? driver->query_display_pointer(screenWhere, buttons) : B_ERROR;
}

// Rings the display's bell; B_ERROR without a display.
inline status_t RingBell()
{
	const be_display_driver_table* driver = display_driver();
	return driver != nullptr ? driver->ring_bell() : B_ERROR;
}

// Font measurement, without a display.
inline float MeasureString(const FontDescription& font, const char* utf8)
{
	const be_display_driver_table* driver = display_driver();
	be_display_font described = font.ForDriver();
	return driver != nullptr ? driver->measure_string(&described, utf8) : 0;
}

inline FontMetrics MeasureFont(const FontDescription& font)
{
	const be_display_driver_table* driver = display_driver();
	be_display_font described = font.ForDriver();
	return driver != nullptr ? driver->measure_font(&described) : FontMetrics{};
}

} // namespace be::interface

#endif
