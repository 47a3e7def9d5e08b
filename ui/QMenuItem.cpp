/*
 * A menu item that draws a small icon before its label. Its constructors take the icon from an
 * entry, a node, another bitmap or raw bytes, and each leaves icon_bitmap either as a bitmap the
 * item owns or as NULL. DrawContent then draws the label alone when there is none.
 */
#include "QMenuItem.h"

#include <Bitmap.h>
#include <Menu.h>
#include <Node.h>
#include <NodeInfo.h>

namespace {

const BRect kMiniIconRect(0, 0, 15, 15);
// 16 rows of 16 pixels at one byte each in B_CMAP8; raw bits come without a length, so the caller
// must supply this many.
const uint32 kMiniIconBytes = 256;

// NULL when the platform cannot make it.
BBitmap* NewBitmap(BRect bounds)
{
	BBitmap* bitmap = new BBitmap(bounds, B_CMAP8);
	if (bitmap->InitCheck() != B_OK) {
		delete bitmap;
		return NULL;
	}
	return bitmap;
}

} // namespace

QMenuItem::QMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers,
	const entry_ref* ref)
	:
	BMenuItem(label, message, shortcut, modifiers),
	icon_bitmap(NewBitmap(kMiniIconRect))
{
	if (icon_bitmap != NULL)
		BNodeInfo::GetTrackerIcon(ref, icon_bitmap, B_MINI_ICON);
}

QMenuItem::QMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers,
	BNode* node)
	:
	BMenuItem(label, message, shortcut, modifiers),
	icon_bitmap(NewBitmap(kMiniIconRect))
{
	BNodeInfo node_info(node);
	if (icon_bitmap != NULL && node_info.InitCheck() == B_OK)
		node_info.GetTrackerIcon(icon_bitmap, B_MINI_ICON);
}

QMenuItem::QMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers,
	const BBitmap* bitmap)
	:
	BMenuItem(label, message, shortcut, modifiers),
	icon_bitmap(NULL)
{
	// No bitmap, no icon, as with no raw bytes.
	if (bitmap == NULL)
		return;
	// The copy keeps the source's size but is B_CMAP8 whatever the source was, so SetBits must be
	// told the source's colour space.
	icon_bitmap = NewBitmap(bitmap->Bounds());
	if (icon_bitmap != NULL)
		icon_bitmap->SetBits(bitmap->Bits(), bitmap->BitsLength(), 0, bitmap->ColorSpace());
}

QMenuItem::QMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers,
	const char* bits)
	:
	BMenuItem(label, message, shortcut, modifiers),
	icon_bitmap(NULL)
{
	if (bits != NULL)
		MakeBitmap(bits, kMiniIconBytes);
}

QMenuItem::~QMenuItem()
{
	delete icon_bitmap;
}

void QMenuItem::MakeBitmap(const char* bits, uint32 length)
{
	// Replaces the pointer without freeing it, so icon_bitmap must still be NULL here.
	icon_bitmap = NewBitmap(kMiniIconRect);
	if (icon_bitmap != NULL)
		icon_bitmap->SetBits(bits, length, 0, B_CMAP8);
}

// The label stands 14 to the right of where a plain item has it; the icon
// begins 7 left of the content location, 5 short of the label.
void QMenuItem::DrawContent()
{
	BMenu* menu = Menu();
	// Keeps the icon's transparent pixels from covering the menu's background.
	menu->SetDrawingMode(B_OP_OVER);
	BPoint content = ContentLocation();
	BPoint icon_origin(content.x - 7, content.y - 1);
	if (icon_bitmap != NULL)
		menu->DrawBitmap(icon_bitmap, icon_origin);
	float width, height;
	GetContentSize(&width, &height);
	// The y is the text's baseline: a content height of 16 puts it 12 below content.y.
	menu->DrawString(Label(), BPoint(icon_origin.x + 21, icon_origin.y + height - 3));
}

void QMenuItem::Highlight(bool on)
{
	BMenuItem::Highlight(on);
}
