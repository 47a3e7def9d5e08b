// Text as cairo takes it. cairo refuses a string that is not UTF-8 and
// puts the drawing context (or the scaled font) into an error state that
// stops every later drawing with it: one bad byte in an alert would blank
// the whole window. Bytes that are not well-formed UTF-8 are shown as
// U+FFFD REPLACEMENT CHARACTER instead, one for each maximal ill-formed
// part, as Unicode recommends.
#ifndef BE_INTERFACE_X11_UTF8_H
#define BE_INTERFACE_X11_UTF8_H

#include <string>

namespace be::interface::x11 {

// `text` itself when it is well-formed; otherwise the repaired copy, kept
// in *storage.
const char* ValidUtf8(const char* text, std::string* storage);

} // namespace be::interface::x11

#endif
