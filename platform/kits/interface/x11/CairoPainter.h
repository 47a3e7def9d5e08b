// Painter on a cairo surface (a window's back buffer).
#ifndef BE_INTERFACE_X11_CAIRO_PAINTER_H
#define BE_INTERFACE_X11_CAIRO_PAINTER_H

#include "interface/DisplayDriver.h"

#include <cairo.h>

#include <string>

namespace be::interface::x11 {

// The painting functions of the driver's table, for one window.
class CairoPainter {
public:
	CairoPainter();
	~CairoPainter();
	CairoPainter(const CairoPainter&) = delete;
	CairoPainter& operator=(const CairoPainter&) = delete;

	// Paints onto `surface` from now on, with a fresh origin and clip; the
	// colours, mode, pen and font stay.
	void SetTarget(cairo_surface_t* surface);

	void SetHighColor(rgb_color color) { fHigh = color; }
	void SetLowColor(rgb_color color) { fLow = color; }
	void SetDrawingMode(drawing_mode mode) { fMode = mode; }
	void SetPenSize(float size) { fPenSize = size; }
	void SetFont(const be_display_font& font);

	void PushState();
	void PopState();
	void SetOrigin(BPoint origin);
	void ClipToRect(BRect rect);

	void StrokeLine(BPoint from, BPoint to);
	void StrokeRect(BRect rect);
	void FillRect(BRect rect);
	void StrokeEllipse(BRect rect);
	void FillEllipse(BRect rect);
	float DrawString(const char* utf8, BPoint baseline);
	void DrawPixels(const be_display_pixels& pixels, BRect source, BRect dest);

private:
	void _UseColorForShapes();
	uint32 _Drawn(rgb_color color) const;
	void _EllipsePath(BRect rect, double inset);

	cairo_t* fContext = nullptr;
	rgb_color fHigh = { 0, 0, 0, 255 };
	rgb_color fLow = { 255, 255, 255, 255 };
	drawing_mode fMode = B_OP_COPY;
	float fPenSize = 1.0f;
	// The font, its family kept here.
	std::string fFamily = "DejaVu Sans";
	be_display_font fFont = { fFamily.c_str(), 12.0f, false };
};

} // namespace be::interface::x11

#endif
