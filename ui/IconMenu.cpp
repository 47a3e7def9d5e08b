#include "IconMenu.h"

#include <AppFileInfo.h>
#include <Application.h>
#include <Bitmap.h>
#include <File.h>
#include <Menu.h>
#include <Roster.h>

namespace {

const BRect kMiniIconRect(0, 0, 15, 15);

} // namespace

IconMenu::IconMenu(BMenu* menu)
	:
	BMenuItem(menu, NULL),
	icon_rect(kMiniIconRect),
	icon_bitmap(NULL)
{
	app_info info;
	if (be_app->GetAppInfo(&info) != B_OK)
		return;
	BFile file(&info.ref, B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return;
	BAppFileInfo app_file_info(&file);
	icon_bitmap = new BBitmap(icon_rect, B_CMAP8);
	if (icon_bitmap->InitCheck() != B_OK
		|| app_file_info.GetIcon(icon_bitmap, B_MINI_ICON) != B_OK) {
		delete icon_bitmap;
		icon_bitmap = NULL;
	}
}

IconMenu::IconMenu(BBitmap* bitmap, BMenu* menu)
	:
	BMenuItem(menu, NULL),
	icon_rect(0, 0, -1, -1),
	icon_bitmap(NULL)
{
	if (bitmap == NULL)
		return;
	icon_rect = bitmap->Bounds();
	icon_bitmap = new BBitmap(icon_rect, B_CMAP8);
	if (icon_bitmap->InitCheck() != B_OK) {
		delete icon_bitmap;
		icon_bitmap = NULL;
		return;
	}
	icon_bitmap->SetBits(bitmap->Bits(), bitmap->BitsLength(), 0, B_CMAP8);
}

IconMenu::~IconMenu()
{
	delete icon_bitmap;
	icon_bitmap = NULL;
}

// The platform's menus ask for one of the two at a time and pass NULL for
// the other.
void IconMenu::GetContentSize(float* width, float* height)
{
	if (icon_bitmap == NULL) {
		BMenuItem::GetContentSize(width, height);
		return;
	}
	*width = icon_rect.right - icon_rect.left;
	*height = icon_rect.bottom - icon_rect.top;
}

// Placed in the menu's own coordinates: 8 from its left edge, centred on
// its preferred height and one pixel higher.
void IconMenu::DrawContent()
{
	if (icon_bitmap == NULL) {
		BMenuItem::DrawContent();
		return;
	}
	BMenu* menu = Menu();
	menu->SetDrawingMode(B_OP_OVER);
	float width, height;
	menu->GetPreferredSize(&width, &height);
	BRect destination = icon_rect;
	destination.OffsetBy(8, (height - (icon_rect.bottom - icon_rect.top)) * 0.5 - 1);
	menu->DrawBitmap(icon_bitmap, icon_rect, destination);
}
