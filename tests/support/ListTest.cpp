/*
 * Checks the pointer list by comparing its items, in order, with vectors of ints. Item turns a
 * small number into a pointer to a static int, Of builds a list from such numbers, and Contents
 * reads a list back through those pointers. The tests cover index bounds, removal, merging,
 * reordering, early-ended iteration and growth.
 */
#include <List.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each int equals its own index, so a pointer can be read back as the number that made it. Valid
// numbers are 0 to 7.
int gItems[8] = {0, 1, 2, 3, 4, 5, 6, 7};

void* Item(int i)
{
	return &gItems[i];
}

std::vector<int> Contents(const BList& list)
{
	std::vector<int> values;
	for (int32 i = 0; i < list.CountItems(); i++)
		values.push_back(*static_cast<int*>(list.ItemAt(i)));
	return values;
}

// The block size of 2 makes longer lists grow while being filled. EXPECT is used because the fatal
// ASSERT macros need a function returning void.
BList Of(std::initializer_list<int> values)
{
	BList list(2);
	for (int value : values)
		EXPECT_TRUE(list.AddItem(Item(value)));
	return list;
}

TEST(BListTest, AddAtIndexAndBounds)
{
	BList list(1);
	EXPECT_TRUE(list.IsEmpty());
	EXPECT_EQ(list.FirstItem(), nullptr);
	EXPECT_EQ(list.LastItem(), nullptr);
	EXPECT_TRUE(list.AddItem(Item(1)));
	EXPECT_TRUE(list.AddItem(Item(3)));
	EXPECT_TRUE(list.AddItem(Item(0), 0));
	// The list is {0, 1, 3} here, so index 2 puts the item before the 3. On the next line index 4
	// equals the count and appends, whereas 6 would leave a gap and is refused.
	EXPECT_TRUE(list.AddItem(Item(2), 2));
	EXPECT_TRUE(list.AddItem(Item(4), 4));
	EXPECT_FALSE(list.AddItem(Item(5), 6));
	EXPECT_FALSE(list.AddItem(Item(5), -1));
	EXPECT_EQ(Contents(list), (std::vector<int>{0, 1, 2, 3, 4}));
	EXPECT_EQ(list.FirstItem(), Item(0));
	EXPECT_EQ(list.LastItem(), Item(4));
	EXPECT_EQ(list.ItemAt(5), nullptr);
	EXPECT_EQ(list.ItemAt(-1), nullptr);
	EXPECT_EQ(static_cast<void**>(list.Items())[3], Item(3));
}

TEST(BListTest, RemoveAndSearch)
{
	BList list = Of({0, 1, 2, 3, 1});
	EXPECT_EQ(list.IndexOf(Item(1)), 1);
	EXPECT_TRUE(list.HasItem(Item(3)));
	EXPECT_FALSE(list.HasItem(Item(7)));
	EXPECT_EQ(list.IndexOf(Item(7)), -1);
	// Only the first match goes; the second 1, at the end, stays.
	EXPECT_TRUE(list.RemoveItem(Item(1)));
	EXPECT_EQ(Contents(list), (std::vector<int>{0, 2, 3, 1}));
	EXPECT_FALSE(list.RemoveItem(Item(7)));
	// An int32 argument selects removal by index, which returns the item, or null when out of
	// range. The pointer overload returns whether a match was found.
	EXPECT_EQ(list.RemoveItem(int32(0)), Item(0));
	EXPECT_EQ(list.RemoveItem(int32(9)), nullptr);
	// The list is {2, 3, 1}, so only two items follow index 1; the count of 10 is cut to those and
	// the call still succeeds.
	EXPECT_TRUE(list.RemoveItems(1, 10));
	EXPECT_EQ(Contents(list), (std::vector<int>{2}));
	list.MakeEmpty();
	EXPECT_TRUE(list.IsEmpty());
	EXPECT_EQ(list.CountItems(), 0);
}

TEST(BListTest, AddListAtIndexIncludingItself)
{
	BList list = Of({0, 3});
	BList middle = Of({1, 2});
	EXPECT_TRUE(list.AddList(&middle, 1));
	EXPECT_EQ(Contents(list), (std::vector<int>{0, 1, 2, 3}));
	EXPECT_FALSE(list.AddList(&middle, 9));
	EXPECT_TRUE(list.AddList(&middle));
	EXPECT_EQ(Contents(list), (std::vector<int>{0, 1, 2, 3, 1, 2}));

	BList self = Of({4, 5, 6});
	// The source is the list being shifted, yet the inserted items must be its original ones: {4},
	// then {4, 5, 6}, then {5, 6}.
	EXPECT_TRUE(self.AddList(&self, 1));
	EXPECT_EQ(Contents(self), (std::vector<int>{4, 4, 5, 6, 5, 6}));
	BList copy(self);
	EXPECT_EQ(Contents(copy), Contents(self));
}

TEST(BListTest, SortSwapMoveReplace)
{
	BList list = Of({3, 1, 2, 0});
	// The compare function receives pointers to the items.
	list.SortItems([](const void* a, const void* b) {
		int left = **static_cast<int* const*>(a);
		int right = **static_cast<int* const*>(b);
		return left - right;
	});
	EXPECT_EQ(Contents(list), (std::vector<int>{0, 1, 2, 3}));
	EXPECT_TRUE(list.SwapItems(0, 3));
	EXPECT_EQ(Contents(list), (std::vector<int>{3, 1, 2, 0}));
	// The target is the index the item has afterwards: 3 leaves index 0 and ends at index 2,
	// giving {1, 2, 3, 0}.
	EXPECT_TRUE(list.MoveItem(0, 2));
	EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 3, 0}));
	EXPECT_TRUE(list.MoveItem(3, 0));
	EXPECT_EQ(Contents(list), (std::vector<int>{0, 1, 2, 3}));
	EXPECT_FALSE(list.MoveItem(0, 4));
	EXPECT_TRUE(list.ReplaceItem(1, Item(7)));
	EXPECT_FALSE(list.ReplaceItem(4, Item(7)));
	EXPECT_EQ(Contents(list), (std::vector<int>{0, 7, 2, 3}));
}

TEST(BListTest, DoForEachStopsWhenAsked)
{
	BList list = Of({1, 2, 3, 4});
	std::vector<int> seen;
	list.DoForEach([](void* item, void* arg) {
		int value = *static_cast<int*>(item);
		static_cast<std::vector<int>*>(arg)->push_back(value);
		// Returning true ends the iteration, so 2 is still recorded but 3 is not visited.
		return value == 2;
	}, &seen);
	EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(BListTest, GrowsPastManyBlocks)
{
	BList list(3);
	// i / 2 never exceeds the current count i, so each insertion index is valid.
	for (int i = 0; i < 1000; i++)
		ASSERT_TRUE(list.AddItem(Item(i % 8), i / 2));
	EXPECT_EQ(list.CountItems(), 1000);
	// Inserting at i/2 puts every item into a fixed slot we can compute.
	std::vector<int> expected;
	for (int i = 0; i < 1000; i++)
		expected.insert(expected.begin() + i / 2, i % 8);
	EXPECT_EQ(Contents(list), expected);
}

} // namespace
