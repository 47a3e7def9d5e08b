// BMemoryIO: a stream over a caller's fixed buffer.
#include <DataIO.h>

#include <string.h>

#include <algorithm>

#include "support/PositionSeek.h"

BMemoryIO::BMemoryIO(void* data, size_t length)
	: fReadOnly(false), fBuffer(static_cast<char*>(data)), fLength(length),
	  fBufferSize(length), fPosition(0)
{
}

// The const is cast away only to share fBuffer; fReadOnly makes WriteAt() and SetSize() refuse
// before they change anything.
BMemoryIO::BMemoryIO(const void* data, size_t length)
	: fReadOnly(true), fBuffer(static_cast<char*>(const_cast<void*>(data))),
	  fLength(length), fBufferSize(length), fPosition(0)
{
}

BMemoryIO::~BMemoryIO() = default;

ssize_t BMemoryIO::ReadAt(off_t position, void* buffer, size_t size)
{
	if (buffer == NULL || position < 0)
		return B_BAD_VALUE;
	if (size_t(position) >= fLength)
		return 0;
	size = std::min(size, fLength - size_t(position));
	memcpy(buffer, fBuffer + position, size);
	return ssize_t(size);
}

ssize_t BMemoryIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (buffer == NULL || position < 0)
		return B_BAD_VALUE;
	// A full buffer gives 0 and not an error, which WriteAtExactly() turns into B_PARTIAL_WRITE.
	if (size_t(position) >= fBufferSize)
		return 0;
	// The limit is the buffer size, not the current length, so writing can extend a shortened
	// stream. Five bytes at position 8 of a 10-byte buffer write 2.
	size = std::min(size, fBufferSize - size_t(position));
	memcpy(fBuffer + position, buffer, size);
	fLength = std::max(fLength, size_t(position) + size);
	return ssize_t(size);
}

off_t BMemoryIO::Seek(off_t position, uint32 seekMode)
{
	off_t target = be::support::seek_target(fPosition, off_t(fLength), position, seekMode);
	if (target >= 0)
		fPosition = target;
	return target;
}

off_t BMemoryIO::Position() const
{
	return fPosition;
}

status_t BMemoryIO::SetSize(off_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (size < 0 || size_t(size) > fBufferSize)
		return B_BAD_VALUE;
	// Only the logical end moves. Unlike BMallocIO, growing clears nothing, so bytes cut off
	// earlier show up again.
	fLength = size_t(size);
	return B_OK;
}
