/*
 * Turns a pose's left-top into icon and label rectangles, and counts for each grid cell how many
 * poses touch it. Occupy and Release walk the same cells, so a pose must be released at its old
 * location before it moves. TakeFirstFree scans row by row from fScan, which Release can lower
 * again.
 */
#include "PoseLayout.h"

#include <math.h>

#include <algorithm>

namespace tracker {

namespace {

constexpr float kMargin = 10;
constexpr float kCellWidth = 84;
constexpr float kLabelHeight = 14;
constexpr float kLabelGap = 3;

uint64 cell_key(int64 column, int64 row)
{
	// The casts through uint32 keep a negative column from sign-extending into the row's half:
	// column -1 fills just the low 32 bits.
	return (uint64(uint32(int32(row))) << 32) | uint32(int32(column));
}

} // namespace

PoseLayout::PoseLayout(int32 iconSize)
	:
	fIconSize(iconSize),
	fColumns(1),
	fScan(0)
{
}

float PoseLayout::CellWidth() const
{
	return kCellWidth;
}

float PoseLayout::CellHeight() const
{
	return fIconSize + kLabelGap + kLabelHeight + 12;
}

BRect PoseLayout::IconFrame(BPoint location) const
{
	return BRect(location.x, location.y, location.x + fIconSize - 1, location.y + fIconSize - 1);
}

BRect PoseLayout::LabelFrame(BPoint location) const
{
	float center = location.x + fIconSize / 2.0f;
	float half = MaxLabelWidth() / 2;
	float top = location.y + fIconSize + kLabelGap;
	return BRect(floorf(center - half), top, ceilf(center + half), top + kLabelHeight - 1);
}

BRect PoseLayout::PoseFrame(BPoint location) const
{
	return IconFrame(location) | LabelFrame(location);
}

float PoseLayout::MaxLabelWidth() const
{
	return kCellWidth - 6;
}

void PoseLayout::SetViewWidth(float width)
{
	// A width of 500 gives (500 - 10) / 84 = 5 columns; a narrow view still gets one, since
	// fColumns is a divisor.
	int64 columns = std::max<int64>(1, int64((width - kMargin) / kCellWidth));
	if (columns != fColumns) {
		fColumns = columns;
		// The old index names another cell now; fTaken is keyed by column and row and stays valid.
		fScan = 0;
	}
}

template<typename Visit>
void PoseLayout::_ForEachCell(BPoint location, Visit visit) const
{
	// Inset by a pixel so that a pose exactly on the grid touches its own
	// cell only.
	BRect frame = PoseFrame(location).InsetByCopy(1, 1);
	float cellHeight = CellHeight();
	int64 firstColumn = int64(floorf((frame.left - kMargin) / kCellWidth));
	int64 lastColumn = int64(floorf((frame.right - kMargin) / kCellWidth));
	int64 firstRow = int64(floorf((frame.top - kMargin) / cellHeight));
	int64 lastRow = int64(floorf((frame.bottom - kMargin) / cellHeight));
	for (int64 row = firstRow; row <= lastRow; row++) {
		for (int64 column = firstColumn; column <= lastColumn; column++)
			visit(column, row);
	}
}

void PoseLayout::Occupy(BPoint location)
{
	_ForEachCell(location, [this](int64 column, int64 row) { fTaken[cell_key(column, row)]++; });
}

void PoseLayout::Release(BPoint location)
{
	_ForEachCell(location, [this](int64 column, int64 row) {
		auto found = fTaken.find(cell_key(column, row));
		if (found == fTaken.end())
			return;
		// Overlapping poses share a cell, which comes free with the last of them.
		if (--found->second <= 0)
			fTaken.erase(found);
		// Cells outside the columns have no index; with five columns, row 2, column 3 is index 13.
		if (column >= 0 && column < fColumns && row >= 0)
			fScan = std::min(fScan, row * fColumns + column);
	});
}

void PoseLayout::Clear()
{
	fTaken.clear();
	fScan = 0;
}

bool PoseLayout::_IsFree(int64 column, int64 row) const
{
	return fTaken.find(cell_key(column, row)) == fTaken.end();
}

BPoint PoseLayout::TakeFirstFree()
{
	// Rows have no limit here, so the search can run on past the taken cells.
	while (!_IsFree(fScan % fColumns, fScan / fColumns))
		fScan++;
	BPoint location = CellLocation(fScan);
	Occupy(location);
	return location;
}

BPoint PoseLayout::CellLocation(int64 index) const
{
	return _GridPlace(index % fColumns, index / fColumns);
}

std::vector<BPoint> PoseLayout::GridPlacesUnder(BPoint location) const
{
	std::vector<BPoint> places;
	_ForEachCell(location, [&](int64 column, int64 row) {
		if (column >= 0 && row >= 0)
			places.push_back(_GridPlace(column, row));
	});
	return places;
}

BPoint PoseLayout::_GridPlace(int64 column, int64 row) const
{
	// With 32-pixel icons, column 0 puts the icon at x = 10 + 26 = 36.
	return BPoint(kMargin + column * kCellWidth + floorf((kCellWidth - fIconSize) / 2),
		kMargin + row * CellHeight());
}

} // namespace tracker
