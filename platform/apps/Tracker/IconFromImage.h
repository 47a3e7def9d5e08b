// A picture made into a BeOS icon: scaled to fit the icon's square (its
// proportions kept, centred), then put into the 8-bit system palette, with
// what is mostly transparent as B_TRANSPARENT_MAGIC_CMAP8.
#ifndef TRACKER_ICON_FROM_IMAGE_H
#define TRACKER_ICON_FROM_IMAGE_H

#include "ArgbImage.h"

#include <Node.h>

#include <vector>

namespace tracker {

// size x size palette indices, row after row.
std::vector<uint8> icon_from_image(const ArgbImage& image, int32 size);

// Writes both icons (B_LARGE_ICON and B_MINI_ICON) of the node; the
// large one first, and the mini one only once the large one is written.
status_t set_icons_from_image(BNode& node, const ArgbImage& image);

} // namespace tracker

#endif
