// The platform's own icons for nodes that carry none.
#ifndef STORAGE_DEFAULT_ICONS_H
#define STORAGE_DEFAULT_ICONS_H

#include <SupportDefs.h>

namespace be::storage {

enum class IconKind { kFile, kFolder, kApplication };

// size x size B_CMAP8 pixels, row by row, for size 16 or 32.
void draw_default_icon(IconKind kind, int size, uint8* pixels);

} // namespace be::storage

#endif
