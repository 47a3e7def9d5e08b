// The icon view follows its folder by node: entries that come, go, move
// or are renamed, icons whose stored place or icon changes, and the folder
// itself renamed (the window takes the new name), moved into the Trash or
// removed (the window closes).
#include "PoseView.h"

#include "LookAttributes.h"
#include "TrackerDefs.h"

#include <FindDirectory.h>
#include <NodeMonitor.h>
#include <Path.h>
#include <Window.h>

#include <string.h>

#include <algorithm>

namespace tracker {

namespace {

// The character after the prefix must end the path or begin a new component, so "/a/trash2" is not
// taken to lie in "/a/trash", while "/a/trash" itself counts.
bool starts_with_folder(const char* path, const char* folder)
{
	size_t length = strlen(folder);
	return strncmp(path, folder, length) == 0 && (path[length] == '\0' || path[length] == '/');
}

// Whether the folder now lies in a trash: the volume's, or the home one.
bool is_in_trash(const entry_ref& folder)
{
	BPath path(&folder);
	if (path.InitCheck() != B_OK)
		return false;
	char trash[B_PATH_NAME_LENGTH];
	// The false keeps the lookup from creating a trash on a volume that has none.
	if (find_directory(B_TRASH_DIRECTORY, folder.device, false, trash, sizeof(trash)) == B_OK
		&& starts_with_folder(path.Path(), trash))
		return true;
	BPath home;
	return find_directory(B_TRASH_DIRECTORY, &home) == B_OK
		&& starts_with_folder(path.Path(), home.Path());
}

} // namespace

// The folder as it was once its watch had begun: entries that went before
// are gone, entries that came before are shown; what the monitor brought
// meanwhile stays.
void PoseView::_Reconcile(const std::vector<std::pair<node_ref, std::string>>& listing)
{
	EntrySet present;
	for (const auto& [node, name] : listing) {
		present.insert({node, name});
		// A listed entry that the monitor has already reported gone is not brought back.
		if (_PoseFor(node, name.c_str()) == nullptr && fLeftWhileReading.count({node, name}) == 0)
			_EntryArrived(name.c_str());
	}
	// Collected first, because _RemovePose reorders and shrinks fPoses, which would break a loop
	// over it.
	std::vector<Pose*> stale;
	for (const std::unique_ptr<Pose>& pose : fPoses) {
		EntryKey key{pose->Node(), pose->Name()};
		if (present.count(key) == 0 && fArrivedWhileReading.count(key) == 0)
			stale.push_back(pose.get());
	}
	for (Pose* pose : stale)
		_RemovePose(pose);
}

void PoseView::_NodeChanged(BMessage* message)
{
	int32 opcode;
	if (message->FindInt32("opcode", &opcode) != B_OK || (fShowsTrash && _TrashInfoChanged(message)))
		return;
	int32 device = 0;
	int64 node = 0, directory = 0, from = 0, to = 0;
	const char* name = nullptr;
	const char* fromName = nullptr;
	message->FindInt32("device", &device);
	message->FindInt64("node", &node);
	message->FindString("name", &name);
	node_ref changed(device, node);
	switch (opcode) {
		// The directory is compared because a Trash window watches other folders too, and their
		// entries are not this folder's.
		case B_ENTRY_CREATED:
			message->FindInt64("directory", &directory);
			if (node_ref(device, directory) == fFolderNode && name != nullptr)
				_EntryArrived(name);
			break;
		case B_ENTRY_REMOVED:
			if (changed == fFolderNode)
				_CloseWindow();
			else
				_EntryLeft(changed, name);
			break;
		case B_ENTRY_MOVED: {
			message->FindInt64("from directory", &from);
			message->FindInt64("to directory", &to);
			message->FindString("from name", &fromName);
			bool wasHere = node_ref(device, from) == fFolderNode;
			bool isHere = node_ref(device, to) == fFolderNode;
			// The folder's own move is tested first: its directories are its parents, so the tests
			// below would not recognise it. For the others, both directories here means a rename,
			// only the new one an arrival, only the old one a departure.
			if (changed == fFolderNode && name != nullptr)
				_FolderMoved(to, name);
			else if (wasHere && isHere && name != nullptr)
				_EntryRenamed(changed, fromName, name);
			else if (isHere && name != nullptr)
				_EntryArrived(name);
			else if (wasHere)
				_EntryLeft(changed, fromName);
			break;
		}
		case B_ATTR_CHANGED: {
			const char* attribute = nullptr;
			if (message->FindString("attr", &attribute) == B_OK)
				_AttributeChanged(changed, attribute);
			break;
		}
	}
}

// fByNode is keyed by inode number alone, so the full node_ref is compared to tell devices apart.
// Hard links share a node and differ only by name; a null name accepts whichever of them is found
// first.
Pose* PoseView::_PoseFor(const node_ref& node, const char* name) const
{
	auto [first, last] = fByNode.equal_range(node.node);
	for (auto found = first; found != last; ++found) {
		if (found->second->Node() == node
			&& (name == nullptr || strcmp(found->second->Name(), name) == 0))
			return found->second;
	}
	return nullptr;
}

void PoseView::_EntryArrived(const char* name)
{
	BEntry entry(&fFolder, name);
	std::unique_ptr<Pose> pose = FolderReader::MakePose(entry, fLayout.IconSize());
	// The same entry can be reported by both the monitor and the listing; the second report ends
	// here.
	if (!pose || _PoseFor(pose->Node(), pose->Name()) != nullptr)
		return;
	fLeftWhileReading.erase({pose->Node(), pose->Name()});
	// Until the view has settled, arrivals are noted so that _Reconcile spares those its listing
	// lacks.
	if (!fSettled)
		fArrivedWhileReading.insert({pose->Node(), pose->Name()});
	// The node is read before the move below, which leaves the local pointer empty.
	watch_node(&pose->Node(), B_WATCH_ATTR, this);
	_AddPose(std::move(pose));
	_UpdateScrollBars();
}

void PoseView::_EntryLeft(const node_ref& node, const char* name)
{
	Pose* pose = _PoseFor(node, name);
	// Noted even when no icon is shown yet, since the listing may still hold the entry. Without a
	// name, the pose found by node supplies it.
	if (!fSettled && (name != nullptr || pose != nullptr))
		fLeftWhileReading.insert({node, name != nullptr ? name : pose->Name()});
	if (pose != nullptr)
		_RemovePose(pose);
}

void PoseView::_EntryRenamed(const node_ref& node, const char* from, const char* to)
{
	Pose* pose = _PoseFor(node, from);
	// The old name may never have been shown, so the entry is then added under its new one.
	if (pose == nullptr) {
		_EntryArrived(to);
		return;
	}
	_InvalidatePose(*pose);
	pose->SetName(to);
	_InvalidatePose(*pose);
}

// Deletes the pose, so callers must not use the pointer afterwards. Whatever needs its place, node
// or index is done before fPoses gives it up.
void PoseView::_RemovePose(Pose* pose)
{
	if (!fOtherTrashPoses.empty())
		fOtherTrashPoses.erase(pose);
	_InvalidatePose(*pose);
	fLayout.Release(pose->Location());
	node_ref node = pose->Node();
	auto [first, last] = fByNode.equal_range(node.node);
	for (auto found = first; found != last; ++found) {
		if (found->second == pose) {
			fByNode.erase(found);
			break;
		}
	}
	// Another hard link in the folder relies on the same watch, so it ends only with the last one.
	// The erase above must come first, or the pose would find itself.
	if (_PoseFor(node, nullptr) == nullptr)
		watch_node(&node, B_STOP_WATCHING, this);
	// The last pose takes its place: a folder emptied of 100,000 entries
	// must not move the rest down each time.
	size_t index = pose->Index();
	if (index + 1 != fPoses.size()) {
		// With ten poses, removing index 2 puts pose 9 into slot 2 and gives it index 2. The
		// assignment deletes the removed pose.
		fPoses[index] = std::move(fPoses.back());
		fPoses[index]->SetIndex(index);
		_InvalidatePose(*fPoses[index]);
	}
	fPoses.pop_back();
}

void PoseView::_FolderMoved(ino_t parent, const char* name)
{
	entry_ref now(fFolderNode.device, parent, name);
	// Checked before fFolderRef changes, so a folder that went into the Trash keeps its former ref
	// while the window closes.
	if (is_in_trash(now)) {
		_CloseWindow();
		return;
	}
	fFolderRef = now;
	if (Window() != nullptr) {
		BMessage renamed(kFolderRenamed);
		renamed.AddString("name", name);
		Window()->PostMessage(&renamed);
	}
}

void PoseView::_AttributeChanged(const node_ref& node, const char* attribute)
{
	// Attributes belong to the node, so every hard link shown here is brought up to date.
	auto [first, last] = fByNode.equal_range(node.node);
	for (auto found = first; found != last; ++found) {
		Pose* pose = found->second;
		if (pose->Node() != node)
			continue;
		BEntry entry(&fFolder, pose->Name());
		BNode entryNode(&entry);
		if (strcmp(attribute, kPoseInfoAttr) == 0) {
			BPoint location;
			// A location equal to the present one ends here, so rewriting the same value neither
			// frees nor retakes the place.
			if (!read_pose_location(entryNode, &location) || location == pose->Location())
				continue;
			_InvalidatePose(*pose);
			// The old place is released while the pose still holds it; after SetLocation it would
			// be lost.
			fLayout.Release(pose->Location());
			pose->SetLocation(location);
			pose->SetHasStoredLocation(true);
			_TakeStoredPlace(*pose);
			fExtent = fExtent | fLayout.PoseFrame(location);
			_InvalidatePose(*pose);
			_UpdateScrollBars();
		} else if (strncmp(attribute, "BEOS:", 5) == 0) {
			// The fresh pose serves only to look up the icon and is then dropped; the shown pose
			// keeps its place and selection.
			std::unique_ptr<Pose> fresh = FolderReader::MakePose(entry, fLayout.IconSize());
			if (fresh && fresh->Icon() != pose->Icon()) {
				pose->SetIcon(fresh->Icon());
				_InvalidatePose(*pose);
			}
		}
	}
}

void PoseView::_CloseWindow()
{
	// The Desktop window stays (it refuses); a folder window goes.
	if (Window() != nullptr)
		Window()->PostMessage(B_QUIT_REQUESTED);
}

} // namespace tracker
