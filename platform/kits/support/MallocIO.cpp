// BMallocIO: a stream into a heap buffer that grows on write.
#include <DataIO.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "support/PositionSeek.h"

BMallocIO::BMallocIO()
	: fBlockSize(256), fMallocSize(0), fLength(0), fData(NULL), fPosition(0)
{
}

BMallocIO::~BMallocIO()
{
	free(fData);
}

status_t BMallocIO::Reserve(size_t size)
{
	if (size <= fMallocSize)
		return B_OK;
	size_t blocks = (size + fBlockSize - 1) / fBlockSize;
	// Rounds up to whole blocks but at least doubles: with 256-byte blocks, 300 bytes allocate
	// 512, and 513 then allocate 1024 instead of 768. Repeated small writes thus copy the buffer
	// rarely.
	size_t allocation = std::max(blocks * fBlockSize, fMallocSize * 2);
	char* data = static_cast<char*>(realloc(fData, allocation));
	if (data == NULL)
		return B_NO_MEMORY;
	fData = data;
	fMallocSize = allocation;
	return B_OK;
}

ssize_t BMallocIO::ReadAt(off_t position, void* buffer, size_t size)
{
	if (buffer == NULL || position < 0)
		return B_BAD_VALUE;
	if (size_t(position) >= fLength)
		return 0;
	size = std::min(size, fLength - size_t(position));
	memcpy(buffer, fData + position, size);
	return ssize_t(size);
}

ssize_t BMallocIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (buffer == NULL || position < 0)
		return B_BAD_VALUE;
	if (size == 0)
		return 0;
	size_t end = size_t(position) + size;
	if (end > fLength) {
		// Growing through SetSize() also zeroes the gap when a write starts past the end: 4 bytes
		// at position 10 of a 6-byte stream clear bytes 6 to 9.
		status_t status = SetSize(off_t(end));
		if (status != B_OK)
			return status;
	}
	memcpy(fData + position, buffer, size);
	return ssize_t(size);
}

off_t BMallocIO::Seek(off_t position, uint32 seekMode)
{
	off_t target = be::support::seek_target(fPosition, off_t(fLength), position, seekMode);
	// A failed seek leaves the position unchanged. A target past the end is accepted; reads there
	// return 0.
	if (target >= 0)
		fPosition = target;
	return target;
}

off_t BMallocIO::Position() const
{
	return fPosition;
}

status_t BMallocIO::SetSize(off_t size)
{
	if (size < 0)
		return B_BAD_VALUE;
	status_t status = Reserve(size_t(size));
	if (status != B_OK)
		return status;
	// Needed even within the allocated memory, since shrinking only lowers fLength and leaves the
	// old bytes behind.
	if (size_t(size) > fLength)
		memset(fData + fLength, 0, size_t(size) - fLength);
	fLength = size_t(size);
	return B_OK;
}

void BMallocIO::SetBlockSize(size_t blockSize)
{
	// Reserve() divides by the block size, so 0 becomes 1.
	fBlockSize = blockSize > 0 ? blockSize : 1;
}

const void* BMallocIO::Buffer() const
{
	// NULL until something is allocated. Growing may move the buffer, so fetch the pointer again
	// after a write or SetSize().
	return fData;
}

size_t BMallocIO::BufferLength() const
{
	return fLength;
}
