/*
 * Checks the string class by comparing its bytes with expected text, through two tables of cases
 * and a set of single tests. In the tables each row carries a callable that edits or searches a
 * string built fresh for that row, so rows do not affect one another. The single tests cover what
 * a row cannot easily show: copies, buffer locking, adoption, comparison and UTF-8 counting. Bytes
 * above 127 appear throughout, since they must be kept and compared as unsigned values.
 */
#include <String.h>

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>

namespace {

// Each reading also checks that the stored length agrees with the position of the terminating
// zero, so an edit that updates just one of them fails here.
std::string Bytes(const BString& string)
{
	EXPECT_EQ(strlen(string.String()), size_t(string.Length()));
	return std::string(string.String(), size_t(string.Length()));
}

TEST(BStringTest, ConstructionAndLength)
{
	EXPECT_STREQ(BString().String(), "");
	EXPECT_EQ(BString().Length(), 0);
	EXPECT_EQ(Bytes(BString("hello", 3)), "hel");
	// The length is an upper limit: 10 is asked for, but copying ends at the terminator after two
	// bytes.
	EXPECT_EQ(Bytes(BString("hi", 10)), "hi");
	EXPECT_EQ(Bytes(BString(NULL)), "");
	BString original("copy me");
	BString copy(original);
	// Changing the copy must leave the original as it was, whatever storage the two may have in
	// common.
	copy.Append("!");
	EXPECT_EQ(Bytes(original), "copy me");
	EXPECT_EQ(Bytes(copy), "copy me!");
}

TEST(BStringTest, HoldsEveryByteButNul)
{
	std::string all;
	// Starts at 1 because the string is passed on as a C string, which a zero byte would end.
	// Index i therefore holds byte i + 1, so 0xff sits at 254.
	for (int c = 1; c < 256; c++)
		all += char(c);
	BString string(all.c_str());
	EXPECT_EQ(string.Length(), 255);
	// The cast matters where char is signed: 0xff is then stored as -1, and comparing with the int
	// 255 would fail.
	EXPECT_EQ(string.ByteAt(254), char(0xff));
	EXPECT_EQ(string[0], char(1));
	// Reading one past the last byte, or before the first, yields a zero byte instead of touching
	// memory outside the string.
	EXPECT_EQ(string.ByteAt(255), '\0');
	EXPECT_EQ(string.ByteAt(-1), '\0');
	// Indexing a non-const string gives write access to the byte, which ByteAt then sees.
	string[1] = 'x';
	EXPECT_EQ(string.ByteAt(1), 'x');
	EXPECT_EQ(string.FindFirst(char(0xff)), 254);
	EXPECT_EQ(Bytes(BString(string)), Bytes(string));
}

// A row of the edit table: start is the initial text, edit changes the string in place, and
// expected is the whole result. The texts are C strings, so a row cannot expect an embedded zero
// byte.
struct EditCase {
	// Becomes part of the test's name, so it must be unique within the table and consist of
	// letters, digits or underscores.
	const char* name;
	const char* start;
	std::function<void(BString&)> edit;
	const char* expected;
};

// Empty because it only binds the row type to the test; each row becomes a separate test.
class BStringEditTest : public testing::TestWithParam<EditCase> {};

TEST_P(BStringEditTest, Edits)
{
	BString string(GetParam().start);
	GetParam().edit(string);
	EXPECT_EQ(Bytes(string), GetParam().expected);
}

// Insert takes an optional source offset, then a length, then the position: ("xbcx", 1, 2, 1) puts
// "bc" at index 1 and turns "ad" into "abcd". Replace takes a maximum count and a start: 2 from
// index 1 turns "XXXX" into "XyyX". Replaced text is not searched again, so "a" to "aa" on "ab"
// ends as "aab". Rows that pass the string's own buffer need the old bytes to survive while it is
// rewritten: inserting "abc" into itself at 1 gives "aabcbc".
const EditCase kEdits[] = {
	{ "InsertMiddle", "abef", [](BString& s) { s.Insert("cd", 2); }, "abcdef" },
	{ "InsertAtEnd", "ab", [](BString& s) { s.Insert("c", 2); }, "abc" },
	{ "InsertPastEndClamps", "ab", [](BString& s) { s.Insert("c", 99); }, "abc" },
	{ "InsertNegativeClamps", "ab", [](BString& s) { s.Insert("c", -4); }, "cab" },
	{ "InsertWithLength", "ad", [](BString& s) { s.Insert("bcxx", 2, 1); }, "abcd" },
	{ "InsertLengthPastSource", "ad", [](BString& s) { s.Insert("bc", 10, 1); }, "abcd" },
	{ "InsertFromOffset", "ad", [](BString& s) { s.Insert("xbcx", 1, 2, 1); }, "abcd" },
	{ "InsertChars", "ad", [](BString& s) { s.Insert('-', 3, 1); }, "a---d" },
	{ "InsertNulCharIgnored", "ad", [](BString& s) { s.Insert('\0', 3, 1); }, "ad" },
	{ "InsertOwnBuffer", "abc", [](BString& s) { s.Insert(s.String(), 1); }, "aabcbc" },
	{ "InsertQuoteBytes", "say \"\xff\"", [](BString& s) { s.Insert("\\", 4); }, "say \\\"\xff\"" },
	{ "AppendLength", "a", [](BString& s) { s.Append("bcd", 2); }, "abc" },
	{ "AppendChars", "a", [](BString& s) { s.Append('z', 2); }, "azz" },
	{ "AppendSelf", "ab", [](BString& s) { s.Append(s); }, "abab" },
	{ "PrependLength", "c", [](BString& s) { s.Prepend("abz", 2); }, "abc" },
	{ "PrependChars", "c", [](BString& s) { s.Prepend('.', 2); }, "..c" },
	{ "OperatorPlusEquals", "a", [](BString& s) { s += "b"; s += 'c'; s += BString("d"); }, "abcd" },
	{ "TruncateShorter", "abcdef", [](BString& s) { s.Truncate(2); }, "ab" },
	{ "TruncateLongerKeeps", "ab", [](BString& s) { s.Truncate(10); }, "ab" },
	{ "TruncateNotLazy", "abcdef", [](BString& s) { s.Truncate(3, false); s.Append("x"); }, "abcx" },
	{ "RemoveMiddle", "abcdef", [](BString& s) { s.Remove(1, 2); }, "adef" },
	{ "RemovePastEnd", "abcdef", [](BString& s) { s.Remove(4, 100); }, "abcd" },
	{ "RemoveOutOfRange", "abc", [](BString& s) { s.Remove(3, 1); s.Remove(-1, 2); }, "abc" },
	{ "RemoveFirst", "a-b-c", [](BString& s) { s.RemoveFirst("-"); }, "ab-c" },
	{ "RemoveLast", "a-b-c", [](BString& s) { s.RemoveLast("-"); }, "a-bc" },
	{ "RemoveAll", "a--b--c", [](BString& s) { s.RemoveAll("--"); }, "abc" },
	{ "RemoveSet", "a,b;c", [](BString& s) { s.RemoveSet(",;"); }, "abc" },
	{ "ReplaceFirst", "aXbXc", [](BString& s) { s.ReplaceFirst("X", "yy"); }, "ayybXc" },
	{ "ReplaceLast", "aXbXc", [](BString& s) { s.ReplaceLast("X", "yy"); }, "aXbyyc" },
	{ "ReplaceAllGrowing", "a'b'c", [](BString& s) { s.ReplaceAll("'", "'\\''"); }, "a'\\''b'\\''c" },
	{ "ReplaceAllShrinking", "aXXbXXc", [](BString& s) { s.ReplaceAll("XX", ""); }, "abc" },
	{ "ReplaceAllNoOverlap", "aaaa", [](BString& s) { s.ReplaceAll("aa", "b"); }, "bb" },
	{ "ReplaceAllSelfSimilar", "ab", [](BString& s) { s.ReplaceAll("a", "aa"); }, "aab" },
	{ "ReplaceAllFromOffset", "XaX", [](BString& s) { s.ReplaceAll("X", "Y", 1); }, "XaY" },
	{ "ReplaceEmptyPattern", "abc", [](BString& s) { s.ReplaceAll("", "x"); }, "abc" },
	{ "ReplaceCounted", "XXXX", [](BString& s) { s.Replace("X", "y", 2, 1); }, "XyyX" },
	{ "ReplaceCharAll", "a.b.c", [](BString& s) { s.ReplaceAll('.', '/'); }, "a/b/c" },
	{ "ReplaceCharFirstLast", "a.b.c", [](BString& s) { s.ReplaceFirst('.', '1'); s.ReplaceLast('.', '2'); }, "a1b2c" },
	{ "ReplaceCharCounted", "....", [](BString& s) { s.Replace('.', '-', 2, 1); }, ".--." },
	{ "IReplaceAll", "aXbxc", [](BString& s) { s.IReplaceAll("x", "_"); }, "a_b_c" },
	{ "ReplaceSetChar", "a b\tc", [](BString& s) { s.ReplaceSet(" \t", '_'); }, "a_b_c" },
	{ "ReplaceSetString", "a b", [](BString& s) { s.ReplaceSet(" ", "%20"); }, "a%20b" },
	{ "ToLowerUpper", "MiXed 9\xc3\x84", [](BString& s) { s.ToLower(); s.Append("|"); s.Append(BString("up").ToUpper()); }, "mixed 9\xc3\x84|UP" },
	{ "Capitalize", "hELLO wORLD", [](BString& s) { s.Capitalize(); }, "Hello world" },
	{ "CapitalizeEachWord", "hELLO wORLD-again", [](BString& s) { s.CapitalizeEachWord(); }, "Hello World-Again" },
	{ "CharacterEscape", "it's \"x\"", [](BString& s) { s.CharacterEscape("'\"", '\\'); }, "it\\'s \\\"x\\\"" },
	{ "CharacterEscapeEscapeChar", "a\\b", [](BString& s) { s.CharacterEscape("\\", '\\'); }, "a\\\\b" },
	{ "CharacterEscapeOriginal", "ignored", [](BString& s) { s.CharacterEscape("a b", " ", '\\'); }, "a\\ b" },
	{ "CharacterDeescape", "it\\'s \\\\ ok\\", [](BString& s) { s.CharacterDeescape('\\'); }, "it's \\ ok" },
	{ "SetToChars", "old", [](BString& s) { s.SetTo('x', 3); }, "xxx" },
	{ "SetToLength", "old", [](BString& s) { s.SetTo("abcdef", 2); }, "ab" },
	{ "SetToOwnSubstring", "abcdef", [](BString& s) { s.SetTo(s.String() + 2, 3); }, "cde" },
	{ "CopyIntoSelf", "abcdef", [](BString& s) { s.CopyInto(s, 1, 3); }, "bcd" },
	{ "MoveInto", "abcdef", [](BString& s) { BString other; s.MoveInto(other, 1, 2); s.Append(other); }, "adefbc" },
	{ "StreamNumbers", "", [](BString& s) { s << int32(-3) << ' ' << uint32(4000000000u) << ' ' << int64(-9000000000LL) << ' ' << uint64(18000000000000000000ull); }, "-3 4000000000 -9000000000 18000000000000000000" },
	{ "StreamFloats", "", [](BString& s) { s << 1.5f << " " << 2.25; }, "1.50 2.25" },
	{ "StreamStrings", "a", [](BString& s) { s << "b" << BString("c") << 'd'; }, "abcd" },
};

// The naming function labels each test with its row's name, so a failure points to the row instead
// of a number.
INSTANTIATE_TEST_SUITE_P(Table, BStringEditTest, testing::ValuesIn(kEdits),
	[](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// A row of the search table: find runs on a const string holding haystack and returns the index of
// the match, or B_ERROR when there is none.
struct FindCase {
	const char* name;
	const char* haystack;
	std::function<int32(const BString&)> find;
	int32 expected;
};

class BStringFindTest : public testing::TestWithParam<FindCase> {};

TEST_P(BStringFindTest, Finds)
{
	EXPECT_EQ(GetParam().find(BString(GetParam().haystack)), GetParam().expected);
}

// Forward searches include the offset itself, but an offset equal to the length finds nothing.
// Backward searches accept only matches that end at or before the offset: in "abcabc" the last
// "bc" covers indexes 4 and 5, so offset 6 finds it and offset 5 falls back to the one at 1. For
// the same reason, searching "a.b.c" for a dot before 3 skips the dot at 3 and gives 1.
const FindCase kFinds[] = {
	{ "First", "abcabc", [](const BString& s) { return s.FindFirst("bc"); }, 1 },
	{ "FirstMissing", "abcabc", [](const BString& s) { return s.FindFirst("cb"); }, B_ERROR },
	{ "FirstFromOffset", "abcabc", [](const BString& s) { return s.FindFirst("bc", 2); }, 4 },
	{ "FirstOffsetPastEnd", "abc", [](const BString& s) { return s.FindFirst("c", 3); }, B_ERROR },
	{ "FirstNegativeOffset", "abc", [](const BString& s) { return s.FindFirst("a", -1); }, B_ERROR },
	{ "FirstLongerThanString", "ab", [](const BString& s) { return s.FindFirst("abc"); }, B_ERROR },
	{ "FirstBString", "xyz", [](const BString& s) { return s.FindFirst(BString("z")); }, 2 },
	{ "FirstChar", "a\"b\"", [](const BString& s) { return s.FindFirst('"'); }, 1 },
	{ "FirstCharFromOffset", "a\"b\"", [](const BString& s) { return s.FindFirst('"', 2); }, 3 },
	{ "FirstHighByte", "ab\xff", [](const BString& s) { return s.FindFirst("\xff"); }, 2 },
	{ "Last", "abcabc", [](const BString& s) { return s.FindLast("bc"); }, 4 },
	{ "LastBeforeOffset", "abcabc", [](const BString& s) { return s.FindLast("bc", 5); }, 1 },
	{ "LastBeforeOffsetExact", "abcabc", [](const BString& s) { return s.FindLast("bc", 6); }, 4 },
	{ "LastChar", "a.b.c", [](const BString& s) { return s.FindLast('.'); }, 3 },
	{ "LastCharBefore", "a.b.c", [](const BString& s) { return s.FindLast('.', 3); }, 1 },
	{ "LastMissing", "abc", [](const BString& s) { return s.FindLast("x"); }, B_ERROR },
	{ "IFirst", "Hello World", [](const BString& s) { return s.IFindFirst("WORLD"); }, 6 },
	{ "IFirstFromOffset", "aAaA", [](const BString& s) { return s.IFindFirst("a", 1); }, 1 },
	{ "ILast", "aXbxc", [](const BString& s) { return s.IFindLast("X"); }, 3 },
	{ "EmptyStringFindsNothing", "", [](const BString& s) { return s.FindFirst('a'); }, B_ERROR },
};

INSTANTIATE_TEST_SUITE_P(Table, BStringFindTest, testing::ValuesIn(kFinds),
	[](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST(BStringTest, Comparisons)
{
	BString b("b");
	EXPECT_TRUE(b == "b");
	EXPECT_TRUE("b" == b);
	EXPECT_TRUE(b != "c");
	EXPECT_TRUE(b < "c");
	EXPECT_TRUE(b > "a");
	EXPECT_TRUE("a" < b);
	EXPECT_TRUE(b == BString("b"));
	// A string sorts before any longer one that begins with it.
	EXPECT_TRUE(b < BString("bb"));
	EXPECT_FALSE(b == BString("bb"));
	// Bytes compare unsigned, so 0xff sorts after ASCII.
	EXPECT_TRUE(BString("\xff") > BString("z"));
	EXPECT_EQ(BString("ABC").ICompare("abc"), 0);
	EXPECT_LT(BString("abc").Compare("abd"), 0);
	// The length limits the comparison to the first three bytes, so the differing fourth does not
	// count.
	EXPECT_EQ(BString("abcX").Compare("abcY", 3), 0);
	EXPECT_EQ(BString("ABCx").ICompare("abcy", 3), 0);
	EXPECT_GT(Compare(BString("b"), BString("a")), 0);
	BString x("x"), y("Y");
	// The pointer form must ignore case too: as plain bytes 'x' (0x78) would sort after 'Y'
	// (0x59), but without case x comes before y.
	EXPECT_LT(ICompare(&x, &y), 0);
	EXPECT_TRUE(BString() == "");
}

TEST(BStringTest, LockBufferWritesThrough)
{
	BString string("keep");
	// The requested room must cover everything written before the unlock, including the terminator
	// that strcpy adds. The existing text stays in the buffer.
	char* buffer = string.LockBuffer(100);
	ASSERT_NE(buffer, nullptr);
	EXPECT_STREQ(buffer, "keep");
	strcpy(buffer + 4, " and more bytes \xff");
	// Without an argument the new length is found from the terminator, so one must have been
	// written.
	string.UnlockBuffer();
	EXPECT_EQ(Bytes(string), "keep and more bytes \xff");
	buffer = string.LockBuffer(10);
	memcpy(buffer, "abcdefgh", 8);
	// memcpy wrote no terminator, so the length is given: three of the eight bytes are kept and
	// the string ends after them.
	string.UnlockBuffer(3);
	EXPECT_EQ(Bytes(string), "abc");
}

TEST(BStringTest, AdoptAndMove)
{
	BString from("payload");
	BString to("old");
	// Adopting replaces the old text of the target and leaves the source empty but usable.
	to.Adopt(from);
	EXPECT_EQ(Bytes(to), "payload");
	EXPECT_EQ(Bytes(from), "");
	BString partial("abcdef");
	// The length limits what is taken over, so only the first three of the six bytes arrive.
	to.Adopt(partial, 3);
	EXPECT_EQ(Bytes(to), "abc");
	BString moved(std::move(to));
	EXPECT_EQ(Bytes(moved), "abc");
}

TEST(BStringTest, CopyIntoBuffer)
{
	BString string("abcdef");
	char buffer[8];
	// The filler makes the bytes that CopyInto leaves alone visible.
	memset(buffer, '#', sizeof(buffer));
	// Ten bytes are requested from offset 4, but only two remain. The '#' after them shows that no
	// terminator is added, so a caller must add one before using the buffer as a C string.
	string.CopyInto(buffer, 4, 10);
	EXPECT_EQ(std::string(buffer, 3), "ef#");
	BString into("junk");
	string.CopyInto(into, 1, 2);
	EXPECT_EQ(Bytes(into), "bc");
}

TEST(BStringTest, CountCharsCountsUtf8Sequences)
{
	// The bytes form sequences of one, two and three bytes, so there are 3 characters in 6 bytes.
	EXPECT_EQ(BString("a\xc3\xa4\xe2\x82\xac").CountChars(), 3);
	EXPECT_EQ(BString("a\xc3\xa4\xe2\x82\xac").Length(), 6);
}

// The quoting loop the product runs on every path: one Insert per quote.
TEST(BStringTest, QuotingLoopKeepsEveryByte)
{
	std::string original;
	for (int c = 1; c < 256; c++)
		original += char(c);
	BString string(original.c_str());
	// Walking backwards keeps the indexes valid: inserting at i shifts only bytes that were
	// already visited. Going forwards, the quote would move to i + 1 and be met again on every
	// step.
	for (int32 i = string.Length() - 1; i >= 0; i--) {
		if (string[i] == '\'' || string[i] == '"' || string[i] == '\\')
			string.Insert('\\', 1, i);
	}
	// The expected text is built by appending to a std::string, so it does not depend on the
	// insertion being tested.
	std::string expected;
	for (char c : original) {
		if (c == '\'' || c == '"' || c == '\\')
			expected += '\\';
		expected += c;
	}
	EXPECT_EQ(Bytes(string), expected);
	// Removing the escapes must restore the original exactly; a doubled backslash has to become
	// one backslash, not vanish.
	string.CharacterDeescape('\\');
	EXPECT_EQ(Bytes(string), original);
}

} // namespace
