// The display made ready while the application starts: see PrepareDisplay()
// in DisplayBackend.h.
#ifndef BE_INTERFACE_X11_DISPLAY_PREPARATION_H
#define BE_INTERFACE_X11_DISPLAY_PREPARATION_H

#include "interface/x11/X11Connection.h"

#include <memory>

namespace be::interface::x11 {

// The prepared connection, once: waits while it is being opened; null when
// nothing was prepared, it failed, or it was taken already.
std::unique_ptr<X11Connection> TakePreparedConnection();

} // namespace be::interface::x11

#endif
