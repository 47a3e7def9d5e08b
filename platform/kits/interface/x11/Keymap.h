// From X key events to what B_KEY_DOWN carries: the bytes typed (UTF-8, or
// one of the B_* key bytes), the key, and BeOS modifiers.
#ifndef BE_INTERFACE_X11_KEYMAP_H
#define BE_INTERFACE_X11_KEYMAP_H

#include <SupportDefs.h>

#include <X11/Xlib.h>

#include <string>

namespace be::interface::x11 {

// Alt is B_COMMAND_KEY (the shortcut key), Control B_CONTROL_KEY, the
// Super key B_OPTION_KEY.
uint32 TranslateModifiers(unsigned int state);

struct TranslatedKey {
	std::string bytes;   // empty for a key that types nothing (Shift alone)
	int32 rawKey = 0;
};

TranslatedKey TranslateKey(XKeyEvent& event);

} // namespace be::interface::x11

#endif
