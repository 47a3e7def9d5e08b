// Icons dragged beyond their window, and what is dropped on a window: the
// dropped entries go to the folder whose icon is under the drop point, or
// else to the window's own folder, their icons where they were let go.
#include "PoseView.h"

#include "EntryTransfer.h"

#include <AppDefs.h>
#include <Message.h>
#include <Window.h>

#include <math.h>

namespace tracker {

namespace {

// The icons' left-tops from the pointer where the drag began, one point
// for each of "refs", so that they land as they stood.
constexpr char kDragOffsetsField[] = "tracker:offsets";

} // namespace

// Out of the window the icons go as a drag any window (or program) can
// take; here they stand where they were until it is dropped.
void PoseView::_DragOut()
{
	_MovePoses(fDragOrigin - fLastWhere);
	BMessage drag(B_SIMPLE_DATA);
	BRect frame;
	for (const std::unique_ptr<Pose>& pose : fPoses) {
		if (!pose->IsSelected())
			continue;
		entry_ref ref = RefFor(*pose);
		drag.AddRef("refs", &ref);
		drag.AddPoint(kDragOffsetsField, pose->Location() - fDragOrigin);
		BRect poseFrame = fLayout.PoseFrame(pose->Location());
		frame = frame.IsValid() ? frame | poseFrame : poseFrame;
	}
	fTracking = false;
	fMoved = false;
	fDraggedOut = true;
	DragMessage(&drag, frame);
}

// A drag within the window let go over another folder's icon moves the
// selection into that folder.
bool PoseView::_DropOnFolderIcon(BPoint where)
{
	Pose* folder = _FolderPoseAt(where, true);
	if (folder == nullptr)
		return false;
	// Back where they were: they stay there if the move is refused.
	_MovePoses(fDragOrigin - where);
	std::vector<TransferItem> items;
	for (const std::unique_ptr<Pose>& pose : fPoses) {
		if (pose->IsSelected())
			items.push_back({RefFor(*pose), false, BPoint()});
	}
	start_transfer(std::move(items), RefFor(*folder), TransferMode::kMove);
	return true;
}

void PoseView::_Dropped(BMessage* message)
{
	BPoint where = ConvertFromScreen(message->DropPoint());
	Pose* folder = _FolderPoseAt(where, false);
	entry_ref target;
	if (folder != nullptr)
		target = RefFor(*folder);
	else if (CurrentFolderRef(&target) != B_OK)
		return;
	float half = fLayout.IconSize() / 2.0f;
	std::vector<TransferItem> items;
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		TransferItem item{ref, false, BPoint()};
		if (folder == nullptr) {
			// From elsewhere: a column down from the point.
			BPoint offset(-half, -half + float(i) * fLayout.CellHeight());
			message->FindPoint(kDragOffsetsField, i, &offset);
			item.hasPlace = true;
			item.place = BPoint(floorf(std::max(0.0f, where.x + offset.x)),
				floorf(std::max(0.0f, where.y + offset.y)));
		}
		items.push_back(item);
	}
	if (items.empty())
		return;
	// Another program waits to hear what became of its files: told once
	// the work is done.
	TransferMode mode = _DropMode(*message);
	BMessage* drop = message->IsSourceWaiting() ? Window()->DetachCurrentMessage() : nullptr;
	start_transfer(std::move(items), target, mode, drop);
}

// The Tracker's own drags move; another program's drop says what it asks.
TransferMode PoseView::_DropMode(const BMessage& message) const
{
	int32 action = B_MOVE_TARGET;
	message.FindInt32("be:actions", &action);
	return action == B_COPY_TARGET ? TransferMode::kCopy : TransferMode::kMove;
}

// The folder (or link to one) whose icon or name is at the point; the
// selection's own icons left out when they are the ones being dragged.
Pose* PoseView::_FolderPoseAt(BPoint where, bool skipSelected) const
{
	for (auto pose = fPoses.rbegin(); pose != fPoses.rend(); ++pose) {
		if (skipSelected && (*pose)->IsSelected())
			continue;
		if (_Hits(**pose, where))
			return _TakesDrops(**pose) ? pose->get() : nullptr;
	}
	return nullptr;
}

bool PoseView::_TakesDrops(const Pose& pose) const
{
	if (pose.Kind() == PoseKind::kFolder)
		return true;
	if (pose.Kind() != PoseKind::kLink)
		return false;
	entry_ref ref = RefFor(pose);
	return BEntry(&ref, true).IsDirectory();
}

} // namespace tracker
