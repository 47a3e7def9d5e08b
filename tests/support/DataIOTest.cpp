/*
 * Exercises the growing, fixed and read-only memory streams, then the helpers that repeat short
 * transfers until a request is complete. The memory stream tests follow three separate things:
 * contents, size and current position. Calls that take an explicit offset must leave the position
 * alone, while Read, Write and Seek move it. A small stream with limited transfers drives the
 * looping helpers through success, early end and device failure.
 */
#include <DataIO.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

// The length is passed explicitly because the contents may hold zero bytes, which would end a
// plain C string early.
std::string Contents(const BMallocIO& io)
{
	return std::string(static_cast<const char*>(io.Buffer()), io.BufferLength());
}

TEST(BMallocIOTest, WritesGrowAndGapsAreZero)
{
	BMallocIO io;
	// With blocks of 4, the 5-byte write already needs more than one block, so growth is exercised
	// at once.
	io.SetBlockSize(4);
	EXPECT_EQ(io.Write("hello", 5), 5);
	EXPECT_EQ(io.Position(), 5);
	// Five bytes are present, so writing at offset 8 leaves offsets 5 to 7 to be zero-filled and
	// makes the size 9.
	EXPECT_EQ(io.WriteAt(8, "!", 1), 1);
	EXPECT_EQ(Contents(io), std::string("hello\0\0\0!", 9));
	EXPECT_EQ(io.Position(), 5);
	off_t size = 0;
	EXPECT_EQ(io.GetSize(&size), B_OK);
	EXPECT_EQ(size, 9);
	EXPECT_EQ(io.Position(), 5);
}

TEST(BMallocIOTest, ReadsStopAtTheEnd)
{
	BMallocIO io;
	ASSERT_EQ(io.Write("abcdef", 6), 6);
	char buffer[16] = {};
	EXPECT_EQ(io.ReadAt(4, buffer, sizeof(buffer)), 2);
	EXPECT_EQ(std::string(buffer, 2), "ef");
	EXPECT_EQ(io.ReadAt(6, buffer, 1), 0);
	EXPECT_EQ(io.ReadAt(100, buffer, 1), 0);
	EXPECT_EQ(io.ReadAt(-1, buffer, 1), B_BAD_VALUE);
	EXPECT_EQ(io.Seek(1, SEEK_SET), 1);
	EXPECT_EQ(io.Read(buffer, 2), 2);
	EXPECT_EQ(std::string(buffer, 2), "bc");
	EXPECT_EQ(io.Seek(-1, SEEK_CUR), 2);
	EXPECT_EQ(io.Seek(-2, SEEK_END), 4);
	// 6 - 7 gives -1, which is refused, and the position stays at the 4 set by the previous seek.
	EXPECT_EQ(io.Seek(-7, SEEK_END), B_BAD_VALUE);
	EXPECT_EQ(io.Position(), 4);
	EXPECT_EQ(io.Seek(0, 99), B_BAD_VALUE);
}

TEST(BMallocIOTest, SetSizeTruncatesAndExtends)
{
	BMallocIO io;
	ASSERT_EQ(io.Write("abcdef", 6), 6);
	EXPECT_EQ(io.SetSize(2), B_OK);
	EXPECT_EQ(Contents(io), "ab");
	EXPECT_EQ(io.SetSize(4), B_OK);
	EXPECT_EQ(Contents(io), std::string("ab\0\0", 4));
	EXPECT_EQ(io.SetSize(-1), B_BAD_VALUE);
}

TEST(BMemoryIOTest, ReadOnlyRefusesWrites)
{
	const char data[] = "fixed";
	BMemoryIO io(static_cast<const void*>(data), 5);
	char buffer[8] = {};
	EXPECT_EQ(io.Read(buffer, 8), 5);
	EXPECT_STREQ(buffer, "fixed");
	EXPECT_EQ(io.Read(buffer, 8), 0);
	EXPECT_EQ(io.WriteAt(0, "x", 1), B_NOT_ALLOWED);
	EXPECT_EQ(io.SetSize(1), B_NOT_ALLOWED);
	EXPECT_STREQ(data, "fixed");
}

TEST(BMemoryIOTest, WritesStayInsideTheBuffer)
{
	char data[8];
	memset(data, '.', sizeof(data));
	// The stream is told of only 6 of the 8 bytes, so the last two dots would reveal a write past
	// its end.
	BMemoryIO io(data, 6);
	EXPECT_EQ(io.SetSize(2), B_OK);
	off_t size = 0;
	ASSERT_EQ(io.GetSize(&size), B_OK);
	EXPECT_EQ(size, 2);
	// Writing past the size grows it, but never past the buffer.
	EXPECT_EQ(io.WriteAt(4, "wxyz", 4), 2);
	EXPECT_EQ(std::string(data, 8), "....wx..");
	EXPECT_EQ(io.WriteAt(6, "z", 1), 0);
	ASSERT_EQ(io.GetSize(&size), B_OK);
	EXPECT_EQ(size, 6);
	EXPECT_EQ(io.SetSize(7), B_BAD_VALUE);
	char buffer[8];
	EXPECT_EQ(io.ReadAt(5, buffer, 8), 1);
	EXPECT_EQ(buffer[0], 'x');
}

// A stream that moves at most a few bytes per call, as pipes do.
class Trickle : public BDataIO {
public:
	std::string data;
	size_t readAt = 0;
	size_t limit = 3;
	// Write fails once data holds at least this many bytes; a negative value turns that off.
	ssize_t failAfter = -1;

	ssize_t Read(void* buffer, size_t size) override
	{
		// readAt never passes data.size(), so the unsigned subtraction cannot wrap; at the end it
		// gives 0, which the caller sees as end of data.
		size = std::min({size, limit, data.size() - readAt});
		memcpy(buffer, data.data() + readAt, size);
		readAt += size;
		return ssize_t(size);
	}
	ssize_t Write(const void* buffer, size_t size) override
	{
		if (failAfter >= 0 && data.size() >= size_t(failAfter))
			return B_DEVICE_FULL;
		size = std::min(size, limit);
		data.append(static_cast<const char*>(buffer), size);
		return ssize_t(size);
	}
};

TEST(BDataIOTest, ExactlyLoopsOverShortTransfers)
{
	Trickle stream;
	size_t written = 0;
	EXPECT_EQ(stream.WriteExactly("0123456789", 10, &written), B_OK);
	EXPECT_EQ(written, 10u);
	EXPECT_EQ(stream.data, "0123456789");
	char buffer[16] = {};
	size_t read = 0;
	EXPECT_EQ(stream.ReadExactly(buffer, 8, &read), B_OK);
	EXPECT_EQ(std::string(buffer, read), "01234567");
	EXPECT_EQ(stream.ReadExactly(buffer, 8, &read), B_PARTIAL_READ);
	EXPECT_EQ(read, 2u);
	// The stream holds 10 bytes, below 12, so one write of 3 succeeds. The next finds 13 and
	// fails, leaving 3 reported as written alongside the error.
	stream.failAfter = 12;
	EXPECT_EQ(stream.WriteExactly("abcdef", 6, &written), B_DEVICE_FULL);
	EXPECT_EQ(written, 3u);
}

TEST(BPositionIOTest, ReadAtExactlyOnMemory)
{
	const char data[] = "0123456789";
	BMemoryIO io(static_cast<const void*>(data), 10);
	char buffer[4] = {};
	EXPECT_EQ(io.ReadAtExactly(6, buffer, 4), B_OK);
	EXPECT_EQ(std::string(buffer, 4), "6789");
	size_t read = 0;
	EXPECT_EQ(io.ReadAtExactly(8, buffer, 4, &read), B_PARTIAL_READ);
	EXPECT_EQ(read, 2u);
}

} // namespace
