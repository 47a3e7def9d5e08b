/*
 * Builds the menu items that set a folder's look and marks those that match a FolderLook. An
 * item's message carries its choice, which is both what the target receives and what shows()
 * compares with the look. make_background_menu() marks its items itself; those of
 * add_icon_size_items() stay unmarked until the caller runs mark_look_items(), which can be run
 * again after each change.
 */
#include "LookMenu.h"

#include "TrackerDefs.h"

#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <TypeConstants.h>

namespace tracker {

const NamedColor kBackgroundColors[] = {
	{"White", {255, 255, 255, 255}},
	{"Desktop Blue", {51, 102, 152, 255}},
	{"Panel Grey", {216, 216, 216, 255}},
	{"Tab Yellow", {255, 203, 0, 255}},
	{"Dark Grey", {96, 96, 96, 255}},
	{"Black", {0, 0, 0, 255}},
	{"Teal", {0, 128, 128, 255}},
	{"Sky", {176, 208, 240, 255}},
	{"Sage", {176, 196, 160, 255}},
	{"Sand", {232, 216, 176, 255}},
	{"Rose", {236, 200, 200, 255}},
	{"Plum", {112, 64, 112, 255}},
};
// The header declares the array without a length, so other files need the count from here.
const size_t kBackgroundColorCount = sizeof(kBackgroundColors) / sizeof(kBackgroundColors[0]);

namespace {

constexpr float kSwatchSide = 12;
constexpr float kSwatchGap = 6;

// A colour's item: a swatch of the colour before its name.
class ColorItem : public BMenuItem {
public:
	ColorItem(const NamedColor& color)
		:
		BMenuItem(color.name, make_message(color.color)),
		fColor(color.color)
	{
	}

	rgb_color Color() const { return fColor; }

	// Adds 18 to the label's width for swatch and gap, and makes the item at least 14 high, so
	// that the swatch of 12 has a pixel free above and below.
	virtual void GetContentSize(float* width, float* height)
	{
		BMenuItem::GetContentSize(width, height);
		*width += kSwatchSide + kSwatchGap;
		if (*height < kSwatchSide + 2)
			*height = kSwatchSide + 2;
	}

	virtual void DrawContent()
	{
		BMenu* menu = Menu();
		BPoint pen = ContentLocation();
		// A BRect includes its right and bottom edges: 12 pixels run from pen.x to pen.x + 11.
		BRect swatch(pen.x, pen.y + 1, pen.x + kSwatchSide - 1, pen.y + kSwatchSide);
		rgb_color high = menu->HighColor();
		menu->SetHighColor(fColor);
		menu->FillRect(swatch);
		menu->SetHighColor(rgb_color{80, 80, 80, 255});
		menu->StrokeRect(swatch);
		// The label is drawn in the menu's high colour, so it has to be put back before the base
		// class draws.
		menu->SetHighColor(high);
		// The base class draws the label from the pen's position, here 18 to the right of the
		// content's start.
		menu->MovePenTo(pen.x + kSwatchSide + kSwatchGap, pen.y);
		BMenuItem::DrawContent();
	}

private:
	// Static, because it runs for the base class's constructor, before fColor is set.
	static BMessage* make_message(rgb_color color)
	{
		BMessage* message = new BMessage(kSetViewColor);
		message->AddData("color", B_RGB_COLOR_TYPE, &color, sizeof(color));
		return message;
	}

	rgb_color fColor;
};

BMenuItem* placement_item(const char* label, ImagePlacement placement)
{
	BMessage* message = new BMessage(kSetImagePlacement);
	message->AddInt32("placement", int32(placement));
	return new BMenuItem(label, message);
}

// Alpha is left out: a stored colour that differs only there still marks its item.
bool same_color(rgb_color a, rgb_color b)
{
	return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool is_look_command(uint32 what)
{
	return what == kSetViewColor || what == kSetImagePlacement || what == kRemoveBackgroundImage
		|| what == kSetIconSize;
}

bool shows(BMenuItem* item, const FolderLook& look)
{
	BMessage* message = item->Message();
	if (message == nullptr)
		return false;
	int32 value = 0;
	switch (message->what) {
		case kSetViewColor:
			// The cast needs each kSetViewColor item to be a ColorItem; a plain BMenuItem with
			// that command must not get into a menu that is marked.
			return same_color(static_cast<ColorItem*>(item)->Color(), look.color);
		case kSetImagePlacement:
			return message->FindInt32("placement", &value) == B_OK
				&& ImagePlacement(value) == look.placement;
		case kRemoveBackgroundImage:
			// Without an image this mark stands beside that of a placement, which then is the one
			// for the next image.
			return !look.hasImage;
		case kSetIconSize:
			return message->FindInt32("size", &value) == B_OK && value == look.iconSize;
	}
	return false;
}

} // namespace

BMenu* make_background_menu(const FolderLook& look)
{
	BMenu* menu = new BMenu("Background");
	for (const NamedColor& color : kBackgroundColors)
		menu->AddItem(new ColorItem(color));
	menu->AddSeparatorItem();
	menu->AddItem(new BMenuItem("Use Selected Image", new BMessage(kUseImageAsBackground)));
	menu->AddItem(placement_item("Tile Image", ImagePlacement::kTiled));
	menu->AddItem(placement_item("Center Image", ImagePlacement::kCentred));
	menu->AddItem(placement_item("Scale Image to Fit", ImagePlacement::kScaled));
	menu->AddItem(new BMenuItem("No Background Image", new BMessage(kRemoveBackgroundImage)));
	mark_look_items(menu, look);
	return menu;
}

void add_icon_size_items(BMenu* menu)
{
	for (int32 size : {32, 16}) {
		BMessage* message = new BMessage(kSetIconSize);
		message->AddInt32("size", size);
		menu->AddItem(new BMenuItem(size == 32 ? "Icon View" : "Mini Icon View", message));
	}
}

void mark_look_items(BMenu* menu, const FolderLook& look)
{
	// ItemAt() gives NULL past the last item, which ends the loop. Submenus are entered, so a
	// whole menu bar can be passed, as FolderWindow does.
	for (int32 i = 0; BMenuItem* item = menu->ItemAt(i); i++) {
		if (item->Submenu() != nullptr)
			mark_look_items(item->Submenu(), look);
		else if (item->Message() != nullptr && is_look_command(item->Message()->what))
			item->SetMarked(shows(item, look));
	}
}

} // namespace tracker
