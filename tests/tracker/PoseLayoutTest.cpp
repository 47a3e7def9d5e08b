// The icon grid: first free places left to right, top to bottom, around
// icons stored anywhere, and places freed by moves.
#include "PoseLayout.h"

#include <gtest/gtest.h>

using tracker::PoseLayout;

namespace {

// The cell index of a grid place, for a layout of that many columns.
int64 IndexOf(const PoseLayout& layout, BPoint place, int64 columns)
{
	for (int64 i = 0; i < columns * 100; i++) {
		if (layout.CellLocation(i) == place)
			return i;
	}
	return -1;
}

} // namespace

TEST(PoseLayoutTest, FreePlacesGoLeftToRightThenTopToBottom)
{
	PoseLayout layout;
	layout.SetViewWidth(10 + 3 * layout.CellWidth());
	BPoint first = layout.TakeFirstFree();
	BPoint second = layout.TakeFirstFree();
	BPoint third = layout.TakeFirstFree();
	BPoint fourth = layout.TakeFirstFree();
	EXPECT_EQ(first.y, second.y);
	EXPECT_LT(first.x, second.x);
	EXPECT_LT(second.x, third.x);
	EXPECT_GT(fourth.y, first.y);
	EXPECT_EQ(fourth.x, first.x);
}

TEST(PoseLayoutTest, StoredIconsKeepTheirCellsFromTheGrid)
{
	PoseLayout layout;
	layout.SetViewWidth(10 + 3 * layout.CellWidth());
	// One stored exactly on cell 0, one between cells 1 and 2.
	layout.Occupy(layout.CellLocation(0));
	BPoint between = layout.CellLocation(1) + BPoint(layout.CellWidth() / 2, 0);
	layout.Occupy(between);
	EXPECT_EQ(IndexOf(layout, layout.TakeFirstFree(), 3), 3);
	EXPECT_EQ(IndexOf(layout, layout.TakeFirstFree(), 3), 4);
	// Moved away, the place between frees both cells again.
	layout.Release(between);
	EXPECT_EQ(IndexOf(layout, layout.TakeFirstFree(), 3), 1);
	EXPECT_EQ(IndexOf(layout, layout.TakeFirstFree(), 3), 2);
	EXPECT_EQ(IndexOf(layout, layout.TakeFirstFree(), 3), 5);
}

TEST(PoseLayoutTest, ANarrowViewHasOneColumnAndFarPlacesTakeNothing)
{
	PoseLayout layout;
	layout.SetViewWidth(5);
	layout.Occupy(BPoint(-500, -500));
	layout.Occupy(BPoint(5000, 20));
	BPoint first = layout.TakeFirstFree();
	BPoint second = layout.TakeFirstFree();
	EXPECT_EQ(first, layout.CellLocation(0));
	EXPECT_EQ(second.x, first.x);
	EXPECT_GT(second.y, first.y);
}
