// The template pop-up menu as a test sees it: found among the team's
// windows while the application's thread waits in Go(), read with the
// menu's window locked, and answered by a click on an item or by Escape.
#ifndef MENU_DRIVER_H
#define MENU_DRIVER_H

#include <Point.h>
#include <Rect.h>

#include <functional>
#include <string>
#include <vector>

struct SeenMenu {
	std::vector<std::string> labels;  // "-" for a separator
	std::vector<bool> enabled;
	std::vector<bool> icon_items;     // QMenuItems
	BPoint where;                     // the menu's left-top on screen
	std::vector<BRect> frames;        // the items' frames on screen
};

// What to do with a menu: the index of the item to click, or kEscape.
const int kEscape = -1;
typedef std::function<int(const SeenMenu&)> MenuChoice;

// Runs work() on this thread; every template menu shown meanwhile is read
// and answered by choose. Returns the menus in the order they came.
std::vector<SeenMenu> AnswerMenus(const std::function<void()>& work, const MenuChoice& choose);

// The index of the item with this label, or -2.
int ItemIndex(const SeenMenu& menu, const std::string& label);

#endif // MENU_DRIVER_H
