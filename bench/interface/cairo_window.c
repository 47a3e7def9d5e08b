/* The least a program drawing with the display stack the platform is built
 * on (Xlib, cairo, FreeType and fontconfig) does to show a window: one
 * window, a filled rectangle and a line of text drawn by cairo into an image
 * and put on the window, the font opened from its file as the platform does. What the platform's own first frame costs beyond
 * this is the kits' share.
 *
 *   cairo_window TITLE
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string.h>

enum { kWidth = 200, kHeight = 100 };

/* Straight from the file, as the platform opens its system font. */
static cairo_font_face_t* sans_face(void)
{
	FT_Library library;
	FT_Face face;
	if (FT_Init_FreeType(&library) != 0
		|| FT_New_Face(library, DEJAVU_SANS, 0, &face) != 0)
		return cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL,
			CAIRO_FONT_WEIGHT_NORMAL);
	return cairo_ft_font_face_create_for_ft_face(face, 0);
}

static cairo_surface_t* draw(void)
{
	cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
	cairo_t* cr = cairo_create(surface);
	cairo_set_source_rgb(cr, 1, 1, 1);
	cairo_paint(cr);
	cairo_set_source_rgb(cr, 1, 0, 0);
	cairo_rectangle(cr, 10, 10, 50, 30);
	cairo_fill(cr);
	cairo_set_source_rgb(cr, 0, 0, 0);
	cairo_set_font_face(cr, sans_face());
	cairo_set_font_size(cr, 12);
	cairo_move_to(cr, 10, 70);
	cairo_show_text(cr, "Drop Folders here");
	cairo_destroy(cr);
	cairo_surface_flush(surface);
	return surface;
}

int main(int argc, char** argv)
{
	const char* title = argc > 1 ? argv[1] : "cairo";
	Display* display = XOpenDisplay(NULL);
	if (display == NULL)
		return 1;
	int screen = DefaultScreen(display);
	Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 100, 100, kWidth,
		kHeight, 0, BlackPixel(display, screen), WhitePixel(display, screen));
	XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
		XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
		(const unsigned char*)title, (int)strlen(title));
	XSelectInput(display, window, ExposureMask);
	XMapWindow(display, window);
	cairo_surface_t* surface = draw();
	XImage* image = XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0,
		(char*)cairo_image_surface_get_data(surface), kWidth, kHeight, 32,
		cairo_image_surface_get_stride(surface));
	GC gc = XCreateGC(display, window, 0, NULL);
	for (;;) {
		XEvent event;
		XNextEvent(display, &event);
		if (event.type == Expose && event.xexpose.count == 0) {
			XPutImage(display, window, gc, image, 0, 0, 0, 0, kWidth, kHeight);
			XSync(display, False);
		}
	}
}
