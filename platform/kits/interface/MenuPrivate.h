// Menu geometry and the parts of the menu classes that their tracking,
// their windows and the menu bar hooks share.
//
// Item metrics (pixels; a BRect's Width() is one less than its pixel count):
// - Menus draw in the plain face at 12 pixels, as BeOS's menus do.
// - Column menus (drop-downs, pop-ups) have a 1-pixel bevel and one pixel
//   of space inside it above the first and below the last item. An item
//   spans the menu between the bevels; its height is its content height
//   (GetContentSize, rounded up) plus 2 above and 2 below. The content
//   starts 14 pixels right of the item's left edge: the mark column, where
//   the tick of a marked item goes. 20 pixels follow the content (the
//   sub-menu arrow lives there); shortcuts ("Alt+Q") add a column of their
//   own, right-aligned 8 pixels from the item's right edge.
// - A menu bar is as tall as its font: font height rounded up plus 6
//   (Height() 20 for the 12-pixel face), whatever its items measure. Items
//   sit in a row from x = 1, between the bar's top and bottom lines, with 7
//   pixels on either side of their content, the content centred vertically.
// - The label's baseline is the content's bottom minus the font's descent
//   (rounded up) minus 1: 4 pixels above the content's bottom for the
//   12-pixel face. It follows the pen: BMenuItem::DrawContent draws the
//   label starting at the pen's x, at that height below the pen's y.
// - A separator is 8 pixels tall, a groove across it.
#ifndef INTERFACE_MENU_PRIVATE_H
#define INTERFACE_MENU_PRIVATE_H

#include <Font.h>
#include <Menu.h>
#include <MenuItem.h>

#include <string>

namespace be::interface {

constexpr float kMenuFontSize = 12.0f;
constexpr float kMenuBevel = 1.0f;
constexpr float kColumnInset = kMenuBevel + 1.0f;
constexpr float kMarkColumn = 14.0f;
constexpr float kColumnItemTop = 2.0f;
constexpr float kColumnItemBottom = 2.0f;
constexpr float kColumnTrailing = 20.0f;
constexpr float kShortcutGap = 16.0f;
constexpr float kShortcutRight = 8.0f;
constexpr float kBarExtraHeight = 6.0f;
constexpr float kRowItemSide = 7.0f;
constexpr float kSeparatorHeight = 8.0f;

// The font menus use unless SetFont chose another.
const BFont& menu_font();
// Rounded-up height of a font: what an item's text content measures.
float font_line_height(const BFont& font);
// Distance from the content's top to the label's baseline.
float label_baseline(const BFont& font, float contentHeight);
// "Alt+Q", "Shift+Alt+Q" ...; empty without a shortcut.
std::string shortcut_text(char shortcut, uint32 modifiers);

// What the tracking and the shortcuts need of menus and items.
struct MenuAccess {
	// The item's own (virtual) content height, rounded up.
	static float ContentHeight(BMenuItem* item);
	static void SetSelected(BMenuItem* item, bool selected);
	static bool IsSelectable(const BMenuItem* item);
	static bool IsSeparator(const BMenuItem* item);
	static void Layout(BMenu* menu) { menu->_Layout(); }
};

// Invokes the enabled item of the menu or its sub-menus whose shortcut
// is key with these modifiers (besides Command); false when none has it.
bool invoke_menu_shortcut(BMenu* menu, uint32 key, uint32 modifiers);

} // namespace be::interface

#endif
