#include "NookwranglerWindow.h"

#include "IconMenu.h"
#include "NWDropBoxes.h"
#include "Nookwrangler.h"

#include <Application.h>
#include <Box.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Screen.h>

#include <cmath>

namespace {

const BPoint kDefaultPosition(200, 200);
// How much of the window must show on a screen for the user to get hold of it.
const float kMinimumShown = 16;

bool ShowsEnough(BRect frame, BRect screen)
{
	BRect shown = frame & screen;
	return shown.IsValid() && shown.Width() + 1 >= kMinimumShown
		&& shown.Height() + 1 >= kMinimumShown;
}

} // namespace

// A position kept from a larger screen, or no number at all, would put the
// window where no one sees it, and the next save would keep it there: the
// place of a first start is taken instead. Without a screen to ask, the
// stored place stands.
BPoint NookwranglerWindow::UsablePosition(BPoint winloc, BRect frame)
{
	if (!std::isfinite(winloc.x) || !std::isfinite(winloc.y))
		return kDefaultPosition;
	frame.OffsetTo(winloc);
	BScreen screen;
	if (!screen.IsValid())
		return winloc;
	do {
		if (ShowsEnough(frame, screen.Frame()))
			return winloc;
	} while (screen.SetToNext() == B_OK);
	return kDefaultPosition;
}

NookwranglerWindow::NookwranglerWindow(BPoint winloc, bool do_move, int8 do_open,
	bool do_clobber, bool do_keep_position, bool do_clean_up)
	:
	BWindow(BRect(300, 200, 495, 435), "Nookwrangler", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE)
{
	menu_bar = new BMenuBar(BRect(0, 0, 195, 20), "menubar",
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, true);
	app_menu = new BMenu("app", B_ITEMS_IN_COLUMN);
	settings_menu = new BMenu("settings", B_ITEMS_IN_COLUMN);
	icon_menu = new IconMenu(app_menu);
	menu_bar->AddItem(icon_menu);
	menu_bar->AddItem(settings_menu);

	about_item = AddCommand(app_menu, "About…", NW_ABOUT, 'A');
	help_item = AddCommand(app_menu, "Help…", NW_HELP, 'H');
	app_menu->AddSeparatorItem();
	quit_item = AddCommand(app_menu, "Quit", B_QUIT_REQUESTED, 'Q');

	move_item = AddCommand(settings_menu, "Move original folder to Trash", NW_MOVE_TO_TRASH);
	delete_item = AddCommand(settings_menu, "Delete original folder", NW_DELETE_ORIGINAL);
	settings_menu->AddSeparatorItem();
	keep_position_item = AddCommand(settings_menu, "Keep position", NW_KEEP_POSITION);
	new_position_item = AddCommand(settings_menu, "New position", NW_NEW_POSITION);
	settings_menu->AddSeparatorItem();
	replace_item = AddCommand(settings_menu, "Replace original contents", NW_REPLACE_CONTENTS);
	settings_menu->AddSeparatorItem();
	clean_up_item = AddCommand(settings_menu, "Clean Up All", NW_CLEAN_UP);
	settings_menu->AddSeparatorItem();
	open_item = AddCommand(settings_menu, "Open", NW_OPEN_ALWAYS);
	keep_open_item = AddCommand(settings_menu, "Keep open", NW_KEEP_OPEN);
	close_item = AddCommand(settings_menu, "Close", NW_OPEN_NEVER);
	settings_menu->AddSeparatorItem();
	templates_item = AddCommand(settings_menu, "Open templates folder…", NW_OPEN_TEMPLATES, 'T');

	float menu_width, menu_height;
	menu_bar->GetPreferredSize(&menu_width, &menu_height);

	BRect bounds = Bounds();
	background = new BBox(BRect(1, menu_height + 2, bounds.right, bounds.bottom), "view",
		B_FOLLOW_ALL_SIDES, B_NAVIGABLE, B_FANCY_BORDER);
	background->AddChild(new NWDropTemplateBox());
	background->AddChild(new NWDropFolderBox());

	AddChild(menu_bar);
	AddChild(background);
	BRect frame = Frame();
	frame.bottom += menu_height + 2;
	MoveTo(UsablePosition(winloc, frame));

	this->do_move = do_move;
	this->do_open = do_open;
	this->do_clobber = do_clobber;
	this->do_keep_position = do_keep_position;
	this->do_clean_up = do_clean_up;

	move_item->SetMarked(do_move);
	delete_item->SetMarked(!do_move);
	replace_item->SetMarked(do_clobber);
	keep_position_item->SetMarked(do_keep_position);
	new_position_item->SetMarked(!do_keep_position);
	SetOpenMarks();
	clean_up_item->SetMarked(do_clean_up);

	ResizeBy(0, menu_height + 2);
}

NookwranglerWindow::~NookwranglerWindow()
{
}

BMenuItem* NookwranglerWindow::AddCommand(BMenu* menu, const char* label, uint32 code,
	char shortcut)
{
	BMenuItem* item = new BMenuItem(label, new BMessage(code), shortcut, 0);
	menu->AddItem(item);
	return item;
}

// A value other than 1, 2 or 3 marks none of the three.
void NookwranglerWindow::SetOpenMarks()
{
	open_item->SetMarked(do_open == 1);
	close_item->SetMarked(do_open == 2);
	keep_open_item->SetMarked(do_open == 3);
}

void NookwranglerWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case NW_MOVE_TO_TRASH:
		case NW_DELETE_ORIGINAL:
			do_move = message->what == NW_MOVE_TO_TRASH;
			move_item->SetMarked(do_move);
			delete_item->SetMarked(!do_move);
			Save();
			break;
		case NW_KEEP_POSITION:
		case NW_NEW_POSITION:
			do_keep_position = message->what == NW_KEEP_POSITION;
			keep_position_item->SetMarked(do_keep_position);
			new_position_item->SetMarked(!do_keep_position);
			Save();
			break;
		case NW_REPLACE_CONTENTS:
			do_clobber = !do_clobber;
			replace_item->SetMarked(do_clobber);
			Save();
			break;
		case NW_CLEAN_UP:
			do_clean_up = !do_clean_up;
			clean_up_item->SetMarked(do_clean_up);
			Save();
			break;
		case NW_OPEN_ALWAYS:
			do_open = 1;
			SetOpenMarks();
			Save();
			break;
		case NW_OPEN_NEVER:
			do_open = 2;
			SetOpenMarks();
			Save();
			break;
		case NW_KEEP_OPEN:
			do_open = 3;
			SetOpenMarks();
			Save();
			break;
		case NW_ABOUT:
			be_app->PostMessage(B_ABOUT_REQUESTED);
			break;
		case NW_HELP:
		case NW_OPEN_TEMPLATES:
			be_app->PostMessage(message->what);
			break;
		case NW_DROP_FOLDERS:
		case NW_DROP_TEMPLATES:
			be_app->PostMessage(message);
			break;
		case NW_QUIT_AT_ONCE:
			Quit();
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

// The application gets the last record before its quit request.
void NookwranglerWindow::Quit()
{
	Save();
	be_app->PostMessage(B_QUIT_REQUESTED);
	BWindow::Quit();
}

void NookwranglerWindow::Save()
{
	BMessage settings(NW_SETTINGS);
	settings.AddPoint("winloc", Frame().LeftTop());
	settings.AddBool("do_move", do_move);
	settings.AddInt8("do_open", do_open);
	settings.AddBool("do_clobber", do_clobber);
	settings.AddBool("do_keep_position", do_keep_position);
	settings.AddBool("do_clean_up", do_clean_up);
	be_app->PostMessage(&settings);
}

// The pointer is taken in the background view and converted as if it were
// in window coordinates; the menu bar's height makes up for the view's top
// edge, while its left edge at 1 is not made up for.
BPoint NookwranglerWindow::GetMouse()
{
	BPoint where;
	uint32 buttons;
	background->GetMouse(&where, &buttons, true);
	ConvertToScreen(&where);
	float menu_width, menu_height;
	menu_bar->GetPreferredSize(&menu_width, &menu_height);
	return BPoint(where.x, where.y + menu_height + 2);
}
