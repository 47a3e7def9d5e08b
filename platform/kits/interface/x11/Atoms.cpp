/*
 * Interns all names in one XInternAtoms call, then expands BE_X11_ATOMS again to store the
 * results, so that fields and names pair up purely by position.
 */
#include "interface/x11/Atoms.h"

#include "interface/DisplayDriver.h"

namespace be::interface {

namespace x11 {

Atoms::Atoms(Display* display)
{
	char* names[] = {
#define BE_X11_ATOM_NAME(name) const_cast<char*>(#name),
		BE_X11_ATOMS(BE_X11_ATOM_NAME)
#undef BE_X11_ATOM_NAME
		const_cast<char*>("text/uri-list"),
		const_cast<char*>(BE_DISPLAY_PRIVATE_DRAG_TYPE),
	};
	constexpr int kCount = sizeof(names) / sizeof(names[0]);
	Atom atoms[kCount];
	// False makes the server create names it does not know yet.
	XInternAtoms(display, names, kCount, False, atoms);
	int i = 0;
#define BE_X11_ATOM_STORE(name) name = atoms[i++];
	BE_X11_ATOMS(BE_X11_ATOM_STORE)
#undef BE_X11_ATOM_STORE
	uriList = atoms[i++];
	privateType = atoms[i++];
}

} // namespace x11

} // namespace be::interface
