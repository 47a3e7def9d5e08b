// The Trash window shows every trash the user has, not only the home one:
// the items of the mounted volumes' trashes stand beside the home trash's
// icons, each kept with the files/ folder it lies in (so that its ref,
// its restore and its label are its own trash's), followed as their
// folders change and as volumes come and go.
#include "PoseView.h"

#include "TrashInfoName.h"

#include <Directory.h>
#include <NodeMonitor.h>
#include <Trash.h>
#include <Volume.h>
#include <VolumeRoster.h>

#include <string.h>
#include <unistd.h>

#include <algorithm>

namespace tracker {

namespace {

bool is_entry_opcode(int32 opcode)
{
	return opcode == B_ENTRY_CREATED || opcode == B_ENTRY_REMOVED || opcode == B_ENTRY_MOVED;
}

// Whether the entry that came or went is a trash or a trash's folder.
bool names_a_trash(const BMessage& message)
{
	std::string uid = std::to_string(getuid());
	for (const char* field : {"name", "from name"}) {
		const char* name = nullptr;
		if (message.FindString(field, &name) == B_OK
			&& (strcmp(name, "files") == 0 || strcmp(name, "info") == 0 || strcmp(name, ".Trash") == 0
				|| name == uid || name == ".Trash-" + uid))
			return true;
	}
	return false;
}

} // namespace

// Once the home trash has been read, and again whenever a volume is
// mounted or unmounted or a trash is made: trashes that came are read,
// those gone take their icons with them.
void PoseView::_FollowOtherTrashes()
{
	watch_node(nullptr, B_WATCH_MOUNT, this);
	BMessage folders;
	get_trash_folders(&folders);
	std::vector<OtherTrash> now;
	entry_ref ref;
	for (int32 i = 0; folders.FindRef("refs", i, &ref) == B_OK; i++) {
		BDirectory files(&ref);
		BEntry infoEntry(&files, "../info");
		OtherTrash trash;
		if (files.GetNodeRef(&trash.files) != B_OK || trash.files == fFolderNode
			|| infoEntry.GetNodeRef(&trash.info) != B_OK)
			continue;
		now.push_back(trash);
	}
	for (const OtherTrash& trash : fOtherTrashes) {
		bool stays = std::any_of(now.begin(), now.end(),
			[&](const OtherTrash& other) { return other.files == trash.files; });
		if (stays)
			continue;
		std::vector<std::string> names;
		for (const auto& [pose, files] : fOtherTrashPoses) {
			if (files == trash.files)
				names.push_back(pose->Name());
		}
		for (const std::string& name : names)
			_RemoveOtherTrashItem(trash.files, name.c_str());
	}
	std::vector<OtherTrash> known = std::move(fOtherTrashes);
	fOtherTrashes = now;
	for (const OtherTrash& trash : now) {
		bool followed = std::any_of(known.begin(), known.end(),
			[&](const OtherTrash& other) { return other.files == trash.files; });
		if (followed)
			continue;
		watch_node(&trash.files, B_WATCH_DIRECTORY, this);
		watch_node(&trash.info, B_WATCH_DIRECTORY, this);
		BDirectory files(&trash.files);
		BEntry entry;
		while (files.GetNextEntry(&entry) == B_OK) {
			char name[B_FILE_NAME_LENGTH];
			if (entry.GetName(name) == B_OK)
				_AddOtherTrashItem(trash.files, name);
		}
	}
	_WatchTrashPlaces();
	_UpdateScrollBars();
}

void PoseView::_WatchTrashPlaces()
{
	std::vector<node_ref> places;
	auto add = [&](const BDirectory& folder) {
		node_ref node;
		if (folder.InitCheck() == B_OK && folder.GetNodeRef(&node) == B_OK
			&& std::find(places.begin(), places.end(), node) == places.end())
			places.push_back(node);
	};
	std::string uid = std::to_string(getuid());
	BVolumeRoster roster;
	BVolume volume;
	while (roster.GetNextVolume(&volume) == B_OK) {
		BDirectory top;
		if (volume.GetRootDirectory(&top) != B_OK)
			continue;
		add(top);
		BDirectory shared(&top, ".Trash");
		add(shared);
		if (shared.InitCheck() == B_OK)
			add(BDirectory(&shared, uid.c_str()));
		add(BDirectory(&top, (".Trash-" + uid).c_str()));
	}
	for (const node_ref& place : places) {
		if (std::find(fTrashPlaces.begin(), fTrashPlaces.end(), place) == fTrashPlaces.end())
			watch_node(&place, B_WATCH_DIRECTORY, this);
	}
	for (const node_ref& place : fTrashPlaces) {
		if (std::find(places.begin(), places.end(), place) == places.end())
			watch_node(&place, B_STOP_WATCHING, this);
	}
	fTrashPlaces = std::move(places);
}

// True when the message was about the other trashes (or the volumes),
// handled here.
bool PoseView::_OtherTrashChanged(BMessage* message)
{
	int32 opcode = 0;
	message->FindInt32("opcode", &opcode);
	if (opcode == B_DEVICE_MOUNTED || opcode == B_DEVICE_UNMOUNTED) {
		_FollowOtherTrashes();
		return true;
	}
	if (!is_entry_opcode(opcode))
		return false;
	int32 device = 0;
	int64 directory = -1, from = -1, to = -1;
	const char* name = nullptr;
	const char* fromName = nullptr;
	message->FindInt32("device", &device);
	message->FindInt64("directory", &directory);
	message->FindInt64("from directory", &from);
	message->FindInt64("to directory", &to);
	message->FindString("name", &name);
	message->FindString("from name", &fromName);
	if (opcode != B_ENTRY_MOVED)
		from = to = directory;
	node_ref fromFolder(device, from), toFolder(device, to);
	bool inPlace = std::find(fTrashPlaces.begin(), fTrashPlaces.end(), fromFolder)
			!= fTrashPlaces.end()
		|| std::find(fTrashPlaces.begin(), fTrashPlaces.end(), toFolder) != fTrashPlaces.end();
	if (inPlace && names_a_trash(*message)) {
		_FollowOtherTrashes();
		return true;
	}
	const char* leftName = opcode == B_ENTRY_MOVED ? fromName : name;
	bool handled = false;
	for (const OtherTrash& trash : std::vector<OtherTrash>(fOtherTrashes)) {
		if (trash.files == fromFolder && opcode != B_ENTRY_CREATED && leftName != nullptr) {
			_RemoveOtherTrashItem(trash.files, leftName);
			handled = true;
		}
		if (trash.files == toFolder && opcode != B_ENTRY_REMOVED && name != nullptr) {
			_AddOtherTrashItem(trash.files, name);
			handled = true;
		}
		if ((trash.info == fromFolder || trash.info == toFolder) && name != nullptr) {
			_LabelOtherTrashItems(trash.info, name);
			handled = true;
		}
	}
	if (handled)
		_UpdateScrollBars();
	// The rest of what happens in the places is no entry of this window's
	// (an entry moved from a volume's top into its trash is on its way
	// in, not gone), unless it came into the home trash or left it.
	return handled || (inPlace && fromFolder != fFolderNode && toFolder != fFolderNode);
}

void PoseView::_AddOtherTrashItem(const node_ref& files, const char* name)
{
	for (const auto& [pose, folder] : fOtherTrashPoses) {
		if (folder == files && strcmp(pose->Name(), name) == 0)
			return;
	}
	entry_ref ref(files.device, files.node, name);
	BEntry entry(&ref);
	std::unique_ptr<Pose> pose = FolderReader::MakePose(entry, fLayout.IconSize());
	if (!pose)
		return;
	// Known before it is added: its label comes from its own info file.
	fOtherTrashPoses[pose.get()] = files;
	_AddPose(std::move(pose));
}

void PoseView::_RemoveOtherTrashItem(const node_ref& files, const char* name)
{
	for (auto other = fOtherTrashPoses.begin(); other != fOtherTrashPoses.end(); ++other) {
		if (other->second == files && strcmp(other->first->Name(), name) == 0) {
			_RemovePose(other->first);
			return;
		}
	}
}

// An info file that comes (or is rewritten) names its item anew.
void PoseView::_LabelOtherTrashItems(const node_ref& info, const char* infoName)
{
	std::string item;
	if (!item_of_info_file(infoName, &item))
		return;
	for (const OtherTrash& trash : fOtherTrashes) {
		if (trash.info != info)
			continue;
		for (const auto& [pose, files] : fOtherTrashPoses) {
			if (files == trash.files && item == pose->Name()) {
				_LabelAsTrashed(*pose);
				_InvalidatePose(*pose);
			}
		}
	}
}

} // namespace tracker
