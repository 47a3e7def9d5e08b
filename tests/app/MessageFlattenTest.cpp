// Flattening: round trips of every type, the documented layout, and the
// refusal of damaged input.
#include <DataIO.h>
#include <Entry.h>
#include <Message.h>
#include <Messenger.h>
#include <Path.h>

#include <ScratchHome.h>

#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// Sizes the buffer from FlattenedSize() and offers Flatten exactly that many bytes, so a size that
// comes out too small fails here. The check is an EXPECT: after a failure the caller still gets
// the buffer and carries on.
std::vector<char> flatten(const BMessage& message)
{
	std::vector<char> bytes(size_t(message.FlattenedSize()));
	EXPECT_EQ(message.Flatten(bytes.data(), ssize_t(bytes.size())), B_OK);
	return bytes;
}

// DamagedHeadersAndCounts patches this message at fixed offsets. It counts on "winloc" being the
// first field, on its six-letter name and on there being six fields in all; a change here has to
// be carried over into that table.
BMessage settings_message()
{
	BMessage message('sett');
	message.AddPoint("winloc", BPoint(200, 200));
	message.AddBool("do_move", true);
	message.AddInt8("do_open", 3);
	message.AddBool("do_clobber", false);
	message.AddBool("do_keep_position", true);
	message.AddBool("do_clean_up", false);
	return message;
}

// Besides one item of each type, this holds two fields with two items, a message nested two levels
// deep and a specifier. The round trip and the truncation test both build on it.
BMessage every_type_message()
{
	BMessage message('ever');
	message.AddBool("bool", true);
	message.AddInt8("int8", -5);
	message.AddUInt8("uint8", 250);
	message.AddInt16("int16", -300);
	message.AddUInt16("uint16", 60000);
	message.AddInt32("int32", -70000);
	message.AddInt32("int32", 12);
	// Above the largest int32, 2147483647, so the value survives only if it is kept unsigned.
	message.AddUInt32("uint32", 4000000000u);
	message.AddInt64("int64", -(1ll << 50));
	message.AddUInt64("uint64", 1ull << 63);
	message.AddFloat("float", 0.5f);
	message.AddDouble("double", 1e-300);
	message.AddPoint("point", BPoint(1, -2));
	message.AddRect("rect", BRect(1, 2, 3, 4));
	message.AddString("string", "text");
	message.AddString("string", "");
	// Only the bits of this address travel and are compared. Nothing may follow the pointer, since
	// the local message it names may be gone once the function returns.
	message.AddPointer("pointer", &message);
	message.AddMessenger("messenger", BMessenger());
	// The numbers need not belong to a real folder: the round trip compares the ref's parts and
	// opens nothing.
	entry_ref ref(7, 99, "file name");
	message.AddRef("ref", &ref);
	uint8 raw[5] = {0, 1, 2, 3, 255};
	message.AddData("raw", B_RAW_TYPE, raw, sizeof(raw), false);
	BMessage inner('innr');
	inner.AddString("deep", "value");
	BMessage innermost('most');
	innermost.AddInt32("level", 2);
	inner.AddMessage("nested", &innermost);
	message.AddMessage("message", &inner);
	// Makes a specifier current, so the index in the flattened header is not the -1 of a message
	// without one.
	message.AddSpecifier("Window", int32(1));
	return message;
}

// Every field's items compare equal, in the same order.
void expect_same_fields(const BMessage& a, const BMessage& b)
{
	// An ASSERT in this helper leaves only the helper; the calling test goes on with its next
	// line.
	EXPECT_EQ(a.what, b.what);
	// Equal counts, together with finding each name of a in b below, rule out extra fields in b.
	ASSERT_EQ(a.CountNames(B_ANY_TYPE), b.CountNames(B_ANY_TYPE));
	for (int32 i = 0; i < a.CountNames(B_ANY_TYPE); i++) {
		const char* name;
		type_code type, otherType;
		int32 count, otherCount;
		ASSERT_EQ(a.GetInfo(B_ANY_TYPE, i, &name, &type, &count), B_OK);
		// Looked up by name and not by index, so a different order of the fields would pass here.
		// The tests catch that by comparing the flattened bytes as well.
		ASSERT_EQ(b.GetInfo(name, &otherType, &otherCount), B_OK) << name;
		EXPECT_EQ(type, otherType) << name;
		ASSERT_EQ(count, otherCount) << name;
		for (int32 j = 0; j < count; j++) {
			const void* da;
			const void* db;
			ssize_t sa, sb;
			ASSERT_EQ(a.FindData(name, type, j, &da, &sa), B_OK);
			ASSERT_EQ(b.FindData(name, type, j, &db, &sb), B_OK);
			ASSERT_EQ(sa, sb) << name;
			// An empty item may come with a null pointer, which memcmp must not be given even for
			// a length of zero.
			if (sa > 0) {
				EXPECT_EQ(memcmp(da, db, size_t(sa)), 0) << name;
			}
		}
	}
}

TEST(MessageFlatten, EveryTypeRoundTrips)
{
	BMessage original = every_type_message();
	std::vector<char> bytes = flatten(original);
	BMessage copy;
	ASSERT_EQ(copy.Unflatten(bytes.data()), B_OK);
	expect_same_fields(original, copy);

	// The bytes of a nested message already compared equal; this shows that they can also be read
	// back as messages, both levels down.
	BMessage inner, innermost;
	ASSERT_EQ(copy.FindMessage("message", &inner), B_OK);
	ASSERT_EQ(inner.FindMessage("nested", &innermost), B_OK);
	int32 level = 0;
	EXPECT_EQ(innermost.FindInt32("level", &level), B_OK);
	EXPECT_EQ(level, 2);
	entry_ref ref;
	ASSERT_EQ(copy.FindRef("ref", &ref), B_OK);
	EXPECT_EQ(ref, entry_ref(7, 99, "file name"));
	int32 index;
	const char* property;
	ASSERT_EQ(copy.GetCurrentSpecifier(&index, nullptr, nullptr, &property), B_OK);
	EXPECT_STREQ(property, "Window");
	// Flattening the copy again must give identical bytes. That covers what expect_same_fields
	// leaves out, such as the order of the fields and their flags.
	EXPECT_EQ(flatten(copy), bytes);
}

// A field whose only item is empty has no item storage at all.
TEST(MessageFlatten, EmptyItemsRoundTrip)
{
	BMessage original('empt');
	ASSERT_EQ(original.AddData("variable", B_RAW_TYPE, "", 0, false), B_OK);
	ASSERT_EQ(original.AddString("text", ""), B_OK);
	// Here an empty item comes before a filled one, so the second item has to be found although
	// the first takes up no bytes.
	ASSERT_EQ(original.AddData("then", B_RAW_TYPE, "", 0, false), B_OK);
	ASSERT_EQ(original.AddData("then", B_RAW_TYPE, "ab", 2, false), B_OK);
	std::vector<char> bytes = flatten(original);
	BMessage copy;
	ASSERT_EQ(copy.Unflatten(bytes.data()), B_OK);
	expect_same_fields(original, copy);
	EXPECT_EQ(flatten(copy), bytes);
}

TEST(MessageFlatten, SettingsLayoutAndStreams)
{
	BMessage original = settings_message();
	std::vector<char> bytes = flatten(original);
	ASSERT_EQ(ssize_t(bytes.size()), original.FlattenedSize());
	// Four letters of magic, then the version 1 as four bytes with the lowest first.
	EXPECT_EQ(memcmp(bytes.data(), "NWMF\1\0\0\0", 8), 0);
	uint32 size, what;
	// Copied out with memcpy because the buffer is plain chars. The total size sits at offset 8
	// and counts the header too; the what code follows at 12.
	memcpy(&size, bytes.data() + 8, 4);
	memcpy(&what, bytes.data() + 12, 4);
	EXPECT_EQ(size, bytes.size());
	EXPECT_EQ(what, uint32('sett'));

	BMallocIO stream;
	ssize_t written = 0;
	ASSERT_EQ(original.Flatten(&stream, &written), B_OK);
	EXPECT_EQ(written, ssize_t(bytes.size()));
	// Eight bytes that do not belong to the message. Writing left the position at the end, so the
	// stream has to go back to the start before it is read.
	stream.Write("trailing", 8);
	stream.Seek(0, SEEK_SET);
	BMessage read;
	ASSERT_EQ(read.Unflatten(&stream), B_OK);
	expect_same_fields(original, read);
	// Reading takes exactly one message and leaves what follows.
	EXPECT_EQ(stream.Position(), off_t(bytes.size()));

	// One byte too few must be refused, not filled as far as it goes.
	EXPECT_EQ(original.Flatten(bytes.data(), ssize_t(bytes.size()) - 1), B_BAD_VALUE);
}

TEST(MessageFlatten, RefCarriesItsFolderToATeamThatNeverSawIt)
{
	std::string folder = testlib::MakeScratchDir("refs");
	struct stat info;
	// The ref needs the folder's real device and inode numbers, or the path made from it further
	// down could not be checked against the folder.
	ASSERT_EQ(stat(folder.c_str(), &info), 0);

	// Made by hand from the documented layout, as another team would send
	// it: nothing in this team has heard of the folder.
	std::string name = "leaf";
	// The item is device (8 bytes), directory (8), name length (2), name, path length (2) and
	// path. With the name "leaf" that makes 24 bytes plus the length of the folder's path. Neither
	// string has a terminating zero.
	std::vector<char> item;
	auto put = [&item](const void* data, size_t size) {
		item.insert(item.end(), static_cast<const char*>(data), static_cast<const char*>(data) + size);
	};
	// Widened to 64 bits first, because the layout gives each of them eight bytes whatever the
	// system's own types are.
	int64 device = info.st_dev, directory = int64(info.st_ino);
	uint16 nameLength = uint16(name.size()), pathLength = uint16(folder.size());
	put(&device, 8);
	put(&directory, 8);
	put(&nameLength, 2);
	put(name.data(), name.size());
	put(&pathLength, 2);
	put(folder.data(), folder.size());

	std::vector<char> flat;
	auto add = [&flat](const void* data, size_t size) {
		flat.insert(flat.end(), static_cast<const char*>(data), static_cast<const char*>(data) + size);
	};
	uint32 version = 1, what = B_REFS_RECEIVED, flags = 0, fields = 1, type = B_REF_TYPE;
	uint32 count = 1, itemSize = uint32(item.size());
	// -1 stands for no current specifier.
	int32 current = -1;
	uint8 fieldNameLength = 4, fieldFlags = 0;
	add("NWMF", 4);
	add(&version, 4);
	// The total is not known yet. A zero holds its place at offset 8 and is overwritten once
	// everything has been added.
	uint32 total = 0;
	add(&total, 4);
	add(&what, 4);
	add(&flags, 4);
	add(&current, 4);
	add(&fields, 4);
	add(&fieldNameLength, 1);
	add("refs", 4);
	add(&type, 4);
	add(&fieldFlags, 1);
	add(&count, 4);
	// The field flags are zero, and the item's size stands directly before its data.
	add(&itemSize, 4);
	add(item.data(), item.size());
	total = uint32(flat.size());
	memcpy(flat.data() + 8, &total, 4);

	BMessage message;
	ASSERT_EQ(message.Unflatten(flat.data()), B_OK);
	entry_ref ref;
	ASSERT_EQ(message.FindRef("refs", &ref), B_OK);
	BPath path(&ref);
	ASSERT_EQ(path.InitCheck(), B_OK);
	EXPECT_EQ(std::string(path.Path()), folder + "/leaf");
	// Sent on again, the ref takes the path along.
	EXPECT_EQ(flatten(message), flat);
}

TEST(MessageFlatten, DropInformationTravels)
{
	BMessage message(B_SIMPLE_DATA);
	// No public setter: a dropped message arrives flattened like this one.
	std::vector<char> bytes = flatten(message);
	// The flags are at offset 16. This bit announces four floats between the header and the
	// fields.
	uint32 flags = 0x2;
	memcpy(bytes.data() + 16, &flags, 4);
	float drop[4] = {10, 20, 3, 4};
	// The message has no fields, so its 28 header bytes are all there is and the floats go at the
	// end: 28 + 16 = 44, which is then written as the new total size.
	bytes.insert(bytes.begin() + 28, reinterpret_cast<char*>(drop),
		reinterpret_cast<char*>(drop) + sizeof(drop));
	uint32 size = uint32(bytes.size());
	memcpy(bytes.data() + 8, &size, 4);

	BMessage dropped;
	ASSERT_EQ(dropped.Unflatten(bytes.data()), B_OK);
	EXPECT_TRUE(dropped.WasDropped());
	BPoint offset;
	// The first two floats are the drop point, the last two the offset.
	EXPECT_EQ(dropped.DropPoint(&offset), BPoint(10, 20));
	EXPECT_EQ(offset, BPoint(3, 4));
	EXPECT_EQ(flatten(dropped), bytes);
}

TEST(MessageUnflatten, EveryTruncationIsRefused)
{
	std::vector<char> bytes = flatten(every_type_message());
	// Starts with an empty stream and stops one byte short of the whole message, so each
	// incomplete length is tried.
	for (size_t length = 0; length < bytes.size(); length++) {
		BMallocIO stream;
		stream.Write(bytes.data(), length);
		stream.Seek(0, SEEK_SET);
		// The message starts out with content, to show that a failed read empties it and does not
		// leave the old field behind.
		BMessage message('keep');
		message.AddInt32("old", 1);
		EXPECT_NE(message.Unflatten(&stream), B_OK) << "length " << length;
		EXPECT_TRUE(message.IsEmpty()) << "length " << length;
	}
}

// One way to spoil a flattened message: bytes are written over those at offset, the length of the
// buffer stays as it was, and Unflatten must answer with expected.
struct Damage {
	const char* label;
	size_t offset;
	std::vector<uint8> bytes;
	status_t expected;
};

TEST(MessageUnflatten, DamagedHeadersAndCounts)
{
	const std::vector<char> good = flatten(settings_message());
	// settings: header 28 bytes; first field "winloc" at 28: name length,
	// name (6), type at 35, flags at 39, count at 40, item size at 44.
	const Damage cases[] = {
		{"wrong magic", 0, {'X'}, B_BAD_VALUE},
		{"wrong version", 4, {2}, B_BAD_VALUE},
		{"size too small", 8, {4, 0, 0, 0}, B_BAD_DATA},
		{"size beyond cap", 8, {0xff, 0xff, 0xff, 0x7f}, B_BAD_DATA},
		{"size beyond data", 8, {0xff, 0x01, 0, 0}, B_BAD_DATA},
		{"unknown flags", 16, {0x80}, B_BAD_DATA},
		{"bad specifier index", 20, {0xfe, 0xff, 0xff, 0xff}, B_BAD_DATA},
		{"field count huge", 24, {0xff, 0xff, 0xff, 0x00}, B_BAD_DATA},
		{"field count high", 24, {7, 0, 0, 0}, B_BAD_DATA},
		{"empty name", 28, {0}, B_BAD_DATA},
		{"name past end", 28, {0xff}, B_BAD_DATA},
		{"unknown field flags", 39, {0x02}, B_BAD_DATA},
		{"zero count", 40, {0, 0, 0, 0}, B_BAD_DATA},
		{"item count huge", 40, {0xff, 0xff, 0xff, 0xff}, B_BAD_DATA},
		{"item size huge", 44, {0xff, 0xff, 0xff, 0xff}, B_BAD_DATA},
		{"item size zero", 44, {0, 0, 0, 0}, B_BAD_DATA},
	};
	for (const Damage& damage : cases) {
		std::vector<char> bytes = good;
		// For example, "size too small" puts 4 at offset 8, less than the 28 bytes of the header
		// alone. "field count high" puts 7 at offset 24 where six fields follow, and "bad
		// specifier index" puts -2 at offset 20, one below the -1 for none.
		memcpy(bytes.data() + damage.offset, damage.bytes.data(), damage.bytes.size());
		BMessage message('keep');
		message.AddInt32("old", 1);
		EXPECT_EQ(message.Unflatten(bytes.data()), damage.expected) << damage.label;
		EXPECT_TRUE(message.IsEmpty()) << damage.label;
		EXPECT_EQ(message.what, 0u) << damage.label;
	}
}

TEST(MessageUnflatten, NestingBeyondTheLimitIsRefused)
{
	BMessage message('leaf');
	// Each round wraps the message once more, so 'leaf' ends up 40 levels down. The test does not
	// pin the exact limit: EveryTypeRoundTrips needs two levels to pass, and 40 must fail.
	for (int depth = 0; depth < 40; depth++) {
		BMessage outer('nest');
		outer.AddMessage("inner", &message);
		message = outer;
	}
	// Flattening takes any of these depths, as the check in flatten() requires; it is reading that
	// refuses.
	std::vector<char> bytes = flatten(message);
	BMessage read;
	EXPECT_EQ(read.Unflatten(bytes.data()), B_BAD_DATA);

	BMessage shallow('nest');
	BMessage settings = settings_message();
	shallow.AddMessage("inner", &settings);
	bytes = flatten(shallow);
	// The same object that was just refused a message must be able to read a good one.
	EXPECT_EQ(read.Unflatten(bytes.data()), B_OK);
}

} // namespace
