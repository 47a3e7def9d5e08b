// What the user does to the icons by hand: selecting with clicks, the
// rubber band, arrows and typed names; the commands of the menus and keys.
#include "PoseView.h"

#include "AddOnHost.h"
#include "Alerts.h"
#include "CommandItem.h"
#include "DesktopOpener.h"
#include "RenameView.h"
#include "TrackerDefs.h"

#include <Application.h>
#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <MenuItem.h>
#include <OS.h>
#include <Path.h>
#include <PopUpMenu.h>
#include <Trash.h>
#include <Window.h>

#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <cmath>
#include <limits>

namespace tracker {

namespace {

// A second click on a selected icon's name, slower than this, renames it.
constexpr bigtime_t kDoubleClickTime = 500000;
constexpr float kRenameMinWidth = 80;
// Letters typed closer together than this make one name to look for.
constexpr bigtime_t kTypingPause = 1000000;
const rgb_color kBandColor = {80, 80, 80, 255};

} // namespace

// True means the message is used up, even when the command failed or had nothing to act on. The
// status codes of NewFolder, TrashSelection and LaunchAddOn are dropped here because those methods
// raise their own alerts. False leaves the message to the caller.
bool PoseView::_HandleCommand(BMessage* message)
{
	// In the Trash its own commands get the first look. Only what they decline reaches the switch,
	// so a command handled in both places takes the Trash's meaning there.
	if (fShowsTrash && _HandleTrashCommand(message))
		return true;
	switch (message->what) {
		case kSelectAll:
			SelectAll();
			return true;
		case kOpenSelection:
			OpenSelection();
			return true;
		case kOpenParent:
			OpenParent();
			return true;
		case kNewFolder:
			NewFolder();
			return true;
		case kMoveToTrash:
			TrashSelection();
			return true;
		case kRename:
			StartRename();
			return true;
		case kLaunchAddOn: {
			const char* path = nullptr;
			// The string stays the message's own, so the path is good only while the message
			// lives. A message without a path is swallowed with nothing launched.
			if (message->FindString("path", &path) == B_OK)
				LaunchAddOn(path);
			return true;
		}
		case kRenameDone:
		case kRenameCancelled:
			_EndRename(message->what == kRenameDone);
			return true;
	}
	return false;
}

void PoseView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes <= 0) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	// Only the first byte is looked at for special keys. This switch has to come before the test
	// for printable bytes: B_DELETE is 0x7f, above the space, and would otherwise be taken for a
	// typed letter.
	switch (bytes[0]) {
		case B_ENTER:
			OpenSelection();
			return;
		case B_DELETE:
			TrashSelection();
			return;
		case B_FUNCTION_KEY: {
			int32 key = 0;
			// All function keys arrive as the same byte, so the key code in the window's current
			// message tells them apart. Without it key stays 0 and nothing happens; function keys
			// other than F2 are swallowed too.
			if (Window()->CurrentMessage() != nullptr)
				Window()->CurrentMessage()->FindInt32("key", &key);
			if (key == B_F2_KEY)
				StartRename();
			return;
		}
		case B_LEFT_ARROW:
		case B_RIGHT_ARROW:
		case B_UP_ARROW:
		case B_DOWN_ARROW:
			_SelectNext(bytes[0]);
			return;
	}
	// The cast matters where char is signed: the bytes of a UTF-8 letter such as "é" would be
	// negative and fail the test. Control bytes not caught above, such as Tab and Escape, go on to
	// BView.
	if (static_cast<unsigned char>(bytes[0]) >= ' ') {
		_SelectByTyping(bytes);
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void PoseView::SelectAll()
{
	for (const std::unique_ptr<Pose>& pose : fPoses) {
		if (!pose->IsSelected()) {
			pose->SetSelected(true);
			_InvalidatePose(*pose);
		}
	}
}

// Null is allowed: it goes to _Select as the rubber band's start does to clear the selection, and
// there is nothing to scroll to.
void PoseView::_SelectOnly(Pose* pose)
{
	_Select(pose, false);
	if (pose != nullptr)
		_ScrollToPose(*pose);
}

// Scrolls no further than needed, and each axis on its own. With bounds from 0 to 400 across and a
// frame from 380 to 450, x becomes 450 - 400 = 50, while y stays if the frame fits in height.
void PoseView::_ScrollToPose(const Pose& pose)
{
	BRect frame = fLayout.PoseFrame(pose.Location());
	BRect bounds = Bounds();
	if (bounds.Contains(frame))
		return;
	BPoint to = bounds.LeftTop();
	if (frame.left < bounds.left || frame.right > bounds.right)
		to.x = frame.left < bounds.left ? frame.left : frame.right - bounds.Width();
	if (frame.top < bounds.top || frame.bottom > bounds.bottom)
		to.y = frame.top < bounds.top ? frame.top : frame.bottom - bounds.Height();
	ScrollTo(to);
}

// The nearest icon in the arrow's direction from the selected one (the
// first selected); the first icon when nothing is selected.
void PoseView::_SelectNext(char arrow)
{
	const Pose* from = nullptr;
	for (const std::unique_ptr<Pose>& pose : fPoses) {
		if (pose->IsSelected()) {
			from = pose.get();
			break;
		}
	}
	if (from == nullptr) {
		if (!fPoses.empty())
			_SelectOnly(fPoses.front().get());
		return;
	}
	BPoint origin = from->Location();
	Pose* best = nullptr;
	float bestDistance = std::numeric_limits<float>::max();
	for (const std::unique_ptr<Pose>& pose : fPoses) {
		BPoint delta = pose->Location() - origin;
		// Along the arrow's axis, how far ahead; across it, how far aside.
		float ahead = 0, aside = 0;
		switch (arrow) {
			case B_LEFT_ARROW: ahead = -delta.x; aside = delta.y; break;
			case B_RIGHT_ARROW: ahead = delta.x; aside = delta.y; break;
			case B_UP_ARROW: ahead = -delta.y; aside = delta.x; break;
			case B_DOWN_ARROW: ahead = delta.y; aside = delta.x; break;
		}
		// The starting icon drops out here as well, its ahead being 0. The rest must lie within a
		// cone: an icon 50 ahead may be up to 100 aside.
		if (ahead <= 0 || std::fabs(aside) > ahead * 2)
			continue;
		// Off the line counts more than ahead on it.
		float distance = ahead + std::fabs(aside) * 3;
		// For the right arrow, an icon 80 ahead on the line scores 80, while one 60 ahead and 20
		// aside scores 60 + 60 = 120, so the first wins though it is farther off. On equal scores
		// the earlier in fPoses stays.
		if (distance < bestDistance) {
			bestDistance = distance;
			best = pose.get();
		}
	}
	if (best != nullptr)
		_SelectOnly(best);
}

// The first name, in name order, that starts with what was typed.
void PoseView::_SelectByTyping(const char* bytes)
{
	bigtime_t now = system_time();
	// "n" and then "e" half a second later look for "ne"; after a pause of two seconds the "e"
	// starts a new name. Letters that match nothing stay in fTyped too, so the next ones fail with
	// them until a pause.
	if (now - fLastTyped > kTypingPause)
		fTyped.clear();
	fLastTyped = now;
	fTyped += bytes;
	Pose* best = nullptr;
	for (const std::unique_ptr<Pose>& pose : fPoses) {
		if (strncasecmp(pose->Label(), fTyped.c_str(), fTyped.size()) != 0)
			continue;
		// fPoses is not taken to be in name order, so every match is compared with the best so
		// far.
		if (best == nullptr || strcasecmp(pose->Label(), best->Label()) < 0)
			best = pose.get();
	}
	if (best != nullptr)
		_SelectOnly(best);
}

void PoseView::_TrackRubberBand(BPoint where)
{
	int32 modifiers = 0;
	if (BMessage* current = Window()->CurrentMessage())
		current->FindInt32("modifiers", &modifiers);
	// Remembers what the band has to work from. With Shift that is the present selection; without
	// it the set stays empty and the selection is cleared at once. The pointers are borrowed from
	// fPoses.
	fBandBefore.clear();
	if ((modifiers & B_SHIFT_KEY) != 0) {
		for (const std::unique_ptr<Pose>& pose : fPoses) {
			if (pose->IsSelected())
				fBandBefore.insert(pose.get());
		}
	} else {
		_Select(nullptr, false);
	}
	fBanding = true;
	fBandStart = fBandEnd = where;
	// Keeps pointer events coming when the mouse leaves the view, until the button is released.
	// The call has effect only while a mouse-down is being handled, so the band must be started
	// from there.
	SetMouseEventMask(B_POINTER_EVENTS);
}

// A BRect with left beyond right is not valid, so the corners are sorted. A drag from (100, 80) to
// (40, 120) gives the rectangle 40, 80, 100, 120.
BRect PoseView::_RubberBand() const
{
	return BRect(std::min(fBandStart.x, fBandEnd.x), std::min(fBandStart.y, fBandEnd.y),
		std::max(fBandStart.x, fBandEnd.x), std::max(fBandStart.y, fBandEnd.y));
}

// What the band touches is selected, together with what was before it
// (with Shift); what it leaves again is not.
void PoseView::_MoveRubberBand(BPoint where)
{
	// Taken before fBandEnd moves: the old outline has to be redrawn as well as the new, or a
	// shrinking band would leave its lines behind.
	BRect before = _RubberBand();
	fBandEnd = where;
	BRect band = _RubberBand();
	Invalidate(before | band);
	for (const std::unique_ptr<Pose>& pose : fPoses) {
		bool touched = fLayout.PoseFrame(pose->Location()).Intersects(band);
		// Selected when exactly one of the two holds. An icon in fBandBefore is therefore
		// unselected while the band touches it and selected again once the band leaves it.
		bool selected = touched != (fBandBefore.count(pose.get()) != 0);
		if (selected != pose->IsSelected()) {
			pose->SetSelected(selected);
			_InvalidatePose(*pose);
		}
	}
}

void PoseView::_EndRubberBand()
{
	Invalidate(_RubberBand());
	fBanding = false;
	fBandBefore.clear();
}

void PoseView::_DrawRubberBand()
{
	SetHighColor(kBandColor);
	StrokeRect(_RubberBand());
}

// The items carry no pose. Open, Rename and Move to Trash act on the selection at the time they
// are chosen; the pose only decides which items are offered.
void PoseView::_ShowContextMenu(Pose* pose, BPoint where)
{
	BPopUpMenu* menu = new BPopUpMenu("PoseContext", false, false);
	if (fShowsTrash) {
		_AddTrashMenuItems(menu, pose != nullptr);
	} else if (pose != nullptr) {
		menu->AddItem(command_item("Open", kOpenSelection, 'O'));
		menu->AddItem(command_item("Rename", kRename));
		menu->AddSeparatorItem();
		menu->AddItem(command_item("Move to Trash", kMoveToTrash, 'T'));
	} else {
		menu->AddItem(command_item("New Folder", kNewFolder, 'N'));
		menu->AddItem(command_item("Select All", kSelectAll, 'A'));
		menu->AddItem(command_item("Clean Up", kCleanUp));
		menu->AddSeparatorItem();
		menu->AddItem(command_item("Open Parent", kOpenParent));
		menu->AddSeparatorItem();
		BMenu* background = make_background_menu(Look());
		// SetTargetForItems reaches a menu's own items and not those of its submenus, so the
		// submenu needs its own call.
		background->SetTargetForItems(this);
		menu->AddItem(background);
	}
	menu->SetTargetForItems(this);
	// Go returns at once here, with the menu still open, and the menu deletes itself when it
	// closes. It must not be touched or deleted after Go.
	menu->SetAsyncAutoDestruct(true);
	menu->Go(ConvertToScreen(where), true, true, true);
}

void PoseView::OpenSelection()
{
	std::vector<const Pose*> selected;
	for (const std::unique_ptr<Pose>& pose : fPoses) {
		if (pose->IsSelected())
			selected.push_back(pose.get());
	}
	// The selection is gathered first, so fPoses is not being walked while _Open runs.
	for (const Pose* pose : selected)
		_Open(*pose);
}

void PoseView::OpenParent()
{
	BEntry folder(&fFolderRef);
	BEntry parent;
	entry_ref ref;
	// The root folder has no parent and ends here quietly.
	if (folder.GetParent(&parent) != B_OK || parent.GetRef(&ref) != B_OK)
		return;
	BMessage open(kOpenFolders);
	open.AddRef("refs", &ref);
	be_app->PostMessage(&open);
}

void PoseView::_OpenFile(const entry_ref& ref)
{
	BPath path(&ref);
	status_t status = path.InitCheck();
	if (status == B_OK)
		status = open_with_desktop(path.Path());
	if (status == B_OK)
		return;
	char text[B_FILE_NAME_LENGTH + 160];
	if (status == B_ENTRY_NOT_FOUND) {
		snprintf(text, sizeof(text),
			"\"%s\" could not be opened: no program to open files (xdg-open) was found.",
			ref.name);
	} else {
		snprintf(text, sizeof(text), "\"%s\" could not be opened: %s.", ref.name,
			strerror(status));
	}
	show_alert(text);
}

status_t PoseView::NewFolder()
{
	char name[B_FILE_NAME_LENGTH];
	snprintf(name, sizeof(name), "New Folder");
	status_t status = B_OK;
	BDirectory made;
	// Goes on only while the name is taken; any other result, good or bad, ends the loop. With
	// "New Folder" and "New Folder 2" present, the third try makes "New Folder 3".
	for (int32 number = 2;; number++) {
		status = fFolder.CreateDirectory(name, &made);
		if (status != B_FILE_EXISTS)
			break;
		snprintf(name, sizeof(name), "New Folder %d", int(number));
	}
	if (status != B_OK) {
		char text[B_FILE_NAME_LENGTH + 120];
		snprintf(text, sizeof(text), "The new folder could not be made: %s.", strerror(status));
		show_alert(text);
		return status;
	}
	// Shown and selected now; the monitor's notice of it finds it there.
	node_ref node;
	made.GetNodeRef(&node);
	_EntryArrived(name);
	_SelectOnly(_PoseFor(node, name));
	return B_OK;
}

status_t PoseView::TrashSelection()
{
	BMessage refs;
	for (const std::unique_ptr<Pose>& pose : fPoses) {
		if (pose->IsSelected()) {
			entry_ref ref = RefFor(*pose);
			refs.AddRef("refs", &ref);
		}
	}
	status_t status = _Trash(refs);
	if (status != B_OK) {
		char text[160];
		snprintf(text, sizeof(text), "Moving to the Trash failed: %s.", strerror(status));
		show_alert(text);
	}
	return status;
}

status_t PoseView::LaunchAddOn(const char* path)
{
	// The add-on is launched with an empty selection too; the message then holds no refs and only
	// the folder is given.
	BMessage* refs = new BMessage(B_REFS_RECEIVED);
	for (const std::unique_ptr<Pose>& pose : fPoses) {
		if (pose->IsSelected()) {
			entry_ref ref = RefFor(*pose);
			refs->AddRef("refs", &ref);
		}
	}
	status_t status = launch_add_on(path, fFolderRef, refs);
	if (status == B_OK)
		return B_OK;
	const char* leaf = strrchr(path, '/');
	char text[B_FILE_NAME_LENGTH + 200];
	if (status == B_MISSING_SYMBOL) {
		snprintf(text, sizeof(text),
			"The add-on \"%s\" cannot be used: it has no process_refs function.",
			leaf != nullptr ? leaf + 1 : path);
	} else {
		snprintf(text, sizeof(text), "The add-on \"%s\" could not be loaded: %s.",
			leaf != nullptr ? leaf + 1 : path, strerror(status));
	}
	show_alert(text);
	return status;
}

bool PoseView::_IsSlowSecondClick(const Pose& pose, BPoint where) const
{
	// A fLastClick of 0 stands for no earlier click. Exactly half a second still counts as fast.
	if (fLastClick == 0 || system_time() - fLastClick <= kDoubleClickTime)
		return false;
	return fLayout.LabelFrame(pose.Location()).Contains(where)
		&& !fLayout.IconFrame(pose.Location()).Contains(where);
}

void PoseView::StartRename()
{
	// An item in the Trash keeps the name its info file pairs it with.
	if (fShowsTrash)
		return;
	// Exactly one icon must be selected: a second one found ends the method, as does none.
	Pose* only = nullptr;
	for (const std::unique_ptr<Pose>& pose : fPoses) {
		if (!pose->IsSelected())
			continue;
		if (only != nullptr)
			return;
		only = pose.get();
	}
	if (only == nullptr)
		return;
	// A rename still open is kept, not dropped, before its field makes way for the new one.
	if (fRenameField != nullptr)
		_EndRename(true);
	_ScrollToPose(*only);
	BRect label = fLayout.LabelFrame(only->Location());
	// A negative label width counts as 0. A label 40 wide gives 52 and so the least width, 80; one
	// 100 wide gives 112. The field is centred under the icon and may reach beyond the label on
	// both sides.
	float width = std::max(std::max(only->LabelWidth(), 0.0f) + 12, kRenameMinWidth);
	float centre = only->Location().x + fLayout.IconSize() / 2.0f;
	BRect frame(floorf(centre - width / 2), label.top - 1, floorf(centre + width / 2),
		label.bottom + 1);
	// The old name is held apart from the selection, which may change while the user types;
	// _EndRename finds the entry by it.
	fRenamed = only->Node();
	fRenamedName = only->Name();
	fRenameField = new RenameView(frame, only->Name());
	AddChild(fRenameField);
	fRenameField->MakeFocus(true);
}

// The field goes either way; a name that cannot be taken is told and the
// entry keeps its old one.
void PoseView::_EndRename(bool keep)
{
	if (fRenameField == nullptr)
		return;
	// Copied before the field, which owns the text, is deleted. RemoveChild hands the field back
	// to the view, hence the delete.
	std::string name = fRenameField->Text();
	RemoveChild(fRenameField);
	delete fRenameField;
	fRenameField = nullptr;
	MakeFocus(true);
	if (!keep || name == fRenamedName)
		return;
	// Stands for an empty name or one with a slash, which never reach the file system: a slash
	// would make the name a path and could move the entry to another folder.
	status_t status = B_BAD_VALUE;
	if (!name.empty() && name.find('/') == std::string::npos) {
		BEntry entry(&fFolder, fRenamedName.c_str());
		status = entry.InitCheck();
		if (status == B_OK)
			status = entry.Rename(name.c_str(), false);
	}
	if (status == B_OK)
		return;
	char text[2 * B_FILE_NAME_LENGTH + 120];
	if (status == B_FILE_EXISTS) {
		snprintf(text, sizeof(text), "\"%s\" could not be renamed: \"%s\" is already there.",
			fRenamedName.c_str(), name.c_str());
	} else if (status == B_BAD_VALUE) {
		snprintf(text, sizeof(text),
			"\"%s\" could not be renamed: a name is not empty and holds no \"/\".",
			fRenamedName.c_str());
	} else {
		snprintf(text, sizeof(text), "\"%s\" could not be renamed: %s.", fRenamedName.c_str(),
			strerror(status));
	}
	show_alert(text);
}

} // namespace tracker
