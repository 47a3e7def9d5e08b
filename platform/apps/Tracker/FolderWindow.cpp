#include "FolderWindow.h"

#include "AddOnHost.h"
#include "CommandItem.h"
#include "FolderReader.h"
#include "LookAttributes.h"
#include "LookMenu.h"
#include "PoseView.h"
#include "TrackerDefs.h"
#include "WindowList.h"

#include <Application.h>
#include <InterfaceDefs.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <Screen.h>
#include <ScrollView.h>

#include <string.h>

namespace tracker {

namespace {

const char* title_for(const entry_ref& folder, FolderWindow::Role role)
{
	if (role == FolderWindow::kDesktopWindow)
		return "Desktop";
	if (role == FolderWindow::kTrashWindow)
		return "Trash";
	return folder.name != nullptr ? folder.name : "";
}

} // namespace

FolderWindow::FolderWindow(const entry_ref& folder, const node_ref& node, Role role,
	std::unique_ptr<FolderReader> reader)
	:
	TrackerWindow(_InitialFrame(folder), title_for(folder, role), B_DOCUMENT_WINDOW, 0,
		role != kDesktopWindow ? &node : nullptr),
	fRole(role),
	fStoredFrame(Frame())
{
	// A reader started before the window read the folder's icon size.
	int32 iconSize = reader ? reader->IconSize() : read_icon_size(BNode(&folder));
	BRect bounds = Bounds();
	BRect poses(0, 0, bounds.right - B_V_SCROLL_BAR_WIDTH, bounds.bottom - B_H_SCROLL_BAR_HEIGHT);
	fPoseView = new PoseView(poses, folder, iconSize, std::move(reader));
	if (role == kTrashWindow)
		fPoseView->ShowTrash();
	BScrollView* scroll = new BScrollView("PoseScroll", fPoseView, B_FOLLOW_ALL_SIDES, 0, true,
		true, B_NO_BORDER);
	AddChild(scroll);
	// After the icon view is in the window: a target must have a looper.
	BMenuBar* menuBar = _MakeMenuBar();
	// Below the menu bar, whose height the font decides.
	float top = menuBar->Frame().bottom + 1;
	scroll->MoveTo(0, top);
	scroll->ResizeBy(0, -top);
	SetSizeLimits(120, 1e6, 90, 1e6);
	// A menu item's shortcut is a character: the arrow is the window's.
	AddShortcut(B_UP_ARROW, B_COMMAND_KEY, new BMessage(kOpenParent), fPoseView);
}

// File, Edit, Window, Background and Add-ons; their commands go to the
// icon view.
BMenuBar* FolderWindow::_MakeMenuBar()
{
	BMenuBar* bar = new BMenuBar(BRect(0, 0, Bounds().right, 0), "MenuBar");
	BMenu* file = new BMenu("File");
	if (fRole == kTrashWindow) {
		file->AddItem(command_item("Restore", kRestore));
		file->AddSeparatorItem();
		file->AddItem(command_item("Empty Trash", kEmptyTrash));
	} else {
		file->AddItem(command_item("Open", kOpenSelection, 'O'));
		file->AddItem(command_item("Open Parent", kOpenParent));
		file->AddItem(command_item("New Folder", kNewFolder, 'N'));
		file->AddItem(command_item("Rename", kRename));
		file->AddSeparatorItem();
		file->AddItem(command_item("Move to Trash", kMoveToTrash, 'T'));
	}
	BMenu* edit = new BMenu("Edit");
	edit->AddItem(command_item("Select All", kSelectAll, 'A'));
	BMenu* window = new BMenu("Window");
	add_icon_size_items(window);
	window->AddSeparatorItem();
	window->AddItem(command_item("Clean Up", kCleanUp));
	window->AddSeparatorItem();
	window->AddItem(command_item("Use Selected Image as Folder Icon", kUseImageAsFolderIcon));
	mark_look_items(window, fPoseView->Look());
	BMenu* background = make_background_menu(fPoseView->Look());
	BMenu* addOns = new BMenu("Add-ons");
	for (BMenu* menu : {file, edit, window, background}) {
		menu->SetTargetForItems(fPoseView);
		bar->AddItem(menu);
	}
	window->AddSeparatorItem();
	BMenuItem* trash = new BMenuItem("Trash", new BMessage(kOpenTrash));
	trash->SetTarget(be_app);
	window->AddItem(trash);
	add_add_on_items(addOns, fPoseView);
	bar->AddItem(addOns);
	file->AddSeparatorItem();
	file->AddItem(new BMenuItem("Close", new BMessage(B_QUIT_REQUESTED), 'W'));
	AddChild(bar);
	return bar;
}

// The stored frame, or a place of its own for a folder that has none: each
// new window a little down and right of the one before.
BRect FolderWindow::_InitialFrame(const entry_ref& folder)
{
	BNode node(&folder);
	BRect frame;
	// A frame stored on another screen, off this one, would hide the
	// window: it opens at a place of its own then (the attribute stays).
	BRect screen = BScreen().Frame();
	if (read_window_frame(node, &frame) && (!screen.IsValid() || screen.Intersects(frame)))
		return frame;
	float step = float(WindowList::Default().Count() % 8) * 24;
	return BRect(80 + step, 80 + step, 80 + step + 520, 80 + step + 380);
}

void FolderWindow::Show()
{
	// Before the first frame: what the folder's reader read meanwhile is
	// drawn in it too.
	if (IsHidden() && Thread() < 0)
		fPoseView->AddQueuedBatches();
	TrackerWindow::Show();
}

bool FolderWindow::QuitRequested()
{
	// The Desktop window stands for the desktop as long as the Tracker runs.
	return fRole != kDesktopWindow;
}

void FolderWindow::MessageReceived(BMessage* message)
{
	const char* name = nullptr;
	switch (message->what) {
		case kBringToFront:
			Activate(true);
			return;
		case kLookChanged:
			if (KeyMenuBar() != nullptr)
				mark_look_items(KeyMenuBar(), fPoseView->Look());
			return;
		case kFolderRenamed:
			// The Desktop and the Trash keep their own titles.
			if (fRole == kFolderWindow && message->FindString("name", &name) == B_OK) {
				SetTitle(name);
				WindowList::Default().SetTitle(this, name);
			}
			return;
	}
	TrackerWindow::MessageReceived(message);
}

void FolderWindow::FrameMoved(BPoint newPosition)
{
	_StoreFrame();
}

void FolderWindow::FrameResized(float newWidth, float newHeight)
{
	_StoreFrame();
}

void FolderWindow::_StoreFrame()
{
	BRect frame = Frame();
	if (fRole == kDesktopWindow || frame == fStoredFrame)
		return;
	BNode node(&fPoseView->FolderRef());
	if (node.InitCheck() == B_OK && write_window_frame(node, frame) == B_OK)
		fStoredFrame = frame;
}

BHandler* FolderWindow::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
	int32 what, const char* property)
{
	if (what == B_DIRECT_SPECIFIER && property != nullptr && strcmp(property, "Poses") == 0) {
		message->PopSpecifier();
		return fPoseView;
	}
	return TrackerWindow::ResolveSpecifier(message, index, specifier, what, property);
}

status_t FolderWindow::GetSupportedSuites(BMessage* data)
{
	if (data == nullptr)
		return B_BAD_VALUE;
	data->AddString("suites", "suite/vnd.Be-TRAK-folder-window");
	return TrackerWindow::GetSupportedSuites(data);
}

} // namespace tracker
