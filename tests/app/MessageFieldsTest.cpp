// Fields of every type: add, find by index, replace, remove, and the
// questions about them.
#include <Entry.h>
#include <Message.h>
#include <Messenger.h>
#include <String.h>

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One row per type: adds two distinct values, checks that the value at an
// index reads back, and replaces the item at an index.
struct TypeCase {
	const char* label;
	type_code type;
	std::function<status_t(BMessage&, int)> add;     // adds value number n
	std::function<bool(const BMessage&, int32 index, int n)> holds; // item index == value n
	// Puts value n in place of the item at index; the item must already exist.
	std::function<status_t(BMessage&, int32 index, int n)> replace;
	std::function<bool(const BMessage&, int32 index)> has;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const TypeCase& row, std::ostream* out)
{
	*out << row.label;
}

// T is written out at each call because a braced list gives nothing to deduce it from. The exact
// member pointer types then pick the overload wanted, such as the FindInt32 that takes an index.
template<typename T>
TypeCase value_case(const char* label, type_code type, std::vector<T> values,
	status_t (BMessage::*add)(const char*, T),
	status_t (BMessage::*find)(const char*, int32, T*) const,
	status_t (BMessage::*replace)(const char*, int32, T),
	bool (BMessage::*has)(const char*, int32) const)
{
	// The lambdas capture by copy, since the values and member pointers are parameters that are
	// gone when the row is used.
	return TypeCase{label, type,
		[=](BMessage& m, int n) { return (m.*add)("f", values[size_t(n)]); },
		[=](const BMessage& m, int32 i, int n) {
			T value{};
			return (m.*find)("f", i, &value) == B_OK && value == values[size_t(n)];
		},
		[=](BMessage& m, int32 i, int n) { return (m.*replace)("f", i, values[size_t(n)]); },
		[=](const BMessage& m, int32 i) { return (m.*has)("f", i); }};
}

// The names differ in length, 5, 1 and 9 characters for n = 0, 1 and 2, so replacing one ref by
// another changes the item's size.
entry_ref make_ref(int n)
{
	return entry_ref(dev_t(3 + n), ino_t(1000 + n), n == 0 ? "alpha" : n == 1 ? "b" : "gamma.txt");
}

// Each row must supply values numbered 0, 1 and 2: the tests add 0 and 1, which have to differ,
// and use 2 as the replacement.
std::vector<TypeCase> all_types()
{
	// The lambdas copy this array of pointers, and the literals themselves live as long as the
	// program, so the rows stay valid after the function returns. The lengths differ, and the
	// empty string is included as an edge case.
	const char* strings[] = {"first", "", "a longer third string"};
	return {
		value_case<bool>("bool", B_BOOL_TYPE, {true, false, true}, &BMessage::AddBool,
			&BMessage::FindBool, &BMessage::ReplaceBool, &BMessage::HasBool),
		value_case<int8>("int8", B_INT8_TYPE, {-128, 7, 127}, &BMessage::AddInt8,
			&BMessage::FindInt8, &BMessage::ReplaceInt8, &BMessage::HasInt8),
		value_case<uint8>("uint8", B_UINT8_TYPE, {255, 0, 9}, &BMessage::AddUInt8,
			&BMessage::FindUInt8, &BMessage::ReplaceUInt8, &BMessage::HasUInt8),
		value_case<int16>("int16", B_INT16_TYPE, {-32768, 12, 32767}, &BMessage::AddInt16,
			&BMessage::FindInt16, &BMessage::ReplaceInt16, &BMessage::HasInt16),
		value_case<uint16>("uint16", B_UINT16_TYPE, {65535, 1, 300}, &BMessage::AddUInt16,
			&BMessage::FindUInt16, &BMessage::ReplaceUInt16, &BMessage::HasUInt16),
		value_case<int32>("int32", B_INT32_TYPE, {INT32_MIN, 5, INT32_MAX}, &BMessage::AddInt32,
			&BMessage::FindInt32, &BMessage::ReplaceInt32, &BMessage::HasInt32),
		value_case<uint32>("uint32", B_UINT32_TYPE, {UINT32_MAX, 0, 77}, &BMessage::AddUInt32,
			&BMessage::FindUInt32, &BMessage::ReplaceUInt32, &BMessage::HasUInt32),
		value_case<int64>("int64", B_INT64_TYPE, {INT64_MIN, -1, INT64_MAX}, &BMessage::AddInt64,
			&BMessage::FindInt64, &BMessage::ReplaceInt64, &BMessage::HasInt64),
		value_case<uint64>("uint64", B_UINT64_TYPE, {UINT64_MAX, 0, 1ull << 40},
			&BMessage::AddUInt64, &BMessage::FindUInt64, &BMessage::ReplaceUInt64,
			&BMessage::HasUInt64),
		value_case<float>("float", B_FLOAT_TYPE, {1.5f, -0.25f, 1e30f}, &BMessage::AddFloat,
			&BMessage::FindFloat, &BMessage::ReplaceFloat, &BMessage::HasFloat),
		value_case<double>("double", B_DOUBLE_TYPE, {2.5, -1e300, 0.1}, &BMessage::AddDouble,
			&BMessage::FindDouble, &BMessage::ReplaceDouble, &BMessage::HasDouble),
		value_case<BPoint>("point", B_POINT_TYPE, {BPoint(200, 200), BPoint(-1, 2.5),
			BPoint(0, 0)}, &BMessage::AddPoint, &BMessage::FindPoint, &BMessage::ReplacePoint,
			&BMessage::HasPoint),
		value_case<BRect>("rect", B_RECT_TYPE, {BRect(0, 0, 15, 15), BRect(1, 2, 3, 4),
			BRect()}, &BMessage::AddRect, &BMessage::FindRect, &BMessage::ReplaceRect,
			&BMessage::HasRect),
		TypeCase{"string", B_STRING_TYPE,
			[=](BMessage& m, int n) { return m.AddString("f", strings[n]); },
			[=](const BMessage& m, int32 i, int n) {
				// Reads the item through both overloads, as a plain pointer and as a BString, and
				// both must agree with the expected text.
				const char* s = nullptr;
				BString b;
				return m.FindString("f", i, &s) == B_OK && strcmp(s, strings[n]) == 0
					&& m.FindString("f", i, &b) == B_OK && b == strings[n];
			},
			[=](BMessage& m, int32 i, int n) { return m.ReplaceString("f", i, BString(strings[n])); },
			[](const BMessage& m, int32 i) { return m.HasString("f", i); }},
		TypeCase{"pointer", B_POINTER_TYPE,
			[=](BMessage& m, int n) { return m.AddPointer("f", strings[n]); },
			[=](const BMessage& m, int32 i, int n) {
				void* p = nullptr;
				// Compares addresses, not text: the pointer row borrows the literals merely as
				// distinct pointer values.
				return m.FindPointer("f", i, &p) == B_OK && p == strings[n];
			},
			[=](BMessage& m, int32 i, int n) { return m.ReplacePointer("f", i, strings[n]); },
			[](const BMessage& m, int32 i) { return m.HasPointer("f", i); }},
		TypeCase{"ref", B_REF_TYPE,
			[](BMessage& m, int n) { entry_ref r = make_ref(n); return m.AddRef("f", &r); },
			[](const BMessage& m, int32 i, int n) {
				entry_ref r;
				return m.FindRef("f", i, &r) == B_OK && r == make_ref(n);
			},
			[](BMessage& m, int32 i, int n) { entry_ref r = make_ref(n); return m.ReplaceRef("f", i, &r); },
			[](const BMessage& m, int32 i) { return m.HasRef("f", i); }},
		TypeCase{"message", B_MESSAGE_TYPE,
			[](BMessage& m, int n) {
				// Adding n changes the last character of the code, so value 2 has the code 'in02'.
				// The code and the inner field both carry n, and the lookup below checks both.
				BMessage inner('in00' + n);
				inner.AddInt32("n", n);
				return m.AddMessage("f", &inner);
			},
			[](const BMessage& m, int32 i, int n) {
				BMessage inner;
				int32 value = -1;
				return m.FindMessage("f", i, &inner) == B_OK && inner.what == uint32('in00' + n)
					&& inner.FindInt32("n", &value) == B_OK && value == n;
			},
			[](BMessage& m, int32 i, int n) {
				BMessage inner('in00' + n);
				inner.AddInt32("n", n);
				return m.ReplaceMessage("f", i, &inner);
			},
			[](const BMessage& m, int32 i) { return m.HasMessage("f", i); }},
	};
}

class EveryType : public testing::TestWithParam<TypeCase> {};

TEST_P(EveryType, AddFindReplaceRemoveByIndex)
{
	const TypeCase& c = GetParam();
	BMessage message('test');
	ASSERT_EQ(c.add(message, 0), B_OK);
	ASSERT_EQ(c.add(message, 1), B_OK);

	EXPECT_TRUE(c.holds(message, 0, 0));
	EXPECT_TRUE(c.holds(message, 1, 1));
	// Two items occupy indexes 0 and 1, so 2 is the first index past the end; a negative index has
	// to be refused as well.
	EXPECT_FALSE(c.holds(message, 2, 0));
	EXPECT_TRUE(c.has(message, 1));
	EXPECT_FALSE(c.has(message, 2));
	EXPECT_FALSE(c.has(message, -1));

	type_code type = 0;
	int32 count = 0;
	// Starts out true, so the rows with varying sizes pass only if GetInfo really clears it.
	bool fixed = true;
	ASSERT_EQ(message.GetInfo("f", &type, &count, &fixed), B_OK);
	EXPECT_EQ(type, c.type);
	EXPECT_EQ(count, 2);
	EXPECT_EQ(fixed, c.type != B_STRING_TYPE && c.type != B_REF_TYPE && c.type != B_MESSAGE_TYPE);

	// Replacing the first item (with a value of another size for the
	// varying types) leaves the second intact.
	ASSERT_EQ(c.replace(message, 0, 2), B_OK);
	EXPECT_TRUE(c.holds(message, 0, 2));
	EXPECT_TRUE(c.holds(message, 1, 1));
	// Replacing does not append: with two items, index 5 is an error and the field stays as it
	// was.
	EXPECT_EQ(c.replace(message, 5, 0), B_BAD_INDEX);

	// Removing an item moves the later ones down, so value 1 goes from index 1 to index 0.
	ASSERT_EQ(message.RemoveData("f", 0), B_OK);
	EXPECT_TRUE(c.holds(message, 0, 1));
	EXPECT_FALSE(c.has(message, 1));
	// Taking out the last item removes the field as well, which is why the message is then empty
	// and the name is no longer found.
	ASSERT_EQ(message.RemoveData("f", 0), B_OK);
	EXPECT_TRUE(message.IsEmpty());
	EXPECT_EQ(message.GetInfo("f", &type), B_NAME_NOT_FOUND);
}

TEST_P(EveryType, OtherTypesDoNotMix)
{
	const TypeCase& c = GetParam();
	BMessage message;
	ASSERT_EQ(c.add(message, 0), B_OK);
	int32 i32;
	const char* s;
	// A field has one type, fixed by its first item. A lookup or an add under another type fails
	// with B_BAD_TYPE, whereas an unknown name gives B_NAME_NOT_FOUND.
	EXPECT_EQ(message.FindInt32("f", &i32), c.type == B_INT32_TYPE ? B_OK : B_BAD_TYPE);
	EXPECT_EQ(message.FindString("f", &s), c.type == B_STRING_TYPE ? B_OK : B_BAD_TYPE);
	EXPECT_EQ(message.AddInt32("f", 1), c.type == B_INT32_TYPE ? B_OK : B_BAD_TYPE);
	EXPECT_EQ(message.FindInt32("missing", &i32), B_NAME_NOT_FOUND);
}

// The label becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Message, EveryType, testing::ValuesIn(all_types()),
	[](const testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.label); });

TEST(MessageFields, AddDataFixedAndVariable)
{
	BMessage message;
	uint32 raw[2] = {1, 2};
	// The first item sets the field's size to 8 bytes, so the 4-byte item tried next does not fit.
	// The final 4 is a hint of how many items to expect, not a count of items in raw.
	ASSERT_EQ(message.AddData("raw", B_RAW_TYPE, raw, sizeof(raw), true, 4), B_OK);
	// A fixed field takes items of its size only.
	EXPECT_EQ(message.AddData("raw", B_RAW_TYPE, raw, 4), B_BAD_VALUE);
	// In a field that is not fixed each item keeps its own size: 3 bytes at index 0 and 8 at index
	// 1.
	ASSERT_EQ(message.AddData("var", B_RAW_TYPE, raw, 3, false), B_OK);
	ASSERT_EQ(message.AddData("var", B_RAW_TYPE, raw, 8, false), B_OK);
	const void* data;
	ssize_t size;
	ASSERT_EQ(message.FindData("var", B_RAW_TYPE, 1, &data, &size), B_OK);
	EXPECT_EQ(size, 8);
	EXPECT_EQ(memcmp(data, raw, 8), 0);
	// B_ANY_TYPE matches whatever type is stored, while a specific type has to be the field's own.
	EXPECT_EQ(message.FindData("var", B_ANY_TYPE, 0, &data, &size), B_OK);
	EXPECT_EQ(size, 3);
	EXPECT_EQ(message.FindData("var", B_INT32_TYPE, 0, &data, &size), B_BAD_TYPE);

	// From here on, each add breaks one rule: a null name, an empty name, the wildcard as a stored
	// type, a null string, and a name of 256 characters.
	EXPECT_EQ(message.AddData(nullptr, B_RAW_TYPE, raw, 4), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("", B_RAW_TYPE, raw, 4), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("x", B_ANY_TYPE, raw, 4), B_BAD_VALUE);
	EXPECT_EQ(message.AddString("x", static_cast<const char*>(nullptr)), B_BAD_VALUE);
	EXPECT_EQ(message.AddData(std::string(256, 'n').c_str(), B_RAW_TYPE, raw, 4), B_BAD_VALUE);
}

// A raw item of the wrong size under a number's type must not be read past.
TEST(MessageFields, TypedFindChecksItemSize)
{
	BMessage message;
	char two[2] = {1, 2};
	// AddData accepts 2 bytes under a 4-byte type, so the typed lookup is where the size has to be
	// checked.
	ASSERT_EQ(message.AddData("n", B_INT32_TYPE, two, 2, false), B_OK);
	int32 value;
	EXPECT_EQ(message.FindInt32("n", &value), B_BAD_DATA);
	char notTerminated[3] = {'a', 'b', 'c'};
	// Three characters without a terminating null. FindString hands out a plain pointer, so a
	// caller would read past the item if this were accepted.
	ASSERT_EQ(message.AddData("s", B_STRING_TYPE, notTerminated, 3, false), B_OK);
	const char* s;
	EXPECT_EQ(message.FindString("s", &s), B_BAD_DATA);
}

TEST(MessageFields, GetInfoByTypeAndIndexAndCountNames)
{
	BMessage message;
	message.AddInt32("a", 1);
	message.AddString("b", "x");
	message.AddInt32("c", 2);
	message.AddInt32("c", 3);

	// Counts names, not items: "c" holds two numbers but counts once, giving three names in all
	// and two of type int32.
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 3);
	EXPECT_EQ(message.CountNames(B_INT32_TYPE), 2);
	EXPECT_EQ(message.CountNames(B_REF_TYPE), 0);

	const char* name = nullptr;
	type_code type = 0;
	int32 count = 0;
	// The index runs over the fields of the type asked for. Among int32 fields "a" is 0 and "c" is
	// 1, but with B_ANY_TYPE index 1 is "b".
	ASSERT_EQ(message.GetInfo(B_INT32_TYPE, 1, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "c");
	EXPECT_EQ(type, uint32(B_INT32_TYPE));
	EXPECT_EQ(count, 2);
	ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 1, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "b");
	// The two failures differ: int32 fields exist but there is no third one, while no ref field
	// exists at all.
	EXPECT_EQ(message.GetInfo(B_INT32_TYPE, 2, &name, &type), B_BAD_INDEX);
	EXPECT_EQ(message.GetInfo(B_REF_TYPE, 0, &name, &type), B_BAD_TYPE);

	// Drops the field with both of its items, so a second call finds no such name.
	EXPECT_EQ(message.RemoveName("c"), B_OK);
	EXPECT_EQ(message.RemoveName("c"), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.CountNames(B_INT32_TYPE), 1);
	EXPECT_EQ(message.MakeEmpty(), B_OK);
	EXPECT_TRUE(message.IsEmpty());
}

TEST(MessageFields, CopyIsDeepAndKeepsWhat)
{
	BMessage original('sett');
	original.AddPoint("winloc", BPoint(200, 200));
	original.AddString("s", "one");
	BMessage copy(original);
	// Changing the copy before assigning it tests both routes at once: the original must keep
	// "one", and the assigned message must carry "two".
	copy.ReplaceString("s", "two");
	BMessage assigned;
	assigned = copy;

	const char* s;
	ASSERT_EQ(original.FindString("s", &s), B_OK);
	EXPECT_STREQ(s, "one");
	ASSERT_EQ(assigned.FindString("s", &s), B_OK);
	EXPECT_STREQ(s, "two");
	EXPECT_EQ(assigned.what, uint32('sett'));
	BPoint p;
	ASSERT_EQ(assigned.FindPoint("winloc", &p), B_OK);
	EXPECT_EQ(p, BPoint(200, 200));
}

TEST(MessageFields, WhatCodeKinds)
{
	EXPECT_TRUE(BMessage(B_QUIT_REQUESTED).IsSystem());
	EXPECT_FALSE(BMessage('sett').IsSystem());
	BMessage fresh('sett');
	EXPECT_FALSE(fresh.IsReply());
	EXPECT_FALSE(fresh.WasDelivered());
	EXPECT_FALSE(fresh.IsSourceWaiting());
	EXPECT_FALSE(fresh.WasDropped());
	EXPECT_FALSE(fresh.ReturnAddress().IsValid());
	EXPECT_EQ(fresh.Previous(), nullptr);
	// The message was never delivered, so there is no sender to answer and the reply is refused.
	EXPECT_EQ(fresh.SendReply(B_REPLY), B_BAD_REPLY);
}

TEST(MessageSpecifiers, TrackerWindowPathQuery)
{
	BMessage request(B_GET_PROPERTY);
	int32 index = 99;
	EXPECT_EQ(request.GetCurrentSpecifier(&index), B_BAD_SCRIPT_SYNTAX);
	EXPECT_FALSE(request.HasSpecifiers());

	ASSERT_EQ(request.AddSpecifier("Path"), B_OK);
	ASSERT_EQ(request.AddSpecifier("Poses"), B_OK);
	// The int32 argument selects the index form; a string in its place would select the name form.
	ASSERT_EQ(request.AddSpecifier("Window", int32(5)), B_OK);
	EXPECT_TRUE(request.HasSpecifiers());

	struct Expected {
		int32 index;
		int32 what;
		const char* property;
	} order[] = {
		{2, B_INDEX_SPECIFIER, "Window"},
		{1, B_DIRECT_SPECIFIER, "Poses"},
		{0, B_DIRECT_SPECIFIER, "Path"},
	};
	// Specifiers are read from the last added to the first, so the current index goes 2, 1, 0 and
	// the query runs from the window inward to its path.
	for (const Expected& expected : order) {
		BMessage specifier;
		int32 what = 0;
		const char* property = nullptr;
		ASSERT_EQ(request.GetCurrentSpecifier(&index, &specifier, &what, &property), B_OK);
		EXPECT_EQ(index, expected.index);
		EXPECT_EQ(what, expected.what);
		EXPECT_STREQ(property, expected.property);
		EXPECT_EQ(specifier.what, uint32(expected.what));
		// Of the three, only the window's specifier carries a number, the 5 given when it was
		// added.
		if (expected.what == B_INDEX_SPECIFIER) {
			int32 windowIndex = -1;
			EXPECT_EQ(specifier.FindInt32("index", &windowIndex), B_OK);
			EXPECT_EQ(windowIndex, 5);
		}
		ASSERT_EQ(request.PopSpecifier(), B_OK);
	}
	// After three pops the current index has moved below 0, so there is nothing to read and
	// nothing more to pop.
	EXPECT_EQ(request.GetCurrentSpecifier(&index), B_BAD_SCRIPT_SYNTAX);
	EXPECT_EQ(request.PopSpecifier(), B_BAD_VALUE);
	// The specifiers stay in the message; only the current index moved.
	type_code type;
	int32 count = 0;
	ASSERT_EQ(request.GetInfo("specifiers", &type, &count), B_OK);
	EXPECT_EQ(count, 3);
	// A popped specifier can be made current again by its index. With three stored, 0 to 2 are
	// accepted and 3 is out of range.
	EXPECT_EQ(request.SetCurrentSpecifier(1), B_OK);
	const char* property = nullptr;
	// Outputs the caller does not need may be null.
	ASSERT_EQ(request.GetCurrentSpecifier(&index, nullptr, nullptr, &property), B_OK);
	EXPECT_STREQ(property, "Poses");
	EXPECT_EQ(request.SetCurrentSpecifier(3), B_BAD_INDEX);
}

TEST(MessageSpecifiers, OtherForms)
{
	BMessage request(B_DELETE_PROPERTY);
	// A specifier with a code of its own, added as a ready message; GetCurrentSpecifier must hand
	// back that code unchanged.
	BMessage sref('sref');
	sref.AddString("property", "Entry");
	sref.AddInt32("id", 17);
	ASSERT_EQ(request.AddSpecifier(&sref), B_OK);
	// Two numbers make a range, starting at index 2 and covering 3 items; the second is stored as
	// "range".
	ASSERT_EQ(request.AddSpecifier("Entry", int32(2), int32(3)), B_OK);
	ASSERT_EQ(request.AddSpecifier("Window", "Home"), B_OK);

	BMessage specifier;
	int32 index, what;
	ASSERT_EQ(request.GetCurrentSpecifier(&index, &specifier, &what), B_OK);
	EXPECT_EQ(what, B_NAME_SPECIFIER);
	const char* name = nullptr;
	EXPECT_EQ(specifier.FindString("name", &name), B_OK);
	EXPECT_STREQ(name, "Home");
	// Each pop uncovers the specifier added before it, so the name form is followed by the range
	// and then by the custom message.
	request.PopSpecifier();
	ASSERT_EQ(request.GetCurrentSpecifier(&index, &specifier, &what), B_OK);
	EXPECT_EQ(what, B_RANGE_SPECIFIER);
	int32 range = 0;
	EXPECT_EQ(specifier.FindInt32("range", &range), B_OK);
	EXPECT_EQ(range, 3);
	request.PopSpecifier();
	ASSERT_EQ(request.GetCurrentSpecifier(&index, &specifier, &what), B_OK);
	EXPECT_EQ(what, int32('sref'));
	EXPECT_EQ(request.AddSpecifier(static_cast<const BMessage*>(nullptr)), B_BAD_VALUE);
}

} // namespace
