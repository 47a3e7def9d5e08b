// Fonts found through fontconfig and rendered by cairo's FreeType backend.
// Faces and scaled fonts are made once and kept for the process's life,
// shared by every thread.
#ifndef BE_INTERFACE_X11_FONTS_H
#define BE_INTERFACE_X11_FONTS_H

#include "interface/DisplayDriver.h"

#include <cairo.h>

namespace be::interface::x11 {

// Borrowed: the cache keeps the reference.
cairo_scaled_font_t* ScaledFont(const be_display_font& font);

// Renders the font's printable ASCII glyphs once, into the caches of the
// scaled font and of cairo's image compositor, which every later drawing
// of them reuses.
void WarmFont(const be_display_font& font);

float MeasureString(const be_display_font& font, const char* utf8);
be_display_font_metrics MeasureFont(const be_display_font& font);

} // namespace be::interface::x11

#endif
