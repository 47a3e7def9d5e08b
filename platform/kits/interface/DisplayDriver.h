// The display driver: the backend's entry points as a table that a module
// of its own (x11/, built as libbe_x11.so beside libbe) hands to libbe.
// libbe loads it the first time a program needs the display, so programs
// without windows never load Xlib, cairo or the font libraries.
#ifndef BE_INTERFACE_DISPLAY_DRIVER_H
#define BE_INTERFACE_DISPLAY_DRIVER_H

#include "interface/DisplayBackend.h"

namespace be::interface {

// The functions of DisplayBackend.h of the same names, and WarmFont: renders
// a font's printable ASCII glyphs once into the caches drawing uses.
struct DisplayDriver {
	std::unique_ptr<DisplayConnection> (*OpenConnection)(status_t* status);
	status_t (*QueryScreen)(BRect* frame, int32* depth);
	status_t (*RingBell)();
	float (*MeasureString)(const FontDescription& font, const char* utf8);
	FontMetrics (*MeasureFont)(const FontDescription& font);
	void (*WarmFont)(const FontDescription& font);
};

} // namespace be::interface

// The module's one export.
#define BE_DISPLAY_DRIVER_ENTRY "be_display_driver"
extern "C" const be::interface::DisplayDriver* be_display_driver();

#endif
