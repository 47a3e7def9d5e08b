// BMenu: its items, their layout, and drawing them.
#include <Menu.h>

#include <MenuItem.h>
#include <Window.h>

#include "interface/MenuPrivate.h"
#include "interface/MenuTracker.h"

#include <ctype.h>
#include <math.h>
#include <string.h>

#include <algorithm>

using namespace be::interface;

namespace be::interface {

// Holds a menu's items, lays them out and draws them. Changes go through _ItemChanged, which marks
// the layout stale and, for a menu in a window, lays out and repaints at once; otherwise the work
// waits until the menu is attached or its size is asked for. _Layout writes the item frames and
// the preferred size, which drawing and the placing of submenus then read. While fTracker is set,
// mouse and key events go to MenuTracker instead of BView. Items point back at their menu and a
// submenu at its superitem, so removal and destruction have to clear those links.
const BFont& menu_font()
{
	static const BFont font = [] {
		BFont plain(be_plain_font);
		plain.SetSize(kMenuFontSize);
		return plain;
	}();
	return font;
}

float font_line_height(const BFont& font)
{
	font_height height;
	font.GetHeight(&height);
	// The sum is rounded up once, not each part: 9.3 + 2.4 + 0.5 gives 13, where rounding the
	// parts would give 14.
	return ceilf(height.ascent + height.descent + height.leading);
}

float label_baseline(const BFont& font, float contentHeight)
{
	font_height height;
	font.GetHeight(&height);
	// Measured up from the bottom of the content, with one pixel to spare: a height of 13 and a
	// descent of 2.4 put the baseline at 9.
	return contentHeight - ceilf(height.descent) - 1;
}

std::string shortcut_text(char shortcut, uint32 modifiers)
{
	// Zero means no shortcut; _Layout takes the empty string as needing no shortcut column.
	if (shortcut == 0)
		return std::string();
	std::string text;
	if (modifiers & B_CONTROL_KEY)
		text += "Ctrl+";
	if (modifiers & B_OPTION_KEY)
		text += "Opt+";
	if (modifiers & B_SHIFT_KEY)
		text += "Shift+";
	// Alt is part of every shortcut, whatever the modifiers say: 's' with B_SHIFT_KEY reads
	// "Shift+Alt+S".
	text += "Alt+";
	// The cast matters because toupper is undefined for negative values, which a plain char above
	// 127 can be.
	text += char(toupper((unsigned char)shortcut));
	return text;
}

float MenuAccess::ContentHeight(BMenuItem* item)
{
	// Both sizes are always asked for: items written for BeOS fill in both.
	float width = 0;
	float height = 0;
	item->GetContentSize(&width, &height);
	return ceilf(height);
}

void MenuAccess::SetSelected(BMenuItem* item, bool selected)
{
	// Setting the same state again costs no repaint.
	if (item->fSelected == selected)
		return;
	item->fSelected = selected;
	// Only the item's own frame is repainted. An item in no menu, or in a menu outside a window,
	// just keeps the flag.
	if (item->fMenu != nullptr && item->fMenu->Window() != nullptr)
		item->fMenu->Invalidate(item->fFrame);
}

bool MenuAccess::IsSeparator(const BMenuItem* item)
{
	return dynamic_cast<const BSeparatorItem*>(item) != nullptr;
}

bool MenuAccess::IsSelectable(const BMenuItem* item)
{
	// Null is accepted and not selectable, so the result of a lookup can be passed in directly.
	return item != nullptr && !IsSeparator(item) && item->IsEnabled();
}

} // namespace be::interface

BMenu::BMenu(const char* name, menu_layout layout)
	:
	BView(BRect(0, 0, 0, 0), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW)
{
	_InitData(layout, true);
}

BMenu::BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
	menu_layout layout, bool resizeToFit)
	:
	BView(frame, name, resizingMode, flags)
{
	_InitData(layout, resizeToFit);
}

void BMenu::_InitData(menu_layout layout, bool resizeToFit)
{
	fSuperitem = nullptr;
	fLayout = layout;
	fResizeToFit = resizeToFit;
	fEnabled = true;
	fRadioMode = false;
	fLabelFromMarked = false;
	fTriggersEnabled = true;
	fLayoutValid = false;
	fMaxContentWidth = 0;
	fPreferredWidth = 0;
	fPreferredHeight = 0;
	fTracker = nullptr;
	// The padding is added around each item's content by _Layout: side space only in a row, room
	// for the mark and trailing space in a column.
	if (layout == B_ITEMS_IN_ROW)
		fPad = BRect(kRowItemSide, 0, kRowItemSide, 0);
	else
		fPad = BRect(kMarkColumn, kColumnItemTop, kColumnTrailing, kColumnItemBottom);
	// The base version is called because BMenu::SetFont would also run _ItemChanged, which has
	// nothing to do yet.
	BView::SetFont(&menu_font());
	SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_MENU_BACKGROUND_COLOR));
}

BMenu::~BMenu()
{
	delete fTracker;
	for (int32 i = 0; i < fItems.CountItems(); i++) {
		BMenuItem* item = static_cast<BMenuItem*>(fItems.ItemAt(i));
		// The menu owns its items. The back pointer is cleared first, so that no item being
		// deleted refers to a menu that is itself half destroyed.
		item->fMenu = nullptr;
		delete item;
	}
	// The superitem can outlive this menu and must not keep a pointer to it.
	if (fSuperitem != nullptr)
		fSuperitem->fSubmenu = nullptr;
}

bool BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
	// An item belongs to one menu at a time. The list insertion comes last in the test, so a
	// refused item leaves the list untouched.
	if (item == nullptr || item->fMenu != nullptr || !fItems.AddItem(item, index))
		return false;
	// The item is linked before _ItemChanged, which may measure it at once if the menu is in a
	// window.
	item->_SetSuper(this);
	_ItemChanged(item, true);
	if (item->IsMarked())
		_UpdateLabelFromMarked();
	return true;
}

bool BMenu::AddItem(BMenu* submenu)
{
	return AddItem(submenu, CountItems());
}

bool BMenu::AddItem(BMenu* submenu, int32 index)
{
	if (submenu == nullptr || submenu->fSuperitem != nullptr)
		return false;
	BMenuItem* item = new BMenuItem(submenu);
	if (AddItem(item, index))
		return true;
	// The wrapper item was made here and is deleted here. Both links are cut first, so the caller
	// keeps its submenu intact and can add it elsewhere.
	item->fSubmenu = nullptr;
	submenu->fSuperitem = nullptr;
	delete item;
	return false;
}

bool BMenu::AddList(BList* list, int32 index)
{
	if (list == nullptr || index < 0 || index > CountItems())
		return false;
	for (int32 i = 0; i < list->CountItems(); i++) {
		// Items keep their order: a list of three at index 2 lands at 2, 3 and 4. The first
		// refusal stops the loop, and the items added before it stay in the menu.
		if (!AddItem(static_cast<BMenuItem*>(list->ItemAt(i)), index + i))
			return false;
	}
	return true;
}

bool BMenu::AddSeparatorItem()
{
	return AddItem(new BSeparatorItem);
}

bool BMenu::RemoveItem(BMenuItem* item)
{
	if (item == nullptr || !fItems.RemoveItem(item))
		return false;
	// The item is not deleted: it goes back to the caller, and with fMenu cleared it can be added
	// to a menu again.
	item->fMenu = nullptr;
	item->fSelected = false;
	_ItemChanged(nullptr, true);
	return true;
}

BMenuItem* BMenu::RemoveItem(int32 index)
{
	BMenuItem* item = ItemAt(index);
	// An index out of range gives a null item, which the other overload refuses, so the result is
	// null.
	return RemoveItem(item) ? item : nullptr;
}

bool BMenu::RemoveItems(int32 index, int32 count, bool deleteItems)
{
	if (index < 0 || count < 0 || index + count > CountItems())
		return false;
	for (int32 i = 0; i < count; i++) {
		// The index stays the same because later items move down: removing two at 3 takes the old
		// items 3 and 4.
		BMenuItem* item = RemoveItem(index);
		if (deleteItems)
			delete item;
	}
	return true;
}

bool BMenu::RemoveItem(BMenu* submenu)
{
	int32 index = IndexOf(submenu);
	if (index < 0)
		return false;
	delete RemoveItem(index);
	return true;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
	return static_cast<BMenuItem*>(fItems.ItemAt(index));
}

BMenu* BMenu::SubmenuAt(int32 index) const
{
	BMenuItem* item = ItemAt(index);
	return item != nullptr ? item->Submenu() : nullptr;
}

int32 BMenu::CountItems() const
{
	return fItems.CountItems();
}

int32 BMenu::IndexOf(BMenuItem* item) const
{
	return fItems.IndexOf(item);
}

int32 BMenu::IndexOf(BMenu* submenu) const
{
	for (int32 i = 0; i < CountItems(); i++) {
		// Without the null test, a null submenu would match the first item that has none.
		if (submenu != nullptr && ItemAt(i)->Submenu() == submenu)
			return i;
	}
	return -1;
}

BMenuItem* BMenu::FindItem(const char* label) const
{
	if (label == nullptr)
		return nullptr;
	// The loop ends when ItemAt runs past the last item and returns null. The search goes depth
	// first, so a match inside an item's submenu is found before a later item at this level.
	for (int32 i = 0; BMenuItem* item = ItemAt(i); i++) {
		if (strcmp(item->Label(), label) == 0)
			return item;
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = item->Submenu()->FindItem(label))
				return found;
		}
	}
	return nullptr;
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
	for (int32 i = 0; BMenuItem* item = ItemAt(i); i++) {
		// Items without a message are passed over, but their submenus are still searched.
		if (item->Message() != nullptr && item->Message()->what == command)
			return item;
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = item->Submenu()->FindItem(command))
				return found;
		}
	}
	return nullptr;
}

BMenuItem* BMenu::FindMarked()
{
	// Looks at this level only and takes the first marked item; submenus are not searched.
	for (int32 i = 0; BMenuItem* item = ItemAt(i); i++) {
		if (item->IsMarked())
			return item;
	}
	return nullptr;
}

status_t BMenu::SetTargetForItems(BHandler* target)
{
	for (int32 i = 0; BMenuItem* item = ItemAt(i); i++) {
		status_t status = item->SetTarget(target);
		// Stops at the first failure; the items before it keep the new target.
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

status_t BMenu::SetTargetForItems(BMessenger messenger)
{
	for (int32 i = 0; BMenuItem* item = ItemAt(i); i++)
		item->SetTarget(messenger);
	return B_OK;
}

void BMenu::SetEnabled(bool enabled)
{
	if (fEnabled == enabled)
		return;
	fEnabled = enabled;
	if (Window() != nullptr)
		Invalidate();
	// The item in the menu above is repainted too. No sizes change, hence no new layout.
	if (fSuperitem != nullptr && fSuperitem->Menu() != nullptr)
		fSuperitem->Menu()->_ItemChanged(fSuperitem, false);
}

bool BMenu::IsEnabled() const
{
	BMenu* super = Supermenu();
	// Asks all the way up: a submenu inside a disabled menu counts as disabled even though its own
	// fEnabled is true.
	return fEnabled && (super == nullptr || super->IsEnabled());
}

void BMenu::SetRadioMode(bool on)
{
	fRadioMode = on;
	// The label can follow the marked item only in radio mode, so leaving that mode ends both;
	// SetLabelFromMarked switches both on.
	if (!on)
		fLabelFromMarked = false;
}

bool BMenu::IsRadioMode() const
{
	return fRadioMode;
}

void BMenu::SetLabelFromMarked(bool on)
{
	fLabelFromMarked = on;
	if (on) {
		fRadioMode = true;
		_UpdateLabelFromMarked();
	}
}

bool BMenu::IsLabelFromMarked()
{
	return fLabelFromMarked;
}

void BMenu::SetTriggersEnabled(bool enabled)
{
	fTriggersEnabled = enabled;
}

bool BMenu::AreTriggersEnabled() const
{
	return fTriggersEnabled;
}

void BMenu::SetMaxContentWidth(float width)
{
	// Zero or less means no limit, as _Layout applies only a positive value.
	fMaxContentWidth = width;
	_ItemChanged(nullptr, true);
}

float BMenu::MaxContentWidth() const
{
	return fMaxContentWidth;
}

BMenu* BMenu::Supermenu() const
{
	return fSuperitem != nullptr ? fSuperitem->Menu() : nullptr;
}

BMenuItem* BMenu::Superitem() const
{
	return fSuperitem;
}

menu_layout BMenu::Layout() const
{
	return fLayout;
}

void BMenu::SetItemMargins(float left, float top, float right, float bottom)
{
	fPad = BRect(left, top, right, bottom);
	_ItemChanged(nullptr, true);
}

void BMenu::GetItemMargins(float* left, float* top, float* right, float* bottom) const
{
	if (left != nullptr)
		*left = fPad.left;
	if (top != nullptr)
		*top = fPad.top;
	if (right != nullptr)
		*right = fPad.right;
	if (bottom != nullptr)
		*bottom = fPad.bottom;
}

BPoint BMenu::ScreenLocation()
{
	BMenuItem* super = Superitem();
	BMenu* menu = Supermenu();
	// Without a supermenu in a window there is no position to derive.
	if (super == nullptr || menu == nullptr || menu->Window() == nullptr)
		return BPoint(0, 0);
	BRect frame = menu->ConvertToScreen(super->Frame());
	if (menu->Layout() == B_ITEMS_IN_ROW)
		return BPoint(frame.left, frame.bottom + 1);
	// A submenu of a column opens to the right. It is raised by kColumnInset because _Layout
	// starts the first item that far down, so the first item lines up with the superitem.
	return BPoint(frame.right + 1, frame.top - kColumnInset);
}

void BMenu::InvalidateLayout()
{
	_ItemChanged(nullptr, true);
}

void BMenu::_ItemChanged(BMenuItem* item, bool layout)
{
	// Marked stale even outside a window, so that the next GetPreferredSize measures again.
	if (layout)
		fLayoutValid = false;
	if (Window() == nullptr)
		return;
	if (layout) {
		_Layout();
		Invalidate();
	} else if (item != nullptr) {
		Invalidate(item->Frame());
	}
}

void BMenu::_UpdateLabelFromMarked()
{
	if (!fLabelFromMarked || fSuperitem == nullptr)
		return;
	// With no item marked, the superitem keeps the label it has.
	if (BMenuItem* marked = FindMarked())
		fSuperitem->SetLabel(marked->Label());
}

// Places every item and works out the preferred size; see MenuPrivate.h
// for the metrics.
void BMenu::_Layout()
{
	BFont font;
	GetFont(&font);
	if (fLayout == B_ITEMS_IN_ROW) {
		float barHeight = font_line_height(font) + kBarExtraHeight;
		float x = kMenuBevel;
		for (int32 i = 0; BMenuItem* item = ItemAt(i); i++) {
			float width = 0;
			float height = 0;
			item->GetContentSize(&width, &height);
			// The limit applies to the content alone; padding comes on top.
			if (fMaxContentWidth > 0)
				width = std::min(width, fMaxContentWidth);
			float itemWidth = fPad.left + ceilf(width) + fPad.right;
			// The edges of a BRect are both inside it, hence the - 1: an item 40 wide at x 2
			// covers 2 to 41, and the next starts at 42.
			item->fFrame = BRect(x, kMenuBevel, x + itemWidth - 1, barHeight - kMenuBevel);
			x += itemWidth;
		}
		fPreferredWidth = x;
		fPreferredHeight = barHeight;
	} else {
		// A column takes two passes: the first stacks the items and finds the widest content and
		// shortcut, the second gives every item the same left and right edge.
		float contentWidth = 0, shortcutWidth = 0;
		float y = kColumnInset;
		for (int32 i = 0; BMenuItem* item = ItemAt(i); i++) {
			float width = 0, height = 0;
			item->GetContentSize(&width, &height);
			if (fMaxContentWidth > 0)
				width = std::min(width, fMaxContentWidth);
			contentWidth = std::max(contentWidth, ceilf(width));
			std::string shortcut = shortcut_text(item->fShortcut, item->fModifiers);
			if (!shortcut.empty())
				shortcutWidth = std::max(shortcutWidth, ceilf(font.StringWidth(shortcut.c_str())));
			bool separator = MenuAccess::IsSeparator(item);
			// Separators have a fixed height and ignore the padding and their content height.
			float itemHeight = separator ? kSeparatorHeight
				: fPad.top + ceilf(height) + fPad.bottom;
			item->fFrame.top = y;
			item->fFrame.bottom = y + itemHeight - 1;
			y += itemHeight;
		}
		// One item with a shortcut widens them all by kShortcutGap plus the widest shortcut; with
		// no shortcuts the gap goes too.
		float itemWidth = fPad.left + contentWidth + fPad.right
			+ (shortcutWidth > 0 ? kShortcutGap + shortcutWidth : 0);
		for (int32 i = 0; BMenuItem* item = ItemAt(i); i++) {
			item->fFrame.left = kMenuBevel;
			item->fFrame.right = kMenuBevel + itemWidth - 1;
		}
		// View sizes are one less than the pixels covered: with items 100 wide and a bevel of 1,
		// items span 1 to 100, the bevels are at 0 and 101, and the width is 101.
		fPreferredWidth = itemWidth + 2 * kMenuBevel - 1;
		// y is already one past the last item, so the inset is added and the same 1 taken off.
		fPreferredHeight = y + kColumnInset - 1;
	}
	fLayoutValid = true;
}

void BMenu::GetPreferredSize(float* width, float* height)
{
	if (!fLayoutValid)
		_Layout();
	if (width != nullptr)
		*width = fPreferredWidth;
	if (height != nullptr)
		*height = fPreferredHeight;
}

void BMenu::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

void BMenu::SetFont(const BFont* font, uint32 mask)
{
	BView::SetFont(font, mask);
	// Item sizes depend on the font, so the layout is done afresh.
	_ItemChanged(nullptr, true);
}

void BMenu::AttachedToWindow()
{
	BView::AttachedToWindow();
	// Done even if the layout is marked valid, as ResizeToPreferred would otherwise reuse the old
	// sizes.
	_Layout();
	// Rows are left out: BMenuBar sets its own height and keeps its width.
	if (fResizeToFit && fLayout != B_ITEMS_IN_ROW)
		ResizeToPreferred();
}

void BMenu::DetachedFromWindow()
{
	BView::DetachedFromWindow();
}

void BMenu::Draw(BRect updateRect)
{
	if (!fLayoutValid)
		_Layout();
	BRect bounds = Bounds();
	rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
	SetDrawingMode(B_OP_COPY);
	SetHighColor(background);
	FillRect(updateRect);
	for (int32 i = 0; BMenuItem* item = ItemAt(i); i++) {
		if (!item->Frame().Intersects(updateRect))
			continue;
		// Mode and pen are set again for each item, since the Draw of the one before may have
		// changed them.
		SetDrawingMode(B_OP_COPY);
		SetPenSize(1);
		item->Draw();
	}
	SetDrawingMode(B_OP_COPY);
	// The bevel: light above and to the left, shaded below and to the right.
	SetHighColor(tint_color(background, B_LIGHTEN_2_TINT));
	// The bevel is drawn after the items, so that nothing they paint covers it.
	StrokeLine(bounds.LeftTop(), bounds.RightTop());
	// A row gets only its top and bottom lines, with no bevel at the ends.
	if (fLayout != B_ITEMS_IN_ROW)
		StrokeLine(bounds.LeftTop(), bounds.LeftBottom());
	SetHighColor(tint_color(background, B_DARKEN_2_TINT));
	StrokeLine(bounds.LeftBottom(), bounds.RightBottom());
	if (fLayout != B_ITEMS_IN_ROW)
		StrokeLine(bounds.RightTop(), bounds.RightBottom());
}

void BMenu::MouseDown(BPoint where)
{
	if (fTracker != nullptr)
		MenuTracker::Forward(this, MenuTracker::kDown, where);
	else
		BView::MouseDown(where);
}

void BMenu::MouseUp(BPoint where)
{
	if (fTracker != nullptr)
		MenuTracker::Forward(this, MenuTracker::kUp, where);
	else
		BView::MouseUp(where);
}

void BMenu::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (fTracker != nullptr)
		MenuTracker::Forward(this, MenuTracker::kMoved, where);
	else
		BView::MouseMoved(where, transit, dragMessage);
}

void BMenu::KeyDown(const char* bytes, int32 numBytes)
{
	if (fTracker != nullptr && numBytes > 0) {
		// Stays 0 for a first press, or when the message has no repeat count.
		int32 repeat = 0;
		if (BMessage* message = Window()->CurrentMessage())
			message->FindInt32("be:key_repeat", &repeat);
		// Only the first byte is passed on, so the tracker does not see the rest of a multi-byte
		// character.
		MenuTracker::ForwardKey(this, bytes[0], repeat);
	}
	else
		BView::KeyDown(bytes, numBytes);
}
