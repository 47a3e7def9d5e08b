// The icons of the alert kinds, 32 x 32 in the 8-bit palette.
#ifndef INTERFACE_ALERT_ICONS_H
#define INTERFACE_ALERT_ICONS_H

#include <Alert.h>

#include <memory>

class BBitmap;

namespace be::interface {

// A new B_CMAP8 bitmap (0, 0, 31, 31) with the icon of type, transparent
// around the figure; null for B_EMPTY_ALERT.
std::unique_ptr<BBitmap> make_alert_icon(alert_type type);

} // namespace be::interface

#endif
