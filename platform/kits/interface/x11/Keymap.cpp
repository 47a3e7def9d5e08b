/*
 * Turns an X key event into bytes, a raw key and modifier bits. TranslateKey() looks up the
 * keysym, then tries the function keys, the table of special keys and last the keysym's character,
 * which is written as UTF-8. Nothing is kept between calls, so presses and releases go through the
 * same steps.
 */
#include "interface/x11/Keymap.h"

#include <InterfaceDefs.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace be::interface::x11 {

namespace {

struct SpecialKey {
	KeySym keysym;
	char byte;
};

// Searched before the character lookup; keypad and main keys share a byte where both are listed,
// and are told apart only by the raw key.
constexpr SpecialKey kSpecialKeys[] = {
	{ XK_BackSpace, B_BACKSPACE }, { XK_Tab, B_TAB }, { XK_ISO_Left_Tab, B_TAB },
	{ XK_Return, B_RETURN }, { XK_KP_Enter, B_ENTER }, { XK_Escape, B_ESCAPE },
	{ XK_Left, B_LEFT_ARROW }, { XK_Right, B_RIGHT_ARROW }, { XK_Up, B_UP_ARROW },
	{ XK_Down, B_DOWN_ARROW }, { XK_KP_Left, B_LEFT_ARROW }, { XK_KP_Right, B_RIGHT_ARROW },
	{ XK_KP_Up, B_UP_ARROW }, { XK_KP_Down, B_DOWN_ARROW }, { XK_Insert, B_INSERT },
	{ XK_Delete, B_DELETE }, { XK_KP_Delete, B_DELETE }, { XK_Home, B_HOME },
	{ XK_End, B_END }, { XK_Page_Up, B_PAGE_UP }, { XK_Page_Down, B_PAGE_DOWN },
	{ XK_KP_Home, B_HOME }, { XK_KP_End, B_END }, { XK_KP_Page_Up, B_PAGE_UP },
	{ XK_KP_Page_Down, B_PAGE_DOWN },
};

// Takes code points up to 0x10ffff, the most KeysymCharacter() returns. For example 0xe9 becomes
// c3 a9, and 0x20ac becomes e2 82 ac.
void AppendUtf8(std::string& out, uint32 code)
{
	if (code < 0x80) {
		out += char(code);
	} else if (code < 0x800) {
		out += char(0xc0 | code >> 6);
		out += char(0x80 | (code & 0x3f));
	} else if (code < 0x10000) {
		out += char(0xe0 | code >> 12);
		out += char(0x80 | ((code >> 6) & 0x3f));
		out += char(0x80 | (code & 0x3f));
	} else {
		out += char(0xf0 | code >> 18);
		out += char(0x80 | ((code >> 12) & 0x3f));
		out += char(0x80 | ((code >> 6) & 0x3f));
		out += char(0x80 | (code & 0x3f));
	}
}

// The character a keysym types: Latin-1 keysyms are their own code, and
// keysyms from 0x01000000 carry the Unicode code point.
uint32 KeysymCharacter(KeySym keysym)
{
	if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
		return uint32(keysym);
	// For example 0x010020ac gives 0x20ac. The range ends at the last Unicode code point; 0 means
	// no character.
	if (keysym >= 0x01000100 && keysym <= 0x0110ffff)
		return uint32(keysym - 0x01000000);
	return 0;
}

} // namespace

uint32 TranslateModifiers(unsigned int state)
{
	uint32 modifiers = 0;
	if (state & ShiftMask)
		modifiers |= B_SHIFT_KEY;
	if (state & ControlMask)
		modifiers |= B_CONTROL_KEY;
	// The Mod masks are taken in their usual assignment, not looked up in the server's modifier
	// map.
	if (state & Mod1Mask)
		modifiers |= B_COMMAND_KEY;
	if (state & Mod4Mask)
		modifiers |= B_OPTION_KEY;
	if (state & LockMask)
		modifiers |= B_CAPS_LOCK;
	if (state & Mod2Mask)
		modifiers |= B_NUM_LOCK;
	return modifiers;
}

TranslatedKey TranslateKey(XKeyEvent& event)
{
	TranslatedKey key;
	key.rawKey = int32(event.keycode);
	char latin[8];
	KeySym keysym = NoSymbol;
	// Control is left out so that Ctrl+letter looks up the letter itself.
	XKeyEvent plain = event;
	plain.state &= ~ControlMask;
	XLookupString(&plain, latin, sizeof(latin), &keysym, nullptr);

	// All twelve share one byte, so the raw key must tell them apart: F3 gives B_F1_KEY + 2. This
	// replaces the X key code set above.
	if (keysym >= XK_F1 && keysym <= XK_F12) {
		key.bytes = char(B_FUNCTION_KEY);
		key.rawKey = int32(B_F1_KEY + (keysym - XK_F1));
		return key;
	}
	for (const SpecialKey& special : kSpecialKeys) {
		if (special.keysym == keysym) {
			key.bytes = special.byte;
			return key;
		}
	}
	// Without a character the bytes stay empty but the raw key is set; _TranslateKey() drops such
	// events. For Control, setting bit 0x20 folds the case for the test, and the low five bits are
	// kept: both 'c' (0x63) and 'C' (0x43) give 3.
	uint32 character = KeysymCharacter(keysym);
	if (character == 0)
		return key;
	// As on BeOS, Control with a letter types the control character.
	if ((event.state & ControlMask) && character < 0x80 && ((character | 0x20) >= 'a')
		&& ((character | 0x20) <= 'z'))
		character &= 0x1f;
	AppendUtf8(key.bytes, character);
	return key;
}

} // namespace be::interface::x11
