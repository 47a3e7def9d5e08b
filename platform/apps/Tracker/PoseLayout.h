// The grid of an icon view: where icons and their names go, which grid
// places are taken, and the first free one.
//
// A grid place is a cell of kCellWidth (and a height that depends on the
// icon size); the icon stands centred at the top of its cell, the name
// under it. A pose stored at any other place takes every cell its frame
// touches, so the grid never puts an icon on top of it.
#ifndef TRACKER_POSE_LAYOUT_H
#define TRACKER_POSE_LAYOUT_H

#include <Point.h>
#include <Rect.h>

#include <unordered_map>
#include <vector>

namespace tracker {

class PoseLayout {
public:
	explicit PoseLayout(int32 iconSize = 32);

	int32 IconSize() const { return fIconSize; }
	float CellWidth() const;
	float CellHeight() const;

	// For a pose whose icon's left-top is at location.
	BRect IconFrame(BPoint location) const;
	BRect LabelFrame(BPoint location) const;
	// Icon and name together: what a pose covers on screen.
	BRect PoseFrame(BPoint location) const;
	float MaxLabelWidth() const;

	// The columns new places fill: as many as the view's width holds.
	void SetViewWidth(float width);

	void Occupy(BPoint location);
	void Release(BPoint location);
	void Clear();
	// The first free grid place, left to right, top to bottom, now taken.
	BPoint TakeFirstFree();
	// The place of the grid cell index (in that order), free or not.
	BPoint CellLocation(int64 index) const;
	// The grid places of the cells a pose at location touches: where the
	// grid may have put an icon that it covers.
	std::vector<BPoint> GridPlacesUnder(BPoint location) const;

private:
	template<typename Visit>
	void _ForEachCell(BPoint location, Visit visit) const;
	bool _IsFree(int64 column, int64 row) const;
	BPoint _GridPlace(int64 column, int64 row) const;

	int32 fIconSize;
	int64 fColumns;
	int64 fScan;  // no free cell lies before this index
	std::unordered_map<uint64, int32> fTaken;  // cell -> poses touching it
};

} // namespace tracker

#endif
