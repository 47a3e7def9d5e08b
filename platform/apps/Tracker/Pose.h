// One entry of a folder as its window shows it: an icon with the name
// under it, at a place in the icon view.
#ifndef TRACKER_POSE_H
#define TRACKER_POSE_H

#include "IconCache.h"

#include <Entry.h>
#include <Node.h>
#include <Point.h>
#include <Rect.h>

#include <string>

namespace tracker {

class Pose {
public:
	Pose(const char* name, const node_ref& node, PoseKind kind, const BBitmap* icon);

	const char* Name() const { return fName.c_str(); }
	void SetName(const char* name);
	// What the icon is called on screen: its name, unless it was given
	// another (an item in the Trash shows the name it had before).
	const char* Label() const { return fLabel.empty() ? fName.c_str() : fLabel.c_str(); }
	void SetLabel(const char* label);
	const node_ref& Node() const { return fNode; }
	PoseKind Kind() const { return fKind; }
	const BBitmap* Icon() const { return fIcon; }
	void SetIcon(const BBitmap* icon) { fIcon = icon; }

	// The icon's left-top in the view.
	BPoint Location() const { return fLocation; }
	void SetLocation(BPoint location) { fLocation = location; }
	// Whether the place came from the entry's attribute (or a move by the
	// user) rather than from the grid.
	bool HasStoredLocation() const { return fStored; }
	void SetHasStoredLocation(bool stored) { fStored = stored; }

	// Where the pose stands in its view's list.
	size_t Index() const { return fIndex; }
	void SetIndex(size_t index) { fIndex = index; }

	bool IsSelected() const { return fSelected; }
	void SetSelected(bool selected) { fSelected = selected; }

	// The name's width in the view's font, measured once when first drawn.
	float LabelWidth() const { return fLabelWidth; }
	void SetLabelWidth(float width) { fLabelWidth = width; }

private:
	std::string fName;
	std::string fLabel;
	node_ref fNode;
	BPoint fLocation;
	const BBitmap* fIcon;
	size_t fIndex = 0;
	float fLabelWidth = -1;
	PoseKind fKind;
	bool fStored = false;
	bool fSelected = false;
};

} // namespace tracker

#endif
