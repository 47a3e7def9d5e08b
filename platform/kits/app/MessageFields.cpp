// Field storage of a message: items back to back, with end offsets for
// items of varying size.
#include "app/MessageData.h"

#include <string.h>

namespace be::app {

// A variable item starts where the one before it ends: with ends 3, 8 item 1 starts at 3 and is 5
// bytes long. The index must already be checked.
size_t Field::ItemOffset(int32 index) const
{
	if (fixedSize)
		return size_t(index) * itemSize;
	return index == 0 ? 0 : ends[index - 1];
}

size_t Field::ItemLength(int32 index) const
{
	if (fixedSize)
		return itemSize;
	return ends[index] - ItemOffset(index);
}

void Field::Append(const void* data, size_t size)
{
	const char* from = static_cast<const char*>(data);
	bytes.insert(bytes.end(), from, from + size);
	// Must follow the insert, as the new total is the item's end.
	if (!fixedSize)
		ends.push_back(uint32(bytes.size()));
	count++;
}

void Field::Replace(int32 index, const void* data, size_t size)
{
	size_t offset = ItemOffset(index);
	size_t oldLength = ItemLength(index);
	const char* from = static_cast<const char*>(data);
	// Equal lengths move nothing, so the ends stay right.
	if (size == oldLength) {
		memcpy(bytes.data() + offset, from, size);
		return;
	}
	bytes.erase(bytes.begin() + offset, bytes.begin() + offset + oldLength);
	bytes.insert(bytes.begin() + offset, from, from + size);
	// Signed, because items can shrink: with ends 3, 8, 10, cutting item 1 to 2 bytes gives 3, 5,
	// 7.
	int64 delta = int64(size) - int64(oldLength);
	for (size_t i = size_t(index); i < ends.size(); i++)
		ends[i] = uint32(int64(ends[i]) + delta);
}

void Field::Remove(int32 index)
{
	size_t offset = ItemOffset(index);
	size_t length = ItemLength(index);
	bytes.erase(bytes.begin() + offset, bytes.begin() + offset + length);
	if (!fixedSize) {
		ends.erase(ends.begin() + index);
		// Later items slide down: removing item 1 from ends 3, 8, 10 leaves 3, 5.
		for (size_t i = size_t(index); i < ends.size(); i++)
			ends[i] -= uint32(length);
	}
	count--;
}

Field* MessageData::Find(const char* name)
{
	for (Field& field : fields) {
		if (field.name == name)
			return &field;
	}
	return nullptr;
}

const Field* MessageData::Find(const char* name) const
{
	return const_cast<MessageData*>(this)->Find(name);
}

// B_ANY_TYPE accepts whatever type the field has; the output is set only on success.
status_t MessageData::FindTyped(const char* name, type_code type, const Field** field) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const Field* found = Find(name);
	if (found == nullptr)
		return B_NAME_NOT_FOUND;
	if (type != B_ANY_TYPE && found->type != type)
		return B_BAD_TYPE;
	*field = found;
	return B_OK;
}

} // namespace be::app
