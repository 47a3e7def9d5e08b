// The icon view of a folder window ("Poses"): one pose per entry, placed
// where the entry's attribute says or on the first free grid place, read
// in batches by a FolderReader while the window already shows what came.
#ifndef TRACKER_POSE_VIEW_H
#define TRACKER_POSE_VIEW_H

#include "EntryTransfer.h"
#include "FolderBackground.h"
#include "FolderReader.h"
#include "LookMenu.h"
#include "Pose.h"
#include "PoseLayout.h"

#include <Bitmap.h>
#include <Directory.h>
#include <Entry.h>
#include <TextView.h>
#include <View.h>

class BPopUpMenu;

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tracker {

// An entry as the folder names it: a node under a name. The node alone
// will not do while entries come and go, since a new entry may get the
// inode of one just removed.
struct EntryKey {
	node_ref node;
	std::string name;

	bool operator==(const EntryKey& other) const
	{
		return node == other.node && name == other.name;
	}
};

struct EntryKeyHash {
	size_t operator()(const EntryKey& key) const
	{
		return std::hash<ino_t>()(key.node.node) * 31 + std::hash<std::string>()(key.name);
	}
};

using EntrySet = std::unordered_set<EntryKey, EntryKeyHash>;

class PoseView : public BView {
public:
	// With the reader of the folder when one was started before the
	// window was made; otherwise the view starts its own.
	PoseView(BRect frame, const entry_ref& folder, int32 iconSize,
		std::unique_ptr<FolderReader> reader = nullptr);
	virtual ~PoseView();

	const entry_ref& FolderRef() const { return fFolderRef; }
	const node_ref& FolderNode() const { return fFolderNode; }

	// The icons the view shows now; all of the folder's once IsFilled().
	int32 CountPoses() const { return int32(fPoses.size()); }
	bool IsFilled() const { return fFilled; }
	entry_ref RefFor(const Pose& pose) const;
	// Where the folder is now; B_ENTRY_NOT_FOUND once it has been removed.
	status_t CurrentFolderRef(entry_ref* ref) const;

	// Icons in grid order by name; every place stored.
	void CleanUp();
	// Before the window runs: the reader's first batch (waited for, a few
	// milliseconds at most) and what else it has sent so far, added at
	// once.
	void AddQueuedBatches();

	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void MouseDown(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MouseUp(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MessageReceived(BMessage* message);

	// The user's commands (PoseViewCommands.cpp).
	void SelectAll();
	void OpenSelection();
	void OpenParent();
	// "New Folder", or the first free "New Folder N"; the new one selected.
	status_t NewFolder();
	status_t TrashSelection();
	// Puts a one-line field over the selected icon's name (one icon only).
	void StartRename();
	// Calls the add-on with the folder and a B_REFS_RECEIVED of the selection.
	status_t LaunchAddOn(const char* path);

	// The folder's look, each change kept in its attributes at once
	// (PoseViewLook.cpp). The image commands take the one selected entry,
	// a PNG file; the folder icon is the window's folder's.
	FolderLook Look() const;
	status_t SetBackgroundColor(rgb_color color);
	status_t UseSelectionAsBackground();
	status_t SetImagePlacement(ImagePlacement placement);
	status_t RemoveBackgroundImage();
	status_t UseSelectionAsFolderIcon();
	status_t SetIconSize(int32 size);

	// The view of a trash's files/ folder (PoseViewTrash.cpp): icons under
	// the names their info files give, the icon's menu restores, the empty
	// space's menu empties, and names are not edited. Before it is attached.
	void ShowTrash();
	bool ShowsTrash() const { return fShowsTrash; }
	// Puts the selection back where it came from; an alert for what stays.
	void RestoreSelection();
	// Empties every trash the user has after asking.
	void EmptyTrash();

	// Scripting: "Path", "Entry" and "Selection" (PoseViewScripting.cpp).
	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
		int32 what, const char* property);
	virtual status_t GetSupportedSuites(BMessage* data);

private:
	void _AddBatch(PoseBatch* batch);
	// Invalidates the pose where it stands, unless the caller does.
	void _AddPose(std::unique_ptr<Pose> pose, bool invalidate = true);
	void _TakeGridPlace(Pose& pose);
	void _TakeStoredPlace(Pose& pose);
	Pose* _GridPoseAt(BPoint place);
	void _InvalidatePose(const Pose& pose);
	void _UpdateScrollBars();
	void _DrawPose(const Pose& pose, BRect updateRect);
	void _DrawLabel(const Pose& pose);
	void _DrawBrokenLink(BRect iconFrame);
	Pose* _PoseAt(BPoint where) const;
	bool _Hits(const Pose& pose, BPoint where) const;
	void _Select(Pose* pose, bool extend);
	void _MovePoses(BPoint by);
	void _StoreLocation(const Pose& pose);
	void _Open(const Pose& pose);

	// Selecting by hand (PoseViewCommands.cpp).
	bool _HandleCommand(BMessage* message);
	void _SelectOnly(Pose* pose);
	void _SelectNext(char arrow);
	void _SelectByTyping(const char* bytes);
	void _TrackRubberBand(BPoint where);
	void _MoveRubberBand(BPoint where);
	void _EndRubberBand();
	BRect _RubberBand() const;
	void _DrawRubberBand();
	void _ShowContextMenu(Pose* pose, BPoint where);
	void _ScrollToPose(const Pose& pose);
	void _OpenFile(const entry_ref& ref);
	void _EndRename(bool keep);
	bool _IsSlowSecondClick(const Pose& pose, BPoint where) const;

	// Dragging out and taking drops (PoseViewDragging.cpp).
	void _DragOut();
	bool _DropOnFolderIcon(BPoint where);
	void _Dropped(BMessage* message);
	TransferMode _DropMode(const BMessage& message) const;
	Pose* _FolderPoseAt(BPoint where, bool skipSelected) const;
	bool _TakesDrops(const Pose& pose) const;

	// The look (PoseViewLook.cpp).
	void _ReadLook();
	bool _HandleLookCommand(BMessage* message);
	status_t _ReadSelectedImage(ArgbImage* image);
	status_t _StoreBackground(const BackgroundImage& image);
	void _LookChanged();
	BRect _BackgroundArea() const;
	rgb_color _LabelColor() const;
	void _FitIcons(std::vector<std::unique_ptr<Pose>>& poses);
	void _RefreshIcon(Pose& pose, int32 size);
	void _Relayout();

	// Following the folder (PoseViewMonitoring.cpp).
	void _Reconcile(const std::vector<std::pair<node_ref, std::string>>& listing);
	void _NodeChanged(BMessage* message);
	void _EntryArrived(const char* name);
	void _EntryLeft(const node_ref& node, const char* name);
	void _EntryRenamed(const node_ref& node, const char* from, const char* to);
	void _FolderMoved(ino_t parent, const char* name);
	void _AttributeChanged(const node_ref& node, const char* attribute);
	Pose* _PoseFor(const node_ref& node, const char* name) const;
	void _RemovePose(Pose* pose);
	void _CloseWindow();

	// A trash's view.
	bool _HandleTrashCommand(BMessage* message);
	void _LabelAsTrashed(Pose& pose);
	void _WatchTrashInfo();
	bool _TrashInfoChanged(BMessage* message);
	void _AddTrashMenuItems(BPopUpMenu* menu, bool onPose);
	void _DroppedOnTrash(BMessage* message);
	// The volumes' trashes beside the home one (PoseViewOtherTrashes.cpp).
	void _FollowOtherTrashes();
	void _WatchTrashPlaces();
	bool _OtherTrashChanged(BMessage* message);
	void _AddOtherTrashItem(const node_ref& files, const char* name);
	void _RemoveOtherTrashItem(const node_ref& files, const char* name);
	void _LabelOtherTrashItems(const node_ref& info, const char* infoName);

	// Scripting.
	bool _AnswerScripting(BMessage* message);
	void _AnswerEntry(BMessage* message, BMessage& specifier, int32 form);
	void _AnswerSelection(BMessage* message);
	status_t _RefsOf(BMessage& specifier, int32 form, BMessage* refs, bool mustBeShown);
	status_t _Trash(const BMessage& refs);

	entry_ref fFolderRef;
	node_ref fFolderNode;
	BDirectory fFolder;
	PoseLayout fLayout;
	std::vector<std::unique_ptr<Pose>> fPoses;
	// By inode alone (a few bytes less for each of a big folder's poses);
	// the device is checked on lookup.
	std::unordered_multimap<ino_t, Pose*> fByNode;
	// The poses the grid placed, by their place, for a stored place read
	// later to push aside. Checked on use: a pose may have moved or gone.
	struct GridHolder {
		Pose* pose;
		ino_t node;
	};
	std::unordered_map<uint64, GridHolder> fGridPlaced;
	// Entries that left while the folder was being read: a batch read
	// before they left must not bring them back.
	EntrySet fLeftWhileReading;
	// Entries the monitor brought while the folder was being read: newer
	// than any listing the reader makes.
	EntrySet fArrivedWhileReading;
	std::unique_ptr<FolderReader> fReader;
	bool fFilled = false;
	bool fSettled = false;  // watched, and set right after the reading
	BRect fExtent;  // what all poses cover
	FolderBackground fBackground;
	// The icon size of the poses the reader makes: the view's own until
	// the user picks another while the folder is still being read.
	int32 fReaderIconSize = 32;

	bool fTracking = false;
	bool fMoved = false;
	BPoint fLastWhere;
	// Where the pointer was when the icons began to be dragged; whether
	// they went beyond the window as a drag of the display's.
	BPoint fDragOrigin;
	bool fDraggedOut = false;
	// The rubber band while it is dragged: from fBandStart to fBandEnd,
	// what was selected before it (for Shift) in fBandBefore.
	bool fBanding = false;
	BPoint fBandStart;
	BPoint fBandEnd;
	std::unordered_set<Pose*> fBandBefore;
	// What was typed to select by name, and when the last letter came.
	std::string fTyped;
	bigtime_t fLastTyped = 0;
	// The field of a name being edited, and whose name it is.
	BTextView* fRenameField = nullptr;
	node_ref fRenamed;
	std::string fRenamedName;
	// When the only selected icon was last clicked: a later click on its
	// name, slower than a double-click, renames it.
	bigtime_t fLastClick = 0;
	bool fShowsTrash = false;
	node_ref fTrashInfoFolder;
	// The Trash window's other trashes, each with the folder of its info
	// files, and the files/ folder each of their items lies in.
	struct OtherTrash {
		node_ref files;
		node_ref info;
	};
	std::vector<OtherTrash> fOtherTrashes;
	std::unordered_map<Pose*, node_ref> fOtherTrashPoses;
	// Where a trash may yet be made: the volumes' top folders, their
	// shared .Trash folders, and trashes without files/ or info/ so far.
	std::vector<node_ref> fTrashPlaces;
	float fAscent = 10;
};

} // namespace tracker

#endif
