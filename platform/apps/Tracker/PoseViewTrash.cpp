// The icon view of the Trash: the items of a trash's files/ folder under
// the names they had before (their info files say), kept right as info
// files come, Restore for the selection and Empty Trash for everything.
#include "PoseView.h"

#include "Alerts.h"
#include "CommandItem.h"
#include "TrackerDefs.h"
#include "TrashInfoName.h"

#include <Alert.h>
#include <Invoker.h>
#include <NodeMonitor.h>
#include <OS.h>
#include <Path.h>
#include <PopUpMenu.h>
#include <Trash.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

namespace tracker {

namespace {

// The answer to the question before emptying: "which" is the button.
constexpr uint32 kEmptyTrashAnswered = 'Teta';
constexpr int32 kEmptyButton = 1;

// Deleting a big trash takes a while: the window goes on meanwhile and
// follows the icons going.
int32 empty_every_trash(void*)
{
	status_t status = empty_trash();
	if (status != B_OK) {
		char text[160];
		snprintf(text, sizeof(text), "Some items could not be deleted and stay in the Trash: %s.",
			strerror(status));
		show_alert(text);
	}
	return status;
}

void empty_in_background()
{
	thread_id thread = spawn_thread(empty_every_trash, "empty trash", B_NORMAL_PRIORITY, nullptr);
	if (thread < 0 || resume_thread(thread) != B_OK)
		empty_every_trash(nullptr);
}

} // namespace

void PoseView::ShowTrash()
{
	fShowsTrash = true;
}

void PoseView::_LabelAsTrashed(Pose& pose)
{
	entry_ref ref = RefFor(pose);
	BPath original;
	if (get_trash_item_info(&ref, &original) == B_OK && original.Leaf() != nullptr)
		pose.SetLabel(original.Leaf());
}

// The info files sit beside files/: one that comes (or is rewritten) names
// an icon anew.
void PoseView::_WatchTrashInfo()
{
	BEntry info(&fFolder, "../info");
	if (info.GetNodeRef(&fTrashInfoFolder) == B_OK)
		watch_node(&fTrashInfoFolder, B_WATCH_DIRECTORY, this);
}

bool PoseView::_TrashInfoChanged(BMessage* message)
{
	if (_OtherTrashChanged(message))
		return true;
	int32 device = 0;
	int64 directory = -1;
	const char* name = nullptr;
	message->FindInt32("device", &device);
	if (message->FindInt64("directory", &directory) != B_OK)
		message->FindInt64("to directory", &directory);
	if (node_ref(device, directory) != fTrashInfoFolder)
		return message->FindInt64("from directory", &directory) == B_OK
			&& node_ref(device, directory) == fTrashInfoFolder;
	if (message->FindString("name", &name) != B_OK)
		return true;
	std::string item;
	if (!item_of_info_file(name, &item))
		return true;
	for (const std::unique_ptr<Pose>& pose : fPoses) {
		if (item == pose->Name()) {
			_LabelAsTrashed(*pose);
			_InvalidatePose(*pose);
		}
	}
	return true;
}

void PoseView::_AddTrashMenuItems(BPopUpMenu* menu, bool onPose)
{
	if (onPose) {
		menu->AddItem(command_item("Restore", kRestore));
		return;
	}
	menu->AddItem(command_item("Select All", kSelectAll, 'A'));
	menu->AddItem(command_item("Clean Up", kCleanUp));
	menu->AddSeparatorItem();
	menu->AddItem(command_item("Empty Trash", kEmptyTrash));
}

bool PoseView::_HandleTrashCommand(BMessage* message)
{
	switch (message->what) {
		case kRestore:
			RestoreSelection();
			return true;
		case kEmptyTrash:
			EmptyTrash();
			return true;
		case kEmptyTrashAnswered: {
			int32 which = -1;
			// Every trash the window shows, the volumes' too.
			if (message->FindInt32("which", &which) == B_OK && which == kEmptyButton)
				empty_in_background();
			return true;
		}
		// What is in the Trash is there already, and an item renamed or
		// opened in place would lose its way back.
		case kMoveToTrash:
		case kRename:
		case kNewFolder:
			return true;
	}
	return false;
}

// What is dropped on the Trash goes into it as any trashed entry does,
// with its info file: moved into files/ as a folder's drop would be, it
// could never be restored.
void PoseView::_DroppedOnTrash(BMessage* message)
{
	status_t status = _Trash(*message);
	if (status != B_OK) {
		char text[160];
		snprintf(text, sizeof(text), "Moving to the Trash failed: %s.", strerror(status));
		show_alert(text);
	}
}

void PoseView::RestoreSelection()
{
	std::vector<std::pair<entry_ref, std::string>> selected;
	for (const std::unique_ptr<Pose>& pose : fPoses) {
		if (pose->IsSelected())
			selected.push_back({RefFor(*pose), pose->Label()});
	}
	for (const auto& [ref, label] : selected) {
		status_t status = restore_from_trash(&ref);
		if (status == B_OK)
			continue;
		BPath original;
		BPath folder;
		if (get_trash_item_info(&ref, &original) == B_OK)
			original.GetParent(&folder);
		char text[B_PATH_NAME_LENGTH + B_FILE_NAME_LENGTH + 160];
		if (status == B_FILE_EXISTS) {
			snprintf(text, sizeof(text),
				"\"%s\" could not be restored: there is an item of that name in \"%s\" already.",
				label.c_str(), folder.Path() != nullptr ? folder.Path() : "its folder");
		} else if (status == B_CROSS_DEVICE_LINK) {
			snprintf(text, sizeof(text),
				"\"%s\" could not be restored: \"%s\" is on another volume than the Trash it is "
				"in. Nothing was changed.",
				label.c_str(), folder.Path() != nullptr ? folder.Path() : "its folder");
		} else {
			snprintf(text, sizeof(text), "\"%s\" could not be restored: %s.", label.c_str(),
				strerror(status));
		}
		show_alert(text);
	}
}

void PoseView::EmptyTrash()
{
	BAlert* alert = new BAlert("Empty Trash",
		"Are you sure you want to delete everything in the Trash? This cannot be undone.",
		"Cancel", "Empty", nullptr, B_WIDTH_AS_USUAL, B_OFFSET_SPACING, B_WARNING_ALERT);
	alert->SetShortcut(0, B_ESCAPE);
	alert->Go(new BInvoker(new BMessage(kEmptyTrashAnswered), this));
}

} // namespace tracker
