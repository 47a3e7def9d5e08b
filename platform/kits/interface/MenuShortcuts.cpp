// The window's way into its key menu bar: which views are menu bars, and
// the items that answer Command (Alt) shortcuts.
#include <MenuBar.h>
#include <MenuItem.h>

#include "interface/MenuPrivate.h"
#include "interface/WindowPrivate.h"

#include <ctype.h>

namespace be::interface {

namespace {

// Only these modifiers are compared, so the state of other keys, such as Caps Lock, does not stop
// a match.
constexpr uint32 kShortcutModifiers = B_SHIFT_KEY | B_CONTROL_KEY | B_OPTION_KEY;

bool matches(const BMenuItem* item, uint32 key, uint32 modifiers)
{
	uint32 itemModifiers = 0;
	char shortcut = item->Shortcut(&itemModifiers);
	if (shortcut == 0)
		return false;
	// Both sides are lowered, so a shortcut of 'Q' answers to 'q'; Shift counts only through the
	// modifiers.
	uint32 typed = tolower(int(key));
	return uint32(tolower((unsigned char)shortcut)) == typed
		&& (itemModifiers & kShortcutModifiers) == (modifiers & kShortcutModifiers);
}

// The constructor of this static object installs the hooks when the library is loaded.
const struct RegisterHooks {
	RegisterHooks()
	{
		MenuBarHooks hooks;
		hooks.asMenuBar = [](BView* view) { return dynamic_cast<BMenuBar*>(view); };
		hooks.asView = [](BMenuBar* bar) { return static_cast<BView*>(bar); };
		hooks.invokeShortcut = [](BMenuBar* bar, uint32 key, uint32 modifiers) {
			return invoke_menu_shortcut(bar, key, modifiers);
		};
		set_menu_bar_hooks(hooks);
	}
} kRegisterHooks;

} // namespace

bool invoke_menu_shortcut(BMenu* menu, uint32 key, uint32 modifiers)
{
	for (int32 i = 0; BMenuItem* item = menu->ItemAt(i); i++) {
		// An item with a sub-menu is searched through, depth first, and its own shortcut is not
		// tried. A disabled match does not end the search.
		if (item->Submenu() != nullptr) {
			if (invoke_menu_shortcut(item->Submenu(), key, modifiers))
				return true;
		} else if (matches(item, key, modifiers) && item->IsEnabled()) {
			item->Invoke();
			return true;
		}
	}
	return false;
}

} // namespace be::interface
