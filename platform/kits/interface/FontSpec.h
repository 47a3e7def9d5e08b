// From a BFont to what the display backend measures and draws with.
#ifndef INTERFACE_FONT_SPEC_H
#define INTERFACE_FONT_SPEC_H

#include <Font.h>

#include "interface/DisplayBackend.h"

namespace be::interface {

FontSpec font_spec(const BFont& font);

} // namespace be::interface

#endif
