// Command-key shortcuts: the key menu bar's items first, then the window's
// own list, Command+Q and Command+W among them.
#include <Application.h>
#include <View.h>
#include <Window.h>

#include "interface/WindowState.h"

#include <ctype.h>

using namespace be::interface;

namespace {

// Keeps the window's list of shortcuts and matches command keys against it. Storing and looking up
// reduce key and modifiers to the same form, with Command left out because it is implied: 'S' with
// Command and Shift becomes 's' with Shift. DispatchMessage asks window_handle_shortcut before any
// view sees the key, and a match posts a copy of the stored message.
constexpr uint32 kShortcutModifiers = B_SHIFT_KEY | B_CONTROL_KEY | B_OPTION_KEY;

uint32 shortcut_key(uint32 key)
{
	return key < 0x80 ? uint32(tolower(int(key))) : key;
}

std::vector<Shortcut>::iterator find_shortcut(WindowState& state, uint32 key, uint32 modifiers)
{
	key = shortcut_key(key);
	modifiers &= kShortcutModifiers;
	for (auto shortcut = state.shortcuts.begin(); shortcut != state.shortcuts.end(); ++shortcut) {
		if (shortcut->key == key && shortcut->modifiers == modifiers)
			return shortcut;
	}
	return state.shortcuts.end();
}

} // namespace

namespace be::interface {

bool window_handle_shortcut(BWindow* window, BMessage* message)
{
	int32 modifiers = 0, key = 0;
	message->FindInt32("modifiers", &modifiers);
	if (!(modifiers & B_COMMAND_KEY) || message->FindInt32("raw_char", &key) != B_OK)
		return false;
	WindowState& state = WindowAccess::State(window);
	const MenuBarHooks& hooks = menu_bar_hooks();
	if (state.keyMenuBar != nullptr && hooks.invokeShortcut != nullptr
		&& hooks.invokeShortcut(state.keyMenuBar, shortcut_key(uint32(key)),
			uint32(modifiers) & kShortcutModifiers))
		return true;
	auto shortcut = find_shortcut(state, uint32(key), uint32(modifiers));
	if (shortcut == state.shortcuts.end())
		return false;
	// The stored message stays in the list for the next press; only the copy gets a time.
	BMessage copy(*shortcut->message);
	copy.AddInt64("when", system_time());
	if (shortcut->toApplication) {
		if (be_app != nullptr)
			be_app->PostMessage(&copy);
		return true;
	}
	BHandler* target = shortcut->target;
	// The focus is looked up at the moment of the key press, not when the shortcut was added.
	if (target == nullptr)
		target = state.focus != nullptr ? static_cast<BHandler*>(state.focus) : window;
	window->PostMessage(&copy, target);
	return true;
}

} // namespace be::interface

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message)
{
	AddShortcut(key, modifiers, message, nullptr);
}

// Takes ownership of the message. A shortcut with the same key and modifiers is replaced and its
// message deleted; a null message changes nothing.
void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target)
{
	if (message == nullptr)
		return;
	WindowState& state = *fWindowState;
	auto existing = find_shortcut(state, key, modifiers);
	if (existing != state.shortcuts.end())
		state.shortcuts.erase(existing);
	// The last field is false, so replacing an application shortcut such as Command+Q sends the
	// new message within the window instead.
	state.shortcuts.push_back({shortcut_key(key), modifiers & kShortcutModifiers,
		std::unique_ptr<BMessage>(message), target, false});
}

void BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
	WindowState& state = *fWindowState;
	auto existing = find_shortcut(state, key, modifiers);
	if (existing != state.shortcuts.end())
		state.shortcuts.erase(existing);
}

bool BWindow::HasShortcut(uint32 key, uint32 modifiers)
{
	return find_shortcut(*fWindowState, key, modifiers) != fWindowState->shortcuts.end();
}
