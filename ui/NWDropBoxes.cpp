// A drop is renamed after the box it landed on and handed to the window
// on the spot, which posts it on to the application with all its fields.
#include "NWDropBoxes.h"

#include "Nookwrangler.h"

#include <Window.h>

namespace {

const uint32 kBoxResizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP;
const uint32 kBoxFlags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP;

} // namespace

NWDropTemplateBox::NWDropTemplateBox()
	:
	BBox(BRect(5, 5, 190, 115), "DropTemplates", kBoxResizingMode, kBoxFlags, B_FANCY_BORDER)
{
	SetLabel("Drop Template folders here");
}

NWDropTemplateBox::~NWDropTemplateBox()
{
}

void NWDropTemplateBox::MessageReceived(BMessage* message)
{
	if (message->what == B_SIMPLE_DATA) {
		message->what = NW_DROP_TEMPLATES;
		Window()->MessageReceived(message);
		return;
	}
	message->PrintToStream();
	BBox::MessageReceived(message);
}

NWDropFolderBox::NWDropFolderBox()
	:
	BBox(BRect(5, 120, 190, 230), "DropTemplates", kBoxResizingMode, kBoxFlags, B_FANCY_BORDER)
{
	SetLabel("Drop Folders here");
}

NWDropFolderBox::~NWDropFolderBox()
{
}

void NWDropFolderBox::MessageReceived(BMessage* message)
{
	if (message->what == B_SIMPLE_DATA) {
		message->what = NW_DROP_FOLDERS;
		Window()->MessageReceived(message);
		return;
	}
	BBox::MessageReceived(message);
}
