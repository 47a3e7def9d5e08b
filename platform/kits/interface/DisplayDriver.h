// The display driver's interface: the one table of C functions that a
// module of its own (x11/, built as libbe_x11.so beside libbe) hands to
// libbe. libbe loads it the first time a program needs the display, so
// programs without windows never load Xlib, cairo or the font libraries.
//
// libbe and the driver each carry a private C++ runtime, so nothing here is
// a C++ object of either: connections and windows are opaque handles the
// driver makes and frees, everything else is plain data (BPoint, BRect and
// rgb_color are trivially copyable structs of floats and bytes). Strings
// and arrays are borrowed for the call, or, where the driver hands them
// out, valid until the next call on the same connection.
//
// Threading: a connection and everything made from it belong to one thread
// at a time. The display-wide functions may be called from any thread.
// Windows must go before their connection.
#ifndef BE_INTERFACE_DISPLAY_DRIVER_H
#define BE_INTERFACE_DISPLAY_DRIVER_H

#include <GraphicsDefs.h>
#include <Rect.h>
#include <SupportDefs.h>

#include <stddef.h>

extern "C" {

// The MIME type under which the platform's own windows exchange a flattened
// BMessage by drag and drop, beside text/uri-list for everyone else.
#define BE_DISPLAY_PRIVATE_DRAG_TYPE "application/x-vnd.Be-flattened-message"

typedef struct be_display_connection be_display_connection;
typedef struct be_display_window be_display_window;

enum be_display_event_type {
	BE_DISPLAY_EXPOSE,          // rect: damaged area, window coordinates
	BE_DISPLAY_MOUSE_DOWN,      // where, screen_where, buttons (after), modifiers, clicks
	BE_DISPLAY_MOUSE_UP,        // where, screen_where, buttons (after), modifiers
	BE_DISPLAY_MOUSE_MOVED,     // where, screen_where, buttons, modifiers
	BE_DISPLAY_MOUSE_WHEEL,     // wheel_delta: lines, positive down or right
	BE_DISPLAY_MOUSE_ENTERED,   // where, screen_where
	BE_DISPLAY_MOUSE_EXITED,    // where, screen_where
	BE_DISPLAY_KEY_DOWN,        // bytes (UTF-8 or a B_* key byte), raw_key, modifiers, repeat
	BE_DISPLAY_KEY_UP,
	BE_DISPLAY_FRAME_CHANGED,   // rect: the window's content in screen coordinates
	BE_DISPLAY_ACTIVATED,       // focus came to the window
	BE_DISPLAY_DEACTIVATED,
	BE_DISPLAY_CLOSE_REQUESTED, // the user asked the window manager to close it
	BE_DISPLAY_DROP,            // screen_where, where; paths or message
};

typedef struct be_display_event {
	int32 type;                 // be_display_event_type
	uint64 window;              // the window's display identity
	bigtime_t when;             // display server time, microseconds
	BRect rect;
	BPoint where;               // window coordinates
	BPoint screen_where;        // screen coordinates
	uint32 buttons;             // B_PRIMARY_MOUSE_BUTTON ...
	uint32 modifiers;           // B_SHIFT_KEY ...
	int32 clicks;               // 1, 2, 3 ... for a mouse down
	BPoint wheel_delta;
	char bytes[8];              // key events, NUL-terminated
	int32 raw_key;              // the key's code; B_F1_KEY... for function keys
	// Key down: 0 for a press, the count of repeats while the key is held;
	// a key already held when the keyboard came to the window repeats from 1.
	int32 repeat;
	// A drop of files (paths) or of the private type (message, its size).
	const char* const* paths;
	int32 path_count;
	const char* message;
	size_t message_size;
	// A drop of files: what the source asked for, BE_DISPLAY_DROP_COPY or
	// BE_DISPLAY_DROP_MOVE, and the drop's number for finish_drop (0 when
	// it needs no finishing).
	int32 drop_action;
	uint64 drop;
} be_display_event;

enum be_display_drop_action {
	BE_DISPLAY_DROP_COPY,
	BE_DISPLAY_DROP_MOVE,
};

enum be_display_window_kind {
	BE_DISPLAY_WINDOW_NORMAL,
	BE_DISPLAY_WINDOW_MODAL,     // transient for the owner, marked modal, a dialog
	BE_DISPLAY_WINDOW_FLOATING,  // transient for the owner, a utility window
	BE_DISPLAY_WINDOW_POP_UP,    // not managed at all (menus); shown where asked
};

typedef struct be_display_window_spec {
	BRect frame;                // content area in screen coordinates, inclusive
	const char* title;          // UTF-8
	const char* signature;      // the application's, for the window class
	int32 kind;                 // be_display_window_kind
	bool resizable;
	bool zoomable;
	bool closable;
	bool keep_above;
	uint64 owner;               // for modal and floating windows
} be_display_window_spec;

typedef struct be_display_font {
	const char* family;
	float size;
	bool bold;
} be_display_font;

typedef struct be_display_font_metrics {
	float ascent;
	float descent;
	float leading;
} be_display_font_metrics;

// Pixels in any space a BBitmap holds.
typedef struct be_display_pixels {
	const void* bits;
	int32 bytes_per_row;
	int32 width;
	int32 height;
	color_space space;
} be_display_pixels;

// What a drag offers: files as text/uri-list, and a flattened message as
// the private type when message_size is not 0.
typedef struct be_display_drag {
	const char* const* paths;
	int32 path_count;
	const char* message;
	size_t message_size;
} be_display_drag;

// Asked for each position of a drag over a window: does the point (window
// coordinates) take a drop?
typedef bool (*be_display_drop_acceptor)(void* cookie, uint64 window, BPoint where);

typedef struct be_display_driver_table {
	// What every connection of the process needs set up once (the display
	// libraries' own process-wide state among it), done before the first
	// connection if not called before.
	void (*prepare_process)(void);
	// Connections. open_connection returns null and sets *status on
	// failure; the first failure of the process prints "cannot open
	// display <name>" on standard error.
	be_display_connection* (*open_connection)(status_t* status);
	void (*close_connection)(be_display_connection* connection);
	// Poll this together with the looper's own queue; call next_event
	// until it returns false before polling again.
	int (*file_descriptor)(be_display_connection* connection);
	bool (*next_event)(be_display_connection* connection, be_display_event* event);
	// Milliseconds until next_event has timed work to do (a drag that
	// waits for its target), or -1.
	int (*poll_timeout)(be_display_connection* connection);
	void (*flush)(be_display_connection* connection);
	// Returns once the server has carried out everything sent so far.
	void (*sync)(be_display_connection* connection);
	// Where the pointer is now, in screen coordinates, and the buttons held.
	status_t (*query_pointer)(be_display_connection* connection, BPoint* screen_where,
		uint32* buttons);
	void (*set_drop_acceptor)(be_display_connection* connection,
		be_display_drop_acceptor acceptor, void* cookie);
	// Starts dragging from the window while a mouse button is held; the
	// drag follows the pointer and drops where the button is released.
	status_t (*start_drag)(be_display_connection* connection, uint64 window,
		const be_display_drag* drag);
	bool (*is_dragging)(be_display_connection* connection);
	// Tells the program a drop of files came from whether it was done and
	// how (a be_display_drop_action); once for each drop.
	void (*finish_drop)(be_display_connection* connection, uint64 drop, bool performed,
		int32 action);

	// Top-level windows with a back buffer. create_window returns null and
	// sets *status when the server could not make the window.
	be_display_window* (*create_window)(be_display_connection* connection,
		const be_display_window_spec* spec, status_t* status);
	void (*destroy_window)(be_display_window* window);
	uint64 (*window_id)(be_display_window* window);
	// B_OK, or why the server could not make the window (which then can
	// only be destroyed): it is known at the first show.
	status_t (*show_window)(be_display_window* window);
	void (*hide_window)(be_display_window* window);
	// The content's top left corner, in screen coordinates.
	void (*move_window)(be_display_window* window, BPoint screen_point);
	void (*resize_window)(be_display_window* window, float width, float height);
	void (*set_window_title)(be_display_window* window, const char* utf8);
	// Where the window's content is on screen.
	BRect (*window_frame)(be_display_window* window);
	// Puts what was painted onto the screen.
	void (*flush_window)(be_display_window* window, BRect rect);
	// For pop-up menus: all pointer and keyboard events come to this window
	// until released, so that a click outside it can close it. Keys held
	// at the grab report their later presses as repeats.
	status_t (*grab_input)(be_display_window* window);
	void (*release_input)(be_display_window* window);

	// Painting on a window's back buffer in BeOS pixel geometry: integer
	// coordinates fall on pixel centres, shapes are not anti-aliased, and
	// text is.
	void (*set_high_color)(be_display_window* window, rgb_color color);
	void (*set_low_color)(be_display_window* window, rgb_color color);
	void (*set_drawing_mode)(be_display_window* window, drawing_mode mode);
	void (*set_pen_size)(be_display_window* window, float size);
	void (*set_font)(be_display_window* window, const be_display_font* font);
	// Saved and restored state: origin and clipping.
	void (*push_state)(be_display_window* window);
	void (*pop_state)(be_display_window* window);
	// Moves later coordinates, relative to the current origin.
	void (*set_origin)(be_display_window* window, BPoint origin);
	// Intersects with the current clip.
	void (*clip_to_rect)(be_display_window* window, BRect rect);
	void (*stroke_line)(be_display_window* window, BPoint from, BPoint to);
	void (*stroke_rect)(be_display_window* window, BRect rect);
	void (*fill_rect)(be_display_window* window, BRect rect);
	void (*stroke_ellipse)(be_display_window* window, BRect rect);
	void (*fill_ellipse)(be_display_window* window, BRect rect);
	// The baseline runs along the bottom edge of row `baseline.y`: letters
	// without descenders end on that row. Returns the escapement.
	float (*draw_string)(be_display_window* window, const char* utf8, BPoint baseline);
	// B_OP_COPY draws transparent pixels in the low colour, B_OP_ALPHA
	// blends by the pixels' alpha, every other mode skips transparent
	// pixels. The source is scaled onto dest when their sizes differ.
	void (*draw_pixels)(be_display_window* window, const be_display_pixels* pixels,
		BRect source, BRect dest);

	// Display-wide, each through a short connection of its own: the
	// screen's frame and depth, and the bell; B_ERROR without a display.
	status_t (*query_screen)(BRect* frame, int32* depth);
	status_t (*ring_bell)(void);
	// Where the pointer is, as query_pointer tells it, for those with no
	// connection of their own.
	status_t (*query_display_pointer)(BPoint* screen_where, uint32* buttons);
	// Fonts, without a display. warm_font renders a font's printable ASCII
	// glyphs once into the caches drawing uses.
	float (*measure_string)(const be_display_font* font, const char* utf8);
	be_display_font_metrics (*measure_font)(const be_display_font* font);
	void (*warm_font)(const be_display_font* font);
} be_display_driver_table;

// The module's one export.
#define BE_DISPLAY_DRIVER_ENTRY "be_display_driver"
typedef const be_display_driver_table* (*be_display_driver_entry)(void);

} // extern "C"

#endif
