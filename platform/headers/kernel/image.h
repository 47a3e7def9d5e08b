// image.h - the Kernel Kit's add-on images.
//
// An add-on is a shared object that a program loads while it runs and
// whose functions and data it then finds by name. Loading the same file
// twice gives two ids for one loaded image; it goes when the last id is
// unloaded.
#ifndef _IMAGE_H
#define _IMAGE_H

#include <OS.h>

#ifdef __cplusplus
extern "C" {
#endif

// Kinds of symbol that get_image_symbol looks for.
#define B_SYMBOL_TYPE_DATA 0x1
#define B_SYMBOL_TYPE_TEXT 0x2
#define B_SYMBOL_TYPE_ANY 0x5

// Loads the add-on at the path and runs its initialisers. Returns the
// image's id (positive), or B_ENTRY_NOT_FOUND, B_PERMISSION_DENIED,
// B_NOT_AN_EXECUTABLE (not a loadable image), B_MISSING_LIBRARY (a library
// it needs is not there) or B_MISSING_SYMBOL (it needs a symbol nobody
// has); the reason is written to standard error.
image_id load_add_on(const char* path);

// Unloads an image that load_add_on gave: B_OK, or B_BAD_IMAGE_ID.
status_t unload_add_on(image_id image);

// Finds a function (B_SYMBOL_TYPE_TEXT), a variable (B_SYMBOL_TYPE_DATA) or
// either (B_SYMBOL_TYPE_ANY) that the image defines, and stores its
// address. B_BAD_IMAGE_ID for an id that is not loaded, B_BAD_VALUE for a
// null name or location, B_MISSING_SYMBOL when the image defines no symbol
// of that name and kind.
status_t get_image_symbol(image_id image, const char* name, int32 symbolType,
	void** location);

#ifdef __cplusplus
}
#endif

#endif // _IMAGE_H
