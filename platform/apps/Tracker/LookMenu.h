// The menus that make a folder's look: the Background menu (colours, an
// image and how it is placed) and the icon size items of the Window menu,
// with marks that show the folder's look as it is.
#ifndef TRACKER_LOOK_MENU_H
#define TRACKER_LOOK_MENU_H

#include "BackgroundAttribute.h"

#include <GraphicsDefs.h>

class BMenu;

namespace tracker {

struct FolderLook {
	rgb_color color;
	bool hasImage;
	ImagePlacement placement;  // of the image, or for the next one
	int32 iconSize;
};

// The colours offered, by name; the first is a folder's colour until one
// is chosen.
struct NamedColor {
	const char* name;
	rgb_color color;
};
extern const NamedColor kBackgroundColors[];
extern const size_t kBackgroundColorCount;

// "Background", its items aimed at no target yet.
BMenu* make_background_menu(const FolderLook& look);
// "Icon View" and "Mini Icon View".
void add_icon_size_items(BMenu* menu);
// Marks the items of menu and its submenus that show look.
void mark_look_items(BMenu* menu, const FolderLook& look);

} // namespace tracker

#endif
