// BList: a growable array of pointers. Memory grows in steps of the block
// size given to the constructor, doubling once the list is large, so that
// appending stays cheap.
#include <List.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>

// The block size is at least 1, because Reserve() divides by it.
BList::BList(int32 count)
	: fItems(NULL), fCount(0), fCapacity(0), fBlockSize(count > 0 ? count : 1)
{
}

BList::BList(const BList& other)
	: BList(other.fBlockSize)
{
	*this = other;
}

BList::~BList()
{
	free(fItems);
}

BList& BList::operator=(const BList& other)
{
	// Without this test, MakeEmpty() would drop the items of a list assigned to itself before they
	// could be copied.
	if (this != &other) {
		MakeEmpty();
		AddList(&other);
	}
	return *this;
}

bool BList::Reserve(int32 count)
{
	if (count <= fCapacity)
		return true;
	int32 blocks = (count + fBlockSize - 1) / fBlockSize;
	// Takes the larger of the rounded count and twice the old capacity. With a block size of 20,
	// item 21 needs 2 blocks and gives 40; item 41 would need 60, but doubling gives 80.
	int32 capacity = std::max(blocks * fBlockSize, fCapacity * 2);
	void** items = static_cast<void**>(realloc(fItems, sizeof(void*) * size_t(capacity)));
	// A failed realloc() leaves the old block valid, so fItems and fCapacity stay as they were and
	// the list keeps its items.
	if (items == NULL)
		return false;
	fItems = items;
	fCapacity = capacity;
	return true;
}

bool BList::AddItem(void* item)
{
	return AddItem(item, fCount);
}

bool BList::AddItem(void* item, int32 index)
{
	// An index equal to fCount is allowed and appends. Reserve() runs last, so a bad index never
	// causes an allocation.
	if (index < 0 || index > fCount || !Reserve(fCount + 1))
		return false;
	memmove(fItems + index + 1, fItems + index, sizeof(void*) * size_t(fCount - index));
	fItems[index] = item;
	fCount++;
	return true;
}

bool BList::AddList(const BList* list)
{
	return list != NULL && AddList(list, fCount);
}

bool BList::AddList(const BList* list, int32 index)
{
	if (list == NULL || index < 0 || index > fCount)
		return false;
	int32 count = list->fCount;
	if (!Reserve(fCount + count))
		return false;
	memmove(fItems + index + count, fItems + index, sizeof(void*) * size_t(fCount - index));
	// Adding a list to itself: the move above split its items in two;
	// gather both halves into the gap.
	if (list == this) {
		// For a b c d added to itself at index 1, the move leaves a in slot 0 and b c d in slots 5
		// to 7. This copy puts a in slot 1 and the next puts b c d in slots 2 to 4, giving a a b c
		// d b c d.
		memcpy(fItems + index, fItems, sizeof(void*) * size_t(index));
		memcpy(fItems + 2 * index, fItems + index + count,
			sizeof(void*) * size_t(count - index));
	} else if (count > 0) {
		memcpy(fItems + index, list->fItems, sizeof(void*) * size_t(count));
	}
	fCount += count;
	return true;
}

// Removes only the first match; later duplicates stay.
bool BList::RemoveItem(void* item)
{
	int32 index = IndexOf(item);
	return index >= 0 && RemoveItems(index, 1);
}

void* BList::RemoveItem(int32 index)
{
	void* item = ItemAt(index);
	// The range is tested again because a NULL from ItemAt() may also be a stored item.
	if (index >= 0 && index < fCount)
		RemoveItems(index, 1);
	return item;
}

bool BList::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || index >= fCount || count <= 0)
		return false;
	// Cuts the count at the end of the list: 10 items from index 3 of 5 become 2.
	count = std::min(count, fCount - index);
	memmove(fItems + index, fItems + index + count,
		sizeof(void*) * size_t(fCount - index - count));
	fCount -= count;
	return true;
}

bool BList::ReplaceItem(int32 index, void* item)
{
	if (index < 0 || index >= fCount)
		return false;
	fItems[index] = item;
	return true;
}

void BList::MakeEmpty()
{
	// Keeps the array for reuse and does not free what the items point to, which remains the
	// caller's.
	fCount = 0;
}

void BList::SortItems(int (*compare)(const void*, const void*))
{
	// The compare function gets pointers to the array slots, so it has to dereference once to
	// reach an item.
	if (compare != NULL && fCount > 1)
		qsort(fItems, size_t(fCount), sizeof(void*), compare);
}

bool BList::SwapItems(int32 indexA, int32 indexB)
{
	if (indexA < 0 || indexA >= fCount || indexB < 0 || indexB >= fCount)
		return false;
	std::swap(fItems[indexA], fItems[indexB]);
	return true;
}

// toIndex is the item's final place, after the gap has closed: moving 0 to 2 in a b c d gives b c
// a d.
bool BList::MoveItem(int32 fromIndex, int32 toIndex)
{
	if (fromIndex < 0 || fromIndex >= fCount || toIndex < 0 || toIndex >= fCount)
		return false;
	void* item = fItems[fromIndex];
	if (fromIndex < toIndex) {
		memmove(fItems + fromIndex, fItems + fromIndex + 1,
			sizeof(void*) * size_t(toIndex - fromIndex));
	} else {
		memmove(fItems + toIndex + 1, fItems + toIndex,
			sizeof(void*) * size_t(fromIndex - toIndex));
	}
	fItems[toIndex] = item;
	return true;
}

void* BList::ItemAt(int32 index) const
{
	return index >= 0 && index < fCount ? fItems[index] : NULL;
}

void* BList::FirstItem() const
{
	return ItemAt(0);
}

void* BList::LastItem() const
{
	// An empty list asks for index -1, which ItemAt() answers with NULL.
	return ItemAt(fCount - 1);
}

bool BList::HasItem(void* item) const
{
	return IndexOf(item) >= 0;
}

int32 BList::IndexOf(void* item) const
{
	for (int32 i = 0; i < fCount; i++) {
		if (fItems[i] == item)
			return i;
	}
	return -1;
}

void BList::DoForEach(bool (*func)(void* item))
{
	for (int32 i = 0; func != NULL && i < fCount; i++) {
		// A true result stops the walk. The count is read anew on each pass, so a callback that
		// removes the current item makes the loop skip the one after it.
		if (func(fItems[i]))
			break;
	}
}

void BList::DoForEach(bool (*func)(void* item, void* arg), void* arg)
{
	for (int32 i = 0; func != NULL && i < fCount; i++) {
		if (func(fItems[i], arg))
			break;
	}
}
