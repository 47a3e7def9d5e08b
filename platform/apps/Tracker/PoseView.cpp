#include "PoseView.h"

#include "LookAttributes.h"
#include "TrackerDefs.h"

#include <Application.h>
#include <Bitmap.h>
#include <NodeMonitor.h>
#include <ScrollBar.h>
#include <Window.h>

// The window's queue, for the batches that came before it runs.
#include "app/LooperPrivate.h"

#include <string.h>

#include <algorithm>

namespace tracker {

namespace {

constexpr float kScrollMargin = 10;
constexpr char kEllipsis[] = "\xE2\x80\xA6";
const rgb_color kBlack = {0, 0, 0, 255};
const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kSelectedLabel = {40, 40, 40, 255};
const rgb_color kLinkMark = {0, 0, 160, 255};
const rgb_color kBrokenMark = {200, 0, 0, 255};

// The longest start of name that fits width together with an ellipsis,
// cut between UTF-8 characters.
size_t fitting_length(const BView* view, const char* name, float width)
{
	size_t length = strlen(name);
	float room = width - view->StringWidth(kEllipsis);
	while (length > 0) {
		length--;
		while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xc0) == 0x80)
			length--;
		if (view->StringWidth(name, int32(length)) <= room)
			break;
	}
	return length;
}

// A bar whose range is set redraws, changed or not; the two bars' redraws
// together would span the whole window (each batch of a big folder's).
void set_range(BScrollBar* bar, float min, float max)
{
	float oldMin, oldMax;
	bar->GetRange(&oldMin, &oldMax);
	if (oldMin != min || oldMax != std::max(min, max))
		bar->SetRange(min, max);
}

// A batch read from the folder, not the last one: that one comes once the
// folder is watched, and the monitor's messages before it must go first.
bool is_reading_batch(const BMessage& message)
{
	PoseBatch* batch = nullptr;
	return message.what == kPoseBatch
		&& message.FindPointer("batch", reinterpret_cast<void**>(&batch)) == B_OK
		&& batch != nullptr && !batch->settled;
}

// A grid place as a key: grid places lie on whole pixels.
uint64 place_key(BPoint place)
{
	return (uint64(uint32(int32(place.x))) << 32) | uint32(int32(place.y));
}

} // namespace

PoseView::PoseView(BRect frame, const entry_ref& folder, int32 iconSize,
	std::unique_ptr<FolderReader> reader)
	:
	BView(frame, "Poses", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS),
	fFolderRef(folder),
	fFolder(&folder),
	fLayout(iconSize),
	fReader(std::move(reader)),
	fReaderIconSize(fReader ? fReader->IconSize() : iconSize)
{
	fFolder.GetNodeRef(&fFolderNode);
	_ReadLook();
}

PoseView::~PoseView()
{
}

entry_ref PoseView::RefFor(const Pose& pose) const
{
	if (!fOtherTrashPoses.empty()) {
		// (A lookup by address: nothing is changed through it.)
		auto other = fOtherTrashPoses.find(const_cast<Pose*>(&pose));
		if (other != fOtherTrashPoses.end())
			return entry_ref(other->second.device, other->second.node, pose.Name());
	}
	return entry_ref(fFolderNode.device, fFolderNode.node, pose.Name());
}

status_t PoseView::CurrentFolderRef(entry_ref* ref) const
{
	BEntry entry;
	node_ref node;
	status_t status = fFolder.GetEntry(&entry);
	if (status == B_OK)
		status = entry.GetNodeRef(&node);
	if (status == B_OK && node != fFolderNode)
		status = B_ENTRY_NOT_FOUND;
	if (status == B_OK)
		status = entry.GetRef(ref);
	return status;
}

void PoseView::AttachedToWindow()
{
	BView::AttachedToWindow();
	font_height height;
	GetFontHeight(&height);
	fAscent = height.ascent;
	fLayout.SetViewWidth(Bounds().Width());
	MakeFocus(true);
	if (fShowsTrash)
		_WatchTrashInfo();
	// Reading while the window is made: its first batch is waited for
	// before the first frame (AddQueuedBatches()).
	if (!fReader) {
		fReaderIconSize = fLayout.IconSize();
		fReader = std::make_unique<FolderReader>(fFolderRef, fReaderIconSize);
	}
	fReader->SetView(BMessenger(this));
}

void PoseView::DetachedFromWindow()
{
	if (fReader)
		fReader->Stop();
	stop_watching(this);
	BView::DetachedFromWindow();
}

void PoseView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kPoseBatch: {
			PoseBatch* batch = nullptr;
			if (message->FindPointer("batch", reinterpret_cast<void**>(&batch)) == B_OK)
				_AddBatch(batch);
			return;
		}
		case B_NODE_MONITOR:
			_NodeChanged(message);
			return;
		case B_SIMPLE_DATA:
			if (message->WasDropped() && fShowsTrash)
				_DroppedOnTrash(message);
			else if (message->WasDropped())
				_Dropped(message);
			else
				BView::MessageReceived(message);
			return;
		case kCleanUp: {
			CleanUp();
			BMessage reply(B_REPLY);
			reply.AddInt32("error", B_OK);
			message->SendReply(&reply);
			return;
		}
		default:
			if (_HandleCommand(message) || _HandleLookCommand(message)
				|| _AnswerScripting(message))
				return;
			BView::MessageReceived(message);
	}
}

void PoseView::AddQueuedBatches()
{
	if (Window() == nullptr)
		return;
	if (fReader)
		fReader->WaitForFirstBatch();
	for (BMessage* message : be::app::looper_take_queued(Window(), is_reading_batch)) {
		PoseBatch* batch = nullptr;
		if (message->FindPointer("batch", reinterpret_cast<void**>(&batch)) == B_OK)
			_AddBatch(batch);
		delete message;
	}
}

void PoseView::_AddBatch(PoseBatch* batch)
{
	std::unique_ptr<PoseBatch> owned(batch);
	bool first = fPoses.empty();
	_FitIcons(batch->poses);
	fPoses.reserve(fPoses.size() + batch->poses.size());
	// The stored places first, so that the grid goes round them whatever
	// the order the folder lists its entries in.
	std::stable_partition(batch->poses.begin(), batch->poses.end(),
		[](const std::unique_ptr<Pose>& pose) { return pose->HasStoredLocation(); });
	// One rectangle for what the batch brings into view: drawn in one
	// pass, not one pass for each icon.
	BRect bounds = Bounds(), dirty;
	for (std::unique_ptr<Pose>& pose : batch->poses) {
		if (fLeftWhileReading.count({pose->Node(), pose->Name()}) != 0
			|| _PoseFor(pose->Node(), pose->Name()) != nullptr)
			continue;
		_AddPose(std::move(pose), false);
		BRect frame = fLayout.PoseFrame(fPoses.back()->Location());
		if (frame.Intersects(bounds))
			dirty = dirty.IsValid() ? dirty | frame : frame;
	}
	if (dirty.IsValid())
		Invalidate(dirty);
	if (batch->hasListing)
		_Reconcile(batch->listing);
	if (!batch->poses.empty() || batch->hasListing)
		_UpdateScrollBars();
	// The first icons are drawn now rather than behind whatever else the
	// window has queued, and in the same pass as the scroll bars.
	if (first && Window() != nullptr && !Window()->IsHidden())
		Window()->UpdateIfNeeded();
	if (batch->done)
		fFilled = true;
	if (batch->settled) {
		fSettled = true;
		fLeftWhileReading.clear();
		fArrivedWhileReading.clear();
		if (fShowsTrash)
			_FollowOtherTrashes();
	}
}

void PoseView::_AddPose(std::unique_ptr<Pose> pose, bool invalidate)
{
	if (fShowsTrash)
		_LabelAsTrashed(*pose);
	if (pose->HasStoredLocation())
		_TakeStoredPlace(*pose);
	else
		_TakeGridPlace(*pose);
	BRect frame = fLayout.PoseFrame(pose->Location());
	fExtent = fPoses.empty() ? frame : fExtent | frame;
	if (invalidate)
		_InvalidatePose(*pose);
	fByNode.emplace(pose->Node().node, pose.get());
	pose->SetIndex(fPoses.size());
	fPoses.push_back(std::move(pose));
}

void PoseView::_TakeGridPlace(Pose& pose)
{
	pose.SetLocation(fLayout.TakeFirstFree());
	fGridPlaced[place_key(pose.Location())] = {&pose, pose.Node().node};
}

// A stored place wins over the grid's: an icon that the grid put where the
// pose now stands moves to the next free grid place, whichever of them
// was read first. That move is not stored: the grid placed the icon, and
// places it anew whenever the folder opens.
void PoseView::_TakeStoredPlace(Pose& pose)
{
	BRect frame = fLayout.PoseFrame(pose.Location());
	std::vector<Pose*> covered;
	for (BPoint place : fLayout.GridPlacesUnder(pose.Location())) {
		Pose* other = _GridPoseAt(place);
		if (other == nullptr || other == &pose || !fLayout.PoseFrame(place).Intersects(frame))
			continue;
		_InvalidatePose(*other);
		fLayout.Release(place);
		fGridPlaced.erase(place_key(place));
		covered.push_back(other);
	}
	fLayout.Occupy(pose.Location());
	for (Pose* other : covered) {
		_TakeGridPlace(*other);
		fExtent = fExtent | fLayout.PoseFrame(other->Location());
		_InvalidatePose(*other);
	}
}

// The pose that the grid put at place, if it still stands there.
Pose* PoseView::_GridPoseAt(BPoint place)
{
	auto held = fGridPlaced.find(place_key(place));
	if (held == fGridPlaced.end())
		return nullptr;
	// Looked for among the poses shown before it is looked at: one that
	// went may have left its record behind.
	auto [first, last] = fByNode.equal_range(held->second.node);
	for (auto shown = first; shown != last; ++shown) {
		Pose* pose = shown->second;
		if (pose == held->second.pose && !pose->HasStoredLocation() && pose->Location() == place)
			return pose;
	}
	fGridPlaced.erase(held);
	return nullptr;
}

void PoseView::_InvalidatePose(const Pose& pose)
{
	BRect frame = fLayout.PoseFrame(pose.Location());
	if (frame.Intersects(Bounds()))
		Invalidate(frame);
}

void PoseView::_UpdateScrollBars()
{
	BRect bounds = Bounds();
	if (BScrollBar* bar = ScrollBar(B_VERTICAL)) {
		float top = std::min(0.0f, fExtent.top - kScrollMargin);
		float bottom = std::max(bounds.Height(), fExtent.bottom + kScrollMargin);
		set_range(bar, top, bottom - bounds.Height());
		bar->SetProportion(bounds.Height() / (bottom - top));
		bar->SetSteps(fLayout.CellHeight() / 2, std::max(1.0f, bounds.Height() - fLayout.CellHeight()));
	}
	if (BScrollBar* bar = ScrollBar(B_HORIZONTAL)) {
		float left = std::min(0.0f, fExtent.left - kScrollMargin);
		float right = std::max(bounds.Width(), fExtent.right + kScrollMargin);
		set_range(bar, left, right - bounds.Width());
		bar->SetProportion(bounds.Width() / (right - left));
		bar->SetSteps(fLayout.CellWidth() / 2, std::max(1.0f, bounds.Width() - fLayout.CellWidth()));
	}
}

void PoseView::FrameResized(float newWidth, float newHeight)
{
	fLayout.SetViewWidth(newWidth);
	_UpdateScrollBars();
	if (fBackground.FollowsArea())
		Invalidate();
}

void PoseView::Draw(BRect updateRect)
{
	fBackground.Draw(this, updateRect, _BackgroundArea());
	for (const std::unique_ptr<Pose>& pose : fPoses) {
		if (fLayout.PoseFrame(pose->Location()).Intersects(updateRect))
			_DrawPose(*pose, updateRect);
	}
	if (fBanding)
		_DrawRubberBand();
}

void PoseView::_DrawPose(const Pose& pose, BRect updateRect)
{
	BRect icon = fLayout.IconFrame(pose.Location());
	if (pose.Icon() != nullptr) {
		SetDrawingMode(B_OP_OVER);
		DrawBitmap(pose.Icon(), icon.LeftTop());
		SetDrawingMode(B_OP_COPY);
	} else {
		_DrawBrokenLink(icon);
	}
	if (pose.Kind() == PoseKind::kLink) {
		// A small arrow in the icon's lower left tells a link.
		SetHighColor(kLinkMark);
		BPoint corner(icon.left + 1, icon.bottom - 1);
		float size = icon.Width() / 3;
		StrokeLine(corner, corner + BPoint(size, -size));
		StrokeLine(corner + BPoint(size, -size), corner + BPoint(size / 2, -size));
		StrokeLine(corner + BPoint(size, -size), corner + BPoint(size, -size / 2));
	}
	_DrawLabel(pose);
}

// A page outlined and crossed out: a link whose target is gone.
void PoseView::_DrawBrokenLink(BRect icon)
{
	BRect page = icon.InsetByCopy(icon.Width() / 5, 1);
	SetHighColor(kWhite);
	FillRect(page);
	SetHighColor(kBlack);
	StrokeRect(page);
	SetHighColor(kBrokenMark);
	SetPenSize(2);
	StrokeLine(page.LeftTop(), page.RightBottom());
	StrokeLine(page.RightTop(), page.LeftBottom());
	SetPenSize(1);
}

void PoseView::_DrawLabel(const Pose& pose)
{
	if (pose.LabelWidth() < 0)
		const_cast<Pose&>(pose).SetLabelWidth(StringWidth(pose.Label()));
	float room = fLayout.MaxLabelWidth();
	BRect frame = fLayout.LabelFrame(pose.Location());
	float width = std::min(pose.LabelWidth(), room);
	float center = pose.Location().x + fLayout.IconSize() / 2.0f;
	BPoint baseline(floorf(center - width / 2), frame.top + fAscent);
	BRect box(baseline.x - 2, frame.top, baseline.x + width + 2, frame.bottom);
	if (pose.IsSelected()) {
		SetHighColor(kSelectedLabel);
		FillRect(box);
		SetHighColor(kWhite);
		SetLowColor(kSelectedLabel);
	} else {
		// Over an image a name stands on the folder's colour, on which the
		// label's colour reads.
		if (fBackground.HasImage()) {
			SetHighColor(ViewColor());
			FillRect(box);
		}
		SetHighColor(_LabelColor());
		SetLowColor(ViewColor());
	}
	if (pose.LabelWidth() <= room) {
		DrawString(pose.Label(), baseline);
	} else {
		size_t length = fitting_length(this, pose.Label(), room);
		DrawString(pose.Label(), int32(length), baseline);
		DrawString(kEllipsis);
	}
	SetLowColor(ViewColor());
}

Pose* PoseView::_PoseAt(BPoint where) const
{
	// The last drawn lies on top.
	for (auto pose = fPoses.rbegin(); pose != fPoses.rend(); ++pose) {
		if (_Hits(**pose, where))
			return pose->get();
	}
	return nullptr;
}

bool PoseView::_Hits(const Pose& pose, BPoint where) const
{
	BPoint location = pose.Location();
	if (fLayout.IconFrame(location).Contains(where))
		return true;
	BRect label = fLayout.LabelFrame(location);
	float width = std::min(pose.LabelWidth(), fLayout.MaxLabelWidth());
	float center = location.x + fLayout.IconSize() / 2.0f;
	label.left = center - width / 2 - 2;
	label.right = center + width / 2 + 2;
	return label.Contains(where);
}

void PoseView::_Select(Pose* pose, bool extend)
{
	for (const std::unique_ptr<Pose>& other : fPoses) {
		bool selected = other.get() == pose ? (extend ? !other->IsSelected() : true)
			: (extend && other->IsSelected());
		if (selected != other->IsSelected()) {
			other->SetSelected(selected);
			_InvalidatePose(*other);
		}
	}
}

void PoseView::MouseDown(BPoint where)
{
	MakeFocus(true);
	int32 clicks = 1, modifiers = 0, buttons = B_PRIMARY_MOUSE_BUTTON;
	if (BMessage* current = Window()->CurrentMessage()) {
		current->FindInt32("clicks", &clicks);
		current->FindInt32("modifiers", &modifiers);
		current->FindInt32("buttons", &buttons);
	}
	bool extend = (modifiers & B_SHIFT_KEY) != 0;
	if (fRenameField != nullptr)
		_EndRename(true);
	Pose* pose = _PoseAt(where);
	if ((buttons & B_SECONDARY_MOUSE_BUTTON) != 0) {
		if (pose != nullptr && !pose->IsSelected())
			_SelectOnly(pose);
		_ShowContextMenu(pose, where);
		return;
	}
	if (pose == nullptr) {
		_TrackRubberBand(where);
		return;
	}
	if (clicks >= 2) {
		fLastClick = 0;
		_Open(*pose);
		return;
	}
	bool alone = pose->IsSelected() && !extend;
	for (const std::unique_ptr<Pose>& other : fPoses)
		alone = alone && (other.get() == pose || !other->IsSelected());
	if (alone && _IsSlowSecondClick(*pose, where)) {
		fLastClick = 0;
		StartRename();
		return;
	}
	fLastClick = system_time();
	if (!pose->IsSelected() || extend)
		_Select(pose, extend);
	fTracking = pose->IsSelected();
	fMoved = false;
	fLastWhere = fDragOrigin = where;
	SetMouseEventMask(B_POINTER_EVENTS);
}

void PoseView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (fBanding) {
		_MoveRubberBand(where);
		return;
	}
	if (!fTracking || where == fLastWhere)
		return;
	if (!Bounds().Contains(where)) {
		_DragOut();
		return;
	}
	_MovePoses(where - fLastWhere);
	fLastWhere = where;
	fMoved = true;
}

void PoseView::MouseUp(BPoint where)
{
	if (fBanding) {
		_EndRubberBand();
		return;
	}
	if (fDraggedOut) {
		// Where it went is the drop's affair.
		fDraggedOut = false;
		return;
	}
	if (fTracking && where != fLastWhere) {
		_MovePoses(where - fLastWhere);
		fMoved = true;
	}
	// A click on one of several selected icons that moved nothing
	// selects that one alone.
	int32 modifiers = 0;
	if (BMessage* current = Window()->CurrentMessage())
		current->FindInt32("modifiers", &modifiers);
	if (fTracking && !fMoved && (modifiers & B_SHIFT_KEY) == 0) {
		if (Pose* pose = _PoseAt(where))
			_Select(pose, false);
	}
	if (fTracking && fMoved && !_DropOnFolderIcon(where)) {
		for (const std::unique_ptr<Pose>& pose : fPoses) {
			if (pose->IsSelected())
				_StoreLocation(*pose);
		}
		_UpdateScrollBars();
	}
	fTracking = false;
	fMoved = false;
}

void PoseView::_MovePoses(BPoint by)
{
	for (const std::unique_ptr<Pose>& pose : fPoses) {
		if (!pose->IsSelected())
			continue;
		_InvalidatePose(*pose);
		fLayout.Release(pose->Location());
		pose->SetLocation(pose->Location() + by);
		pose->SetHasStoredLocation(true);
		fLayout.Occupy(pose->Location());
		fExtent = fExtent | fLayout.PoseFrame(pose->Location());
		_InvalidatePose(*pose);
	}
}

void PoseView::_StoreLocation(const Pose& pose)
{
	entry_ref ref = RefFor(pose);
	BEntry entry(&ref);
	BNode node(&entry);
	if (node.InitCheck() == B_OK)
		write_pose_location(node, pose.Location());
}

void PoseView::CleanUp()
{
	std::vector<Pose*> byName;
	byName.reserve(fPoses.size());
	for (const std::unique_ptr<Pose>& pose : fPoses)
		byName.push_back(pose.get());
	std::stable_sort(byName.begin(), byName.end(), [](const Pose* a, const Pose* b) {
		int order = strcasecmp(a->Name(), b->Name());
		return order != 0 ? order < 0 : strcmp(a->Name(), b->Name()) < 0;
	});
	fLayout.Clear();
	fGridPlaced.clear();
	for (size_t i = 0; i < byName.size(); i++) {
		Pose* pose = byName[i];
		pose->SetLocation(fLayout.CellLocation(int64(i)));
		pose->SetHasStoredLocation(true);
		fLayout.Occupy(pose->Location());
		BRect frame = fLayout.PoseFrame(pose->Location());
		fExtent = i == 0 ? frame : fExtent | frame;
		_StoreLocation(*pose);
	}
	Invalidate();
	_UpdateScrollBars();
}

void PoseView::_Open(const Pose& pose)
{
	entry_ref ref = RefFor(pose);
	BEntry target(&ref, true);
	if (target.IsDirectory()) {
		BMessage open(kOpenFolders);
		open.AddRef("refs", &ref);
		be_app->PostMessage(&open);
		return;
	}
	_OpenFile(ref);
}

} // namespace tracker
