// Bytes that arrive over time: a frame's payload while it is read, an
// answer queued for a peer that is slow to read it.
//
// Memory follows what is actually there: a buffer grows (geometrically)
// with the bytes put into it, never with what a peer announces, so a
// header that promises 16 MB costs nothing until the bytes come. Plain
// malloc'd storage: a buffer handed to code in another image (a test, a
// program) is freed by the same C library that made it.
#ifndef APP_IPC_BYTE_BUFFER_H
#define APP_IPC_BYTE_BUFFER_H

#include <SupportDefs.h>

namespace be::ipc {

class ByteBuffer {
public:
	ByteBuffer() = default;
	~ByteBuffer();
	ByteBuffer(ByteBuffer&& other) noexcept;
	ByteBuffer& operator=(ByteBuffer&& other) noexcept;
	ByteBuffer(const ByteBuffer&) = delete;
	ByteBuffer& operator=(const ByteBuffer&) = delete;

	const uint8* Data() const { return fData; }
	uint8* Data() { return fData; }
	size_t Size() const { return fSize; }
	bool IsEmpty() const { return fSize == 0; }

	// Room for at least more bytes past the end, or null when memory runs
	// out; the bytes written there count once Commit()ed.
	uint8* Reserve(size_t more);
	void Commit(size_t added) { fSize += added; }
	// B_NO_MEMORY when the bytes cannot be kept.
	status_t Append(const void* data, size_t size);
	// Drops the first count bytes (what went out of a queue).
	void Consume(size_t count);
	// Empties the buffer and gives its memory back.
	void Clear();

private:
	uint8* fData = nullptr;
	size_t fSize = 0;
	size_t fCapacity = 0;
};

} // namespace be::ipc

#endif
