/*
 * Runs an open menu as a stack of levels, the root at index 0 and each open sub-menu above its
 * parent. Start attaches a tracker to the root and grabs input; Forward and ForwardKey then turn
 * pointer events and keys into selecting, opening and closing levels. Handlers only record the
 * outcome through _Choose, and _EndIfDone, called after each event, takes everything down and
 * reports the chosen item. No handler may delete the tracker itself, because its caller still
 * reads it.
 */
#include "interface/MenuTracker.h"

#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <Screen.h>
#include <Window.h>

#include "interface/MenuPrivate.h"
#include "interface/MenuWindow.h"
#include "interface/WindowPrivate.h"

#include <algorithm>

namespace be::interface {

MenuTracker::MenuTracker(BMenu* root, const Options& options, Finish finish)
	:
	fOptions(options),
	fFinish(std::move(finish)),
	fSticky(options.openAnyway)
{
	fLevels.push_back(Level{root, nullptr, BRect(), nullptr});
}

bool MenuTracker::Start(BMenu* root, const Options& options, Finish finish)
{
	if (root->fTracker != nullptr || root->Window() == nullptr
		|| window_display_id(root->Window()) == 0)
		return false;
	MenuTracker* tracker = new MenuTracker(root, options, std::move(finish));
	root->fTracker = tracker;
	// The old focus must be read before the root takes it, so that _EndIfDone can give it back.
	tracker->fPreviousFocus = root->Window()->CurrentFocus();
	root->MakeFocus(true);
	root->SetEventMask(B_POINTER_EVENTS | B_KEYBOARD_EVENTS);
	window_grab_input(root->Window());
	BPoint pointer;
	uint32 buttons = 0;
	// A button already held when the menu opens counts as pressed, so one press can open the menu,
	// drag to an item and choose it on release.
	if (window_query_pointer(root->Window(), &pointer, &buttons) == B_OK)
		tracker->fButtonDown = buttons != 0;
	return true;
}

void MenuTracker::Forward(BMenu* root, Event event, BPoint where)
{
	MenuTracker* tracker = root->fTracker;
	if (tracker == nullptr)
		return;
	BPoint screen = root->ConvertToScreen(where);
	switch (event) {
		case kDown: tracker->_MouseDown(screen); break;
		case kUp: tracker->_MouseUp(screen); break;
		case kMoved: tracker->_MouseMoved(screen); break;
	}
	// The tracker may be deleted by this call, so nothing may use it afterwards.
	_EndIfDone(root);
}

void MenuTracker::ForwardKey(BMenu* root, char byte, int32 repeat)
{
	if (root->fTracker == nullptr)
		return;
	root->fTracker->_Key(byte, repeat);
	_EndIfDone(root);
}

void MenuTracker::Cancel(BMenu* root)
{
	if (root->fTracker == nullptr)
		return;
	root->fTracker->fDone = true;
	root->fTracker->fChosen = nullptr;
	_EndIfDone(root);
}

void MenuTracker::_EndIfDone(BMenu* root)
{
	MenuTracker* tracker = root->fTracker;
	if (!tracker->fDone)
		return;
	// The callback comes last, with the tracker detached and deleted, so it can start tracking on
	// this root again or invoke an item with the grab already gone. The function and the chosen
	// item are copied out first because they live in the tracker.
	tracker->_CloseAbove(0);
	tracker->_SetSelection(0, nullptr);
	root->SetEventMask(0);
	window_release_input(root->Window());
	BView* focus = tracker->fPreviousFocus;
	if (focus != nullptr && focus != root && focus->Window() == root->Window())
		focus->MakeFocus(true);
	else
		root->MakeFocus(false);
	root->fTracker = nullptr;
	Finish finish = std::move(tracker->fFinish);
	BMenuItem* chosen = tracker->fChosen;
	delete tracker;
	finish(chosen);
}

bool MenuTracker::_IsRow(int32 level) const
{
	return fLevels[level].menu->Layout() == B_ITEMS_IN_ROW;
}

MenuTracker::Hit MenuTracker::_HitTest(BPoint screen) const
{
	Hit hit;
	// The deepest level is tested first because a sub-menu can lie over its parent. A point inside
	// a menu but on no item returns that level with a null item; a point outside all menus returns
	// level -1.
	for (int32 level = _Deepest(); level >= 0; level--) {
		const Level& entry = fLevels[level];
		BRect frame = level == 0 ? entry.menu->ConvertToScreen(entry.menu->Bounds())
			: entry.screenFrame;
		if (!frame.Contains(screen))
			continue;
		hit.level = level;
		BPoint local = screen - frame.LeftTop();
		for (int32 i = 0; BMenuItem* item = entry.menu->ItemAt(i); i++) {
			if (item->Frame().Contains(local)) {
				hit.item = item;
				break;
			}
		}
		return hit;
	}
	return hit;
}

void MenuTracker::_SetSelection(int32 level, BMenuItem* item)
{
	Level& entry = fLevels[level];
	if (entry.selected == item)
		return;
	MenuWindow* window = entry.window;
	// A sub-menu is drawn by its own window's thread, so its selection changes under that window's
	// lock. The root's entry has no window: its window is already locked by the caller.
	if (window != nullptr && !window->Lock())
		return;
	if (entry.selected != nullptr)
		MenuAccess::SetSelected(entry.selected, false);
	entry.selected = item;
	if (item != nullptr)
		MenuAccess::SetSelected(item, true);
	if (window != nullptr)
		window->Unlock();
}

void MenuTracker::_Select(int32 level, BMenuItem* item, bool openSubmenu)
{
	Level& entry = fLevels[level];
	if (item == nullptr) {
		// Leaving an item clears it only where no sub-menu hangs from it,
		// and a menu bar keeps the title whose menu is open.
		if (level == _Deepest() && !_IsRow(level))
			_SetSelection(level, nullptr);
		return;
	}
	// Deeper menus hang from the old selection, so they close before it changes.
	if (entry.selected != item) {
		_CloseAbove(level);
		_SetSelection(level, item);
	}
	if (openSubmenu && item->Submenu() != nullptr && level == _Deepest())
		_Open(level, item);
}

void MenuTracker::_Open(int32 level, BMenuItem* item)
{
	BMenu* submenu = item->Submenu();
	// A sub-menu that already sits in a window is not opened a second time.
	if (submenu == nullptr || !item->IsEnabled() || submenu->Window() != nullptr)
		return;
	// This reference points into fLevels and must not be used after the push_back below.
	const Level& parent = fLevels[level];
	// The layout must be current before the preferred size is read.
	MenuAccess::Layout(submenu);
	float width, height;
	submenu->GetPreferredSize(&width, &height);

	BRect parentFrame = level == 0 ? parent.menu->ConvertToScreen(parent.menu->Bounds())
		: parent.screenFrame;
	BRect itemFrame = item->Frame().OffsetByCopy(parentFrame.left, parentFrame.top);
	BRect screen = BScreen().Frame();
	bool row = _IsRow(level);
	float left = row ? itemFrame.left : parentFrame.right + 1;
	// The sub-menu starts kColumnInset above the item so that their rows line up: for an item at
	// 100 it starts at 98, and its first item falls at 100.
	float top = row ? parentFrame.bottom + 1 : itemFrame.top - kColumnInset;
	if (screen.IsValid()) {
		// A column's sub-menu that would pass the right edge flips to the other side. With the
		// parent from 500 to 600, width 80 and a screen ending at 639, left 601 becomes 419. The
		// clamps come last, so on a small screen the top left corner stays visible.
		if (left + width > screen.right)
			left = row ? screen.right - width : parentFrame.left - width - 1;
		if (top + height > screen.bottom)
			top = screen.bottom - height;
		left = std::max(left, screen.left);
		top = std::max(top, screen.top);
	}
	BRect frame(left, top, left + width, top + height);
	MenuWindow* window = new MenuWindow(frame, submenu);
	window->Show();
	fLevels.push_back(Level{submenu, window, frame, nullptr});
}

void MenuTracker::_CloseAbove(int32 level)
{
	while (_Deepest() > level) {
		// The entry is copied because pop_back destroys the original. If the lock fails the window
		// is already gone, and dropping the level is enough.
		Level entry = fLevels.back();
		fLevels.pop_back();
		if (entry.window->Lock()) {
			if (entry.selected != nullptr)
				MenuAccess::SetSelected(entry.selected, false);
			entry.window->Close();
		}
	}
}

void MenuTracker::_Choose(BMenuItem* item)
{
	fChosen = item;
	fDone = true;
}

void MenuTracker::_MouseDown(BPoint screen)
{
	fButtonDown = true;
	Hit hit = _HitTest(screen);
	if (hit.level < 0) {
		_Choose(nullptr);
		return;
	}
	// A second click on the open title of a menu bar closes its menu.
	if (fSticky && hit.level == 0 && _IsRow(0) && hit.item != nullptr
		&& hit.item == fLevels[0].selected && _Deepest() > 0) {
		_Choose(nullptr);
		return;
	}
	// A press acts like a move to the same place, so it selects the item there and opens its
	// sub-menu.
	_MouseMoved(screen);
}

void MenuTracker::_MouseUp(BPoint screen)
{
	// A release whose press nobody saw (an event sent by another program)
	// is no click.
	if (!fButtonDown)
		return;
	fButtonDown = false;
	Hit hit = _HitTest(screen);
	if (hit.item != nullptr && MenuAccess::IsSelectable(hit.item)
		&& hit.item->Submenu() == nullptr) {
		_Choose(hit.item);
		return;
	}
	// A release inside a menu that chooses nothing leaves it open without a held button, and from
	// then on releases outside are ignored too.
	if (hit.level >= 0 || fSticky) {
		fSticky = true;
		return;
	}
	if (!fReachedItem && (fOptions.openAnyway
			|| (fOptions.hasClickToOpen && fOptions.clickToOpen.Contains(screen)))) {
		fSticky = true;
		return;
	}
	_Choose(nullptr);
}

void MenuTracker::_MouseMoved(BPoint screen)
{
	Hit hit = _HitTest(screen);
	if (hit.level < 0) {
		_Select(_Deepest(), nullptr, false);
		return;
	}
	BMenuItem* item = MenuAccess::IsSelectable(hit.item) ? hit.item : nullptr;
	_Select(hit.level, item, true);
	// Titles in a menu bar do not count as reached, so a click that has only touched the bar can
	// still leave the menu open.
	if (item != nullptr && (hit.level > 0 || !_IsRow(0)))
		fReachedItem = true;
}

// The next selectable item after the selected one (or from the start),
// round the end.
void MenuTracker::_Step(int32 level, int32 direction, bool openSubmenu)
{
	BMenu* menu = fLevels[level].menu;
	int32 count = menu->CountItems();
	if (count == 0)
		return;
	int32 index = menu->IndexOf(fLevels[level].selected);
	// With nothing selected, stepping forward starts at -1 and reaches item 0; stepping back
	// starts at count and reaches the last item.
	if (index < 0)
		index = direction > 0 ? -1 : count;
	for (int32 step = 0; step < count; step++) {
		// Adding count keeps the sum from going negative: with 5 items, back from 0 gives (0 - 1 +
		// 5) % 5 = 4. The loop makes one round at most, so a menu without selectable items ends
		// it.
		index = (index + direction + count) % count;
		BMenuItem* item = menu->ItemAt(index);
		if (MenuAccess::IsSelectable(item)) {
			_Select(level, item, openSubmenu);
			return;
		}
	}
}

// Opens the selected item's sub-menu and selects its first item.
void MenuTracker::_Enter(int32 level)
{
	BMenuItem* item = fLevels[level].selected;
	if (item == nullptr || item->Submenu() == nullptr)
		return;
	if (_Deepest() == level)
		_Open(level, item);
	// _Open may refuse, for example for a disabled item, so the depth is checked again before
	// stepping into the new level.
	if (_Deepest() > level)
		_Step(level + 1, 1, false);
}

void MenuTracker::_Key(char byte, int32 repeat)
{
	fSticky = true;
	int32 deepest = _Deepest();
	bool barRoot = _IsRow(0);
	BMenuItem* selected = fLevels[deepest].selected;
	switch (byte) {
		case B_ESCAPE:
			_Choose(nullptr);
			break;
		case B_DOWN_ARROW:
		case B_UP_ARROW:
			if (_IsRow(deepest))
				_Enter(deepest);
			else
				_Step(deepest, byte == B_DOWN_ARROW ? 1 : -1, false);
			break;
		case B_RIGHT_ARROW:
			if (!_IsRow(deepest) && selected != nullptr && selected->Submenu() != nullptr)
				_Enter(deepest);
			else if (barRoot) {
				// Stepping at level 0 closes the open menus through _Select; _Enter then opens the
				// next title's menu.
				_Step(0, 1, false);
				_Enter(0);
			}
			break;
		case B_LEFT_ARROW:
			// Under a menu bar the drop-down at level 1 is not closed; Left moves to the previous
			// title instead. Deeper levels close one at a time.
			if (deepest > (barRoot ? 1 : 0))
				_CloseAbove(deepest - 1);
			else if (barRoot) {
				_Step(0, -1, false);
				_Enter(0);
			}
			break;
		case B_ENTER:
		case B_SPACE:
			// A key held since before the menu opened (its release lost
			// to a window that went) repeats; it is not the user's choice.
			if (selected == nullptr || repeat > 0)
				break;
			if (selected->Submenu() != nullptr)
				_Enter(deepest);
			else if (MenuAccess::IsSelectable(selected))
				_Choose(selected);
			break;
		default:
			break;
	}
}

} // namespace be::interface
