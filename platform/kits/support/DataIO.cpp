// BDataIO and BPositionIO: the stream interfaces and what can be built on
// top of the few calls a subclass supplies.
#include <DataIO.h>

#include <stdio.h>

namespace {

// Repeats step until size bytes moved, it fails, or it moves nothing.
template<class Step>
status_t MoveExactly(size_t size, size_t* moved, status_t shortEnd, Step step)
{
	size_t done = 0;
	status_t status = B_OK;
	while (done < size) {
		ssize_t result = step(done);
		if (result < 0) {
			status = status_t(result);
			break;
		}
		if (result == 0) {
			status = shortEnd;
			break;
		}
		done += size_t(result);
	}
	// Set on failure too, so the caller can tell how much arrived before the error.
	if (moved != NULL)
		*moved = done;
	return status;
}

} // namespace

BDataIO::BDataIO() = default;
BDataIO::~BDataIO() = default;

status_t BDataIO::Flush()
{
	return B_OK;
}

status_t BDataIO::ReadExactly(void* buffer, size_t size, size_t* bytesRead)
{
	char* bytes = static_cast<char*>(buffer);
	return MoveExactly(size, bytesRead, B_PARTIAL_READ,
		[&](size_t done) { return Read(bytes + done, size - done); });
}

status_t BDataIO::WriteExactly(const void* buffer, size_t size, size_t* bytesWritten)
{
	const char* bytes = static_cast<const char*>(buffer);
	return MoveExactly(size, bytesWritten, B_PARTIAL_WRITE,
		[&](size_t done) { return Write(bytes + done, size - done); });
}

BPositionIO::BPositionIO() = default;
BPositionIO::~BPositionIO() = default;

// Builds a sequential read from ReadAt() and moves the position by what was really read, so a
// short read continues at the right byte. An error or an end of data leaves the position alone.
ssize_t BPositionIO::Read(void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t result = ReadAt(position, buffer, size);
	if (result > 0)
		Seek(position + result, SEEK_SET);
	return result;
}

ssize_t BPositionIO::Write(const void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t result = WriteAt(position, buffer, size);
	if (result > 0)
		Seek(position + result, SEEK_SET);
	return result;
}

status_t BPositionIO::ReadAtExactly(off_t position, void* buffer, size_t size,
	size_t* bytesRead)
{
	char* bytes = static_cast<char*>(buffer);
	return MoveExactly(size, bytesRead, B_PARTIAL_READ, [&](size_t done) {
		// The offset goes up with done on each step, as ReadAt() is given its position explicitly
		// and does not continue from the last call.
		return ReadAt(position + off_t(done), bytes + done, size - done);
	});
}

status_t BPositionIO::WriteAtExactly(off_t position, const void* buffer, size_t size,
	size_t* bytesWritten)
{
	const char* bytes = static_cast<const char*>(buffer);
	return MoveExactly(size, bytesWritten, B_PARTIAL_WRITE, [&](size_t done) {
		return WriteAt(position + off_t(done), bytes + done, size - done);
	});
}

status_t BPositionIO::SetSize(off_t)
{
	// The default for streams that cannot change their size; a subclass that can overrides it.
	return B_ERROR;
}

status_t BPositionIO::GetSize(off_t* size) const
{
	if (size == NULL)
		return B_BAD_VALUE;
	// Seek is not const, but seeking to the end and back leaves the
	// stream as it was.
	BPositionIO* self = const_cast<BPositionIO*>(this);
	off_t position = Position();
	off_t end = self->Seek(0, SEEK_END);
	// Seeks back before looking at end, so that the position is restored on the error path as
	// well.
	self->Seek(position, SEEK_SET);
	if (end < 0)
		return status_t(end);
	*size = end;
	return B_OK;
}
