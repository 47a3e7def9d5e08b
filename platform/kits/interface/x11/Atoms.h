// The atoms the backend uses, interned in one round trip per connection.
#ifndef BE_INTERFACE_X11_ATOMS_H
#define BE_INTERFACE_X11_ATOMS_H

#include <X11/Xlib.h>

namespace be::interface::x11 {

// Expanded three times: as fields below, and as names and stores in the constructor. An entry
// added here needs no other edit, and its spelling is both the field's name and the string sent to
// the server.
#define BE_X11_ATOMS(X) \
	X(WM_PROTOCOLS) X(WM_DELETE_WINDOW) X(WM_NAME) X(WM_CLASS) X(UTF8_STRING) \
	X(_NET_WM_NAME) X(_NET_WM_STATE) X(_NET_WM_STATE_MODAL) X(_NET_WM_STATE_ABOVE) \
	X(_NET_WM_WINDOW_TYPE) X(_NET_WM_WINDOW_TYPE_NORMAL) X(_NET_WM_WINDOW_TYPE_DIALOG) \
	X(_NET_WM_WINDOW_TYPE_UTILITY) X(_NET_WM_WINDOW_TYPE_POPUP_MENU) \
	X(_NET_WM_ALLOWED_ACTIONS) X(_NET_WM_PID) X(_MOTIF_WM_HINTS) \
	X(XdndAware) X(XdndProxy) X(XdndEnter) X(XdndPosition) X(XdndStatus) \
	X(XdndLeave) X(XdndDrop) X(XdndFinished) X(XdndSelection) X(XdndTypeList) \
	X(XdndActionCopy) X(XdndActionMove) X(INCR) X(TARGETS) X(BE_DROP_DATA)

struct Atoms {
#define BE_X11_ATOM_FIELD(name) Atom name;
	BE_X11_ATOMS(BE_X11_ATOM_FIELD)
#undef BE_X11_ATOM_FIELD
	Atom uriList;      // text/uri-list
	Atom privateType;  // BE_DISPLAY_PRIVATE_DRAG_TYPE

	// Waits for the server's reply; the values hold for that server only.
	explicit Atoms(Display* display);
};

} // namespace be::interface::x11

#endif
