// From a BFont to what the display backend measures and draws with.
#ifndef INTERFACE_FONT_DESCRIPTION_H
#define INTERFACE_FONT_DESCRIPTION_H

#include <Font.h>

#include "interface/DisplayBackend.h"

namespace be::interface {

FontDescription font_description(const BFont& font);

} // namespace be::interface

#endif
