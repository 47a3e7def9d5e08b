// BMenuItem: label, mark, shortcut, sub-menu, and how an item draws itself.
#include <MenuItem.h>

#include <Application.h>
#include <Message.h>
#include <OS.h>
#include <Window.h>

#include "interface/MenuPrivate.h"
#include "interface/MenuWindow.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

using namespace be::interface;

namespace {

rgb_color label_color(bool enabled)
{
	rgb_color text = ui_color(B_MENU_ITEM_TEXT_COLOR);
	return enabled ? text : tint_color(ui_color(B_MENU_BACKGROUND_COLOR), B_DISABLED_LABEL_TINT);
}

// The menu at the top of the item's chain of menus.
BMenu* top_menu(BMenu* menu)
{
	while (menu != nullptr && menu->Supermenu() != nullptr)
		menu = menu->Supermenu();
	return menu;
}

// Items without a target of their own post to the window that shows the
// menu bar or menu they belong to; a pop-up menu's own window closes with
// it, so its items go to the application instead.
BMessenger default_target(BMenu* menu)
{
	BMenu* top = top_menu(menu);
	BWindow* window = top != nullptr ? top->Window() : nullptr;
	// With no menu at all the window is null too, so the message goes to the application.
	if (window != nullptr && dynamic_cast<MenuWindow*>(window) == nullptr)
		return BMessenger(window);
	return be_app_messenger;
}

} // namespace

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
	:
	BInvoker(message, nullptr),
	fSubmenu(nullptr),
	fModifiers(modifiers),
	fShortcut(shortcut)
{
	_Init(label);
}

BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
	:
	BInvoker(message, nullptr),
	fSubmenu(submenu),
	fModifiers(0),
	fShortcut(0)
{
	// The sub-menu's name becomes the label; a null name ends up as an empty string in _Init.
	_Init(submenu != nullptr ? submenu->Name() : nullptr);
	if (submenu != nullptr)
		submenu->fSuperitem = this;
}

void BMenuItem::_Init(const char* label)
{
	// A null label is stored as an empty heap string, because SetLabel and TruncateLabel pass
	// fLabel to string functions unchecked. The item owns this copy and its destructor frees it.
	fLabel = strdup(label != nullptr ? label : "");
	fMenu = nullptr;
	fFrame = BRect();
	fTrigger = 0;
	fMarked = false;
	fEnabled = true;
	fSelected = false;
}

BMenuItem::~BMenuItem()
{
	// The item leaves its menu first, while its label and sub-menu still exist, so the menu keeps
	// no pointer to a deleted item. The item owns its sub-menu and deletes it too.
	if (fMenu != nullptr)
		fMenu->RemoveItem(this);
	delete fSubmenu;
	free(fLabel);
}

void BMenuItem::SetLabel(const char* label)
{
	// Null is ignored; pass "" to clear the label. The comparison also covers a caller handing
	// back the pointer from Label(): equal text returns before the old string is freed.
	if (label == nullptr || strcmp(label, fLabel) == 0)
		return;
	free(fLabel);
	fLabel = strdup(label);
	// The flag is true here and in SetShortcut, where the text that sets the item's width changes,
	// and false for a change of mark or enabled state, which leaves the size alone.
	if (fMenu != nullptr)
		fMenu->_ItemChanged(this, true);
}

const char* BMenuItem::Label() const
{
	return fLabel;
}

void BMenuItem::SetEnabled(bool enabled)
{
	// This comes before the early return, so a sub-menu that was switched on its own is brought
	// back in step even when fEnabled already has the requested value.
	if (fSubmenu != nullptr)
		fSubmenu->SetEnabled(enabled);
	if (fEnabled == enabled)
		return;
	fEnabled = enabled;
	if (fMenu != nullptr)
		fMenu->_ItemChanged(this, false);
}

bool BMenuItem::IsEnabled() const
{
	// An item with a sub-menu depends on its own flag and the sub-menu's; a plain item is also off
	// while the menu holding it is disabled.
	if (fSubmenu != nullptr)
		return fEnabled && fSubmenu->IsEnabled();
	return fEnabled && (fMenu == nullptr || fMenu->IsEnabled());
}

void BMenuItem::SetMarked(bool marked)
{
	// In radio mode the other marks go before this one is set, so the menu ends with a single
	// mark. Unmarking does not pick a replacement, so the menu may be left with none.
	if (marked && fMenu != nullptr && fMenu->IsRadioMode()) {
		for (int32 i = 0; BMenuItem* other = fMenu->ItemAt(i); i++) {
			if (other != this && other->fMarked) {
				other->fMarked = false;
				fMenu->_ItemChanged(other, false);
			}
		}
	}
	if (fMarked != marked) {
		fMarked = marked;
		if (fMenu != nullptr)
			fMenu->_ItemChanged(this, false);
	}
	// This runs even when the mark did not change, so marking an already marked item still updates
	// the menu.
	if (marked && fMenu != nullptr)
		fMenu->_UpdateLabelFromMarked();
}

bool BMenuItem::IsMarked() const
{
	return fMarked;
}

void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
	fShortcut = shortcut;
	fModifiers = modifiers;
	if (fMenu != nullptr)
		fMenu->_ItemChanged(this, true);
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
	if (modifiers != nullptr)
		*modifiers = fModifiers;
	return fShortcut;
}

void BMenuItem::SetTrigger(char trigger)
{
	fTrigger = trigger;
}

char BMenuItem::Trigger() const
{
	return fTrigger;
}

BMenu* BMenuItem::Submenu() const
{
	return fSubmenu;
}

BMenu* BMenuItem::Menu() const
{
	return fMenu;
}

BRect BMenuItem::Frame() const
{
	return fFrame;
}

bool BMenuItem::IsSelected() const
{
	return fSelected;
}

status_t BMenuItem::Invoke(BMessage* message)
{
	if (!IsEnabled())
		return B_NOT_ALLOWED;
	// The mark is set before the message is looked up, so a radio item without a message is marked
	// although B_BAD_VALUE is returned.
	if (fMenu != nullptr && fMenu->IsRadioMode())
		SetMarked(true);
	BMessage* source = message != nullptr ? message : Message();
	if (source == nullptr)
		return B_BAD_VALUE;
	// The fields go into a copy; added to the item's own message, they would pile up with each
	// invocation.
	BMessage copy(*source);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	copy.AddInt32("index", fMenu != nullptr ? fMenu->IndexOf(this) : -1);
	// A target set on the item wins. Otherwise the target is worked out now, from the menu the
	// item sits in at this moment, and the reply handler and timeout still apply.
	if (Messenger().IsValid())
		return BInvoker::Invoke(&copy);
	BMessenger target = default_target(fMenu);
	return target.SendMessage(&copy, HandlerForReply(), Timeout());
}

void BMenuItem::GetContentSize(float* width, float* height)
{
	BFont font = menu_font();
	if (fMenu != nullptr)
		fMenu->GetFont(&font);
	if (width != nullptr)
		*width = ceilf(font.StringWidth(fLabel));
	if (height != nullptr) {
		font_height metrics;
		font.GetHeight(&metrics);
		*height = metrics.ascent + metrics.descent + metrics.leading;
	}
}

void BMenuItem::TruncateLabel(float maxWidth, char* newLabel)
{
	BFont font = menu_font();
	if (fMenu != nullptr)
		fMenu->GetFont(&font);
	size_t length = strlen(fLabel);
	// The caller's buffer must hold the whole label or any cut form. A cut drops at least one
	// byte, then adds three for the ellipsis and one for the terminator, so strlen(fLabel) + 4 is
	// enough.
	strcpy(newLabel, fLabel);
	if (font.StringWidth(newLabel) <= maxWidth)
		return;
	static const char kEllipsis[] = "\xe2\x80\xa6";
	// Drops one character per round until the text fits. In "Men\xc3\xbc" the length goes from 5
	// to 4, lands on the continuation byte 0xbc and steps back to 3, giving "Men" plus the
	// ellipsis. If nothing fits, the ellipsis alone remains.
	while (length > 0) {
		length--;
		// Cut at a character boundary, never inside a UTF-8 sequence.
		while (length > 0 && (fLabel[length] & 0xc0) == 0x80)
			length--;
		memcpy(newLabel, fLabel, length);
		strcpy(newLabel + length, kEllipsis);
		if (font.StringWidth(newLabel) <= maxWidth)
			return;
	}
}

void BMenuItem::DrawContent()
{
	if (fMenu == nullptr)
		return;
	BFont font;
	fMenu->GetFont(&font);
	float contentHeight = MenuAccess::ContentHeight(this);
	BPoint pen = fMenu->PenLocation();
	BPoint baseline(pen.x, pen.y + label_baseline(font, contentHeight));
	float maxWidth = fMenu->MaxContentWidth();
	// A maximum width of zero or less means no limit.
	if (maxWidth > 0 && font.StringWidth(fLabel) > maxWidth) {
		char* truncated = static_cast<char*>(malloc(strlen(fLabel) + 4));
		TruncateLabel(maxWidth, truncated);
		fMenu->DrawString(truncated, baseline);
		free(truncated);
		return;
	}
	fMenu->DrawString(fLabel, baseline);
}

void BMenuItem::Draw()
{
	if (fMenu == nullptr)
		return;
	bool enabled = IsEnabled();
	rgb_color background = ui_color(fSelected && enabled ? B_MENU_SELECTION_BACKGROUND_COLOR
		: B_MENU_BACKGROUND_COLOR);
	fMenu->SetDrawingMode(B_OP_COPY);
	fMenu->SetHighColor(background);
	fMenu->SetLowColor(background);
	fMenu->FillRect(fFrame);

	fMenu->SetHighColor(label_color(enabled));
	fMenu->MovePenTo(ContentLocation());
	DrawContent();

	// The drawing mode and colours are set again because a subclass's DrawContent may have changed
	// them.
	fMenu->SetDrawingMode(B_OP_COPY);
	fMenu->SetHighColor(label_color(enabled));
	fMenu->SetLowColor(background);
	if (fMarked)
		_DrawMark();
	_DrawShortcut();
	if (fSubmenu != nullptr && fMenu->Layout() == B_ITEMS_IN_COLUMN)
		_DrawSubmenuArrow();
	if (fSelected)
		Highlight(true);
}

void BMenuItem::Highlight(bool on)
{
	// Turning the highlight off draws nothing; the border disappears when Draw fills the frame
	// again.
	if (!on || fMenu == nullptr || !IsEnabled())
		return;
	fMenu->SetHighColor(ui_color(B_MENU_SELECTED_BORDER_COLOR));
	fMenu->StrokeRect(fFrame);
}

BPoint BMenuItem::ContentLocation() const
{
	if (fMenu == nullptr)
		return fFrame.LeftTop();
	float left, top, right, bottom;
	fMenu->GetItemMargins(&left, &top, &right, &bottom);
	if (fMenu->Layout() == B_ITEMS_IN_ROW) {
		// Height() is one less than the pixel count, hence the + 1. A frame with Height() 17 has
		// 18 rows; content of 14 leaves 4 spare, so it starts 2 below the top. Content taller than
		// the frame starts at the top.
		float spare = fFrame.Height() + 1 - ceilf(MenuAccess::ContentHeight(const_cast<BMenuItem*>(this)));
		return BPoint(fFrame.left + left, fFrame.top + floorf(fmaxf(0, spare) / 2));
	}
	return BPoint(fFrame.left + left, fFrame.top + top);
}

// A tick in the mark column, two pixels thick, centred on the content.
void BMenuItem::_DrawMark()
{
	// With the frame's left at 0 and middle at 10, the first pass runs from (3, 9) through (5, 11)
	// to (10, 6), inside the 14-pixel mark column; the second repeats it one pixel lower.
	float x = fFrame.left + 3;
	float middle = floorf(ContentLocation().y + MenuAccess::ContentHeight(this) / 2);
	for (float d = 0; d < 2; d++) {
		fMenu->StrokeLine(BPoint(x, middle - 1 + d), BPoint(x + 2, middle + 1 + d));
		fMenu->StrokeLine(BPoint(x + 2, middle + 1 + d), BPoint(x + 7, middle - 4 + d));
	}
}

void BMenuItem::_DrawShortcut()
{
	std::string text = shortcut_text(fShortcut, fModifiers);
	if (text.empty() || fMenu->Layout() != B_ITEMS_IN_COLUMN)
		return;
	BFont font;
	fMenu->GetFont(&font);
	float width = font.StringWidth(text.c_str());
	float contentHeight = MenuAccess::ContentHeight(this);
	BPoint content = ContentLocation();
	fMenu->DrawString(text.c_str(), BPoint(fFrame.right - kShortcutRight - width,
		content.y + label_baseline(font, contentHeight)));
}

// A small triangle pointing right, where the sub-menu opens.
void BMenuItem::_DrawSubmenuArrow()
{
	float right = fFrame.right - 6;
	float middle = floorf(fFrame.top + (fFrame.Height() + 1) / 2);
	// Four vertical lines of 7, 5, 3 and 1 pixels, moving right to the tip.
	for (float i = 0; i < 4; i++)
		fMenu->StrokeLine(BPoint(right - 3 + i, middle - 3 + i), BPoint(right - 3 + i, middle + 3 - i));
}

void BMenuItem::_SetSuper(BMenu* menu)
{
	fMenu = menu;
}

// #pragma mark - BSeparatorItem

BSeparatorItem::BSeparatorItem()
	:
	BMenuItem("", nullptr)
{
	// The base method is named explicitly because this class's own SetEnabled does nothing, which
	// keeps a separator disabled for good.
	BMenuItem::SetEnabled(false);
}

BSeparatorItem::~BSeparatorItem()
{
}

void BSeparatorItem::SetEnabled(bool)
{
}

void BSeparatorItem::GetContentSize(float* width, float* height)
{
	if (width != nullptr)
		*width = 0;
	// The column layout adds the item's top and bottom space again: 8 - 2 - 2 gives 4 here, and
	// the item comes out 8 tall.
	if (height != nullptr)
		*height = kSeparatorHeight - kColumnItemTop - kColumnItemBottom;
}

void BSeparatorItem::Draw()
{
	BMenu* menu = Menu();
	if (menu == nullptr)
		return;
	BRect frame = Frame();
	rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
	menu->SetDrawingMode(B_OP_COPY);
	menu->SetHighColor(background);
	menu->FillRect(frame);
	// For a frame 8 pixels tall at top 0, y is 4 - 1 = 3: the dark line falls on row 3 and the
	// light one on row 4, the two middle rows.
	float y = floorf(frame.top + (frame.Height() + 1) / 2) - 1;
	menu->SetHighColor(tint_color(background, B_DARKEN_2_TINT));
	menu->StrokeLine(BPoint(frame.left + 3, y), BPoint(frame.right - 3, y));
	menu->SetHighColor(tint_color(background, B_LIGHTEN_2_TINT));
	menu->StrokeLine(BPoint(frame.left + 3, y + 1), BPoint(frame.right - 3, y + 1));
}
