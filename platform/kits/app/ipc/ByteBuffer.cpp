/*
 * Growable storage for bytes: they are added at the end, through Reserve or Append, and dropped
 * from the front by Consume. A pointer into the buffer holds only until the next call that may
 * grow, shift or free the storage.
 */
#include "app/ipc/ByteBuffer.h"

#include <stdlib.h>
#include <string.h>

namespace be::ipc {

namespace {

// The first allocation: most frames are small.
constexpr size_t kInitialCapacity = 256;

} // namespace

ByteBuffer::~ByteBuffer()
{
	free(fData);
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
	: fData(other.fData), fSize(other.fSize), fCapacity(other.fCapacity)
{
	other.fData = nullptr;
	other.fSize = other.fCapacity = 0;
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept
{
	if (this != &other) {
		free(fData);
		fData = other.fData;
		fSize = other.fSize;
		fCapacity = other.fCapacity;
		other.fData = nullptr;
		other.fSize = other.fCapacity = 0;
	}
	return *this;
}

uint8* ByteBuffer::Reserve(size_t more)
{
	if (more > SIZE_MAX - fSize)
		return nullptr;
	if (fSize + more > fCapacity) {
		size_t capacity = fCapacity > 0 ? fCapacity : kInitialCapacity;
		// Doubles until the bytes fit: with 200 held and 400 more wanted, 256 becomes 512, then
		// 1024. Above half of SIZE_MAX doubling would wrap, so the exact need is taken.
		while (capacity < fSize + more)
			capacity = capacity > SIZE_MAX / 2 ? fSize + more : capacity * 2;
		uint8* grown = static_cast<uint8*>(realloc(fData, capacity));
		// A failed realloc leaves the old block in place, so the bytes already held stay valid.
		if (grown == nullptr)
			return nullptr;
		fData = grown;
		fCapacity = capacity;
	}
	return fData + fSize;
}

status_t ByteBuffer::Append(const void* data, size_t size)
{
	if (size == 0)
		return B_OK;
	uint8* at = Reserve(size);
	if (at == nullptr)
		return B_NO_MEMORY;
	memcpy(at, data, size);
	fSize += size;
	return B_OK;
}

void ByteBuffer::Consume(size_t count)
{
	if (count >= fSize) {
		fSize = 0;
		return;
	}
	memmove(fData, fData + count, fSize - count);
	fSize -= count;
}

void ByteBuffer::Clear()
{
	free(fData);
	fData = nullptr;
	fSize = fCapacity = 0;
}

} // namespace be::ipc
