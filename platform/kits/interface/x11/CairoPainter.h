// Painter on a cairo surface (a window's back buffer).
#ifndef BE_INTERFACE_X11_CAIRO_PAINTER_H
#define BE_INTERFACE_X11_CAIRO_PAINTER_H

#include "interface/DisplayBackend.h"

#include <cairo.h>

namespace be::interface::x11 {

class CairoPainter : public Painter {
public:
	CairoPainter();
	~CairoPainter() override;

	// Paints onto `surface` from now on, with a fresh origin and clip; the
	// colours, mode, pen and font stay.
	void SetTarget(cairo_surface_t* surface);

	void SetHighColor(rgb_color color) override { fHigh = color; }
	void SetLowColor(rgb_color color) override { fLow = color; }
	void SetDrawingMode(drawing_mode mode) override { fMode = mode; }
	void SetPenSize(float size) override { fPenSize = size; }
	void SetFont(const FontDescription& font) override { fFont = font; }

	void PushState() override;
	void PopState() override;
	void SetOrigin(BPoint origin) override;
	void ClipToRect(BRect rect) override;

	void StrokeLine(BPoint from, BPoint to) override;
	void StrokeRect(BRect rect) override;
	void FillRect(BRect rect) override;
	void StrokeEllipse(BRect rect) override;
	void FillEllipse(BRect rect) override;
	float DrawString(const char* utf8, BPoint baseline) override;
	void DrawPixels(const PixelBuffer& pixels, BRect source, BRect dest) override;

private:
	void _UseColorForShapes();
	void _EllipsePath(BRect rect, double inset);

	cairo_t* fContext = nullptr;
	rgb_color fHigh = { 0, 0, 0, 255 };
	rgb_color fLow = { 255, 255, 255, 255 };
	drawing_mode fMode = B_OP_COPY;
	float fPenSize = 1.0f;
	FontDescription fFont;
};

} // namespace be::interface::x11

#endif
