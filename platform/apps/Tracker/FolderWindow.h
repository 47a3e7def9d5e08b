// A window on one folder: the icon view "Poses" in a scroll view, titled
// with the folder's name, its frame kept in the folder's attributes.
//
// The Desktop window is a folder window on the desktop folder that is
// never shown: index 1 of the scripting windows, always there. The Trash
// window is a folder window like any other in the scripting order.
#ifndef TRACKER_FOLDER_WINDOW_H
#define TRACKER_FOLDER_WINDOW_H

#include "TrackerWindow.h"

#include <Entry.h>

#include <memory>

class BMenuBar;

namespace tracker {

class FolderReader;
class PoseView;

class FolderWindow : public TrackerWindow {
public:
	// The Trash window is a folder window on the home trash's files/
	// folder that shows what its items were called (PoseView::ShowTrash).
	enum Role { kFolderWindow, kDesktopWindow, kTrashWindow };

	// reader: the folder's, when its reading began before the window.
	FolderWindow(const entry_ref& folder, const node_ref& node, Role role,
		std::unique_ptr<FolderReader> reader = nullptr);

	PoseView* Poses() const { return fPoseView; }

	virtual void Show();
	virtual bool QuitRequested();
	virtual void MessageReceived(BMessage* message);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);

	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
		int32 what, const char* property);
	virtual status_t GetSupportedSuites(BMessage* data);

private:
	static BRect _InitialFrame(const entry_ref& folder);
	BMenuBar* _MakeMenuBar();
	void _StoreFrame();

	PoseView* fPoseView;
	Role fRole;
	BRect fStoredFrame;
};

} // namespace tracker

#endif
