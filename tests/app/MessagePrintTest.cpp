// PrintToStream's layout, which people read in debug output.
#include <Message.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MessagePrint, FieldsOneLinePerItemAndNestedIndented)
{
	BMessage message('sett');
	message.AddPoint("winloc", BPoint(200, 200));
	message.AddBool("do_move", true);
	message.AddInt8("do_open", 3);
	message.AddString("names", "a");
	message.AddString("names", "bc");
	BMessage inner(B_REPLY);
	inner.AddInt32("error", -1);
	message.AddMessage("reply", &inner);

	// Capturing has to start before anything is printed; fetching the text below also ends it.
	testing::internal::CaptureStdout();
	message.PrintToStream();
	std::string out = testing::internal::GetCapturedStdout();
	// String sizes count the terminating zero, so "a" is 2 and "bc" is 3. The nested reply's 51
	// bytes are its flattened size: a 28-byte header, then name length 1, "error" 5, type 4, flags
	// 1, count 4, item size 4 and value 4.
	EXPECT_EQ(out,
		"BMessage: what = sett (0x73657474, 1936028788)\n"
		"    entry         winloc, type='BPNT', c=1, size= 8, data[0]: BPoint(x:200.0, y:200.0)\n"
		"    entry        do_move, type='BOOL', c=1, size= 1, data[0]: TRUE\n"
		"    entry        do_open, type='BYTE', c=1, size= 1, data[0]: 0x3 (3)\n"
		"    entry          names, type='CSTR', c=2, size= 2, data[0]: \"a\"\n"
		"    entry          names, type='CSTR', c=2, size= 3, data[1]: \"bc\"\n"
		"    entry          reply, type='MSGG', c=1, size=51, data[0]: \n"
		"        BMessage: what = _RPL (0x5f52504c, 1599230028)\n"
		"            entry          error, type='LONG', c=1, size= 4, data[0]: 0xffffffff (-1)\n");
}

TEST(MessagePrint, UnprintableWhat)
{
	// The bytes 1 to 4 are no printable characters, so the four letters are left out and only the
	// numbers remain, the hexadecimal one without its leading zero.
	BMessage message(0x01020304);
	testing::internal::CaptureStdout();
	message.PrintToStream();
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
		"BMessage: what = (0x1020304, 16909060)\n");
}

} // namespace
