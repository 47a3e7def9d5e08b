// BNode attributes, BFile, BNodeInfo on real files with real xattrs.
#include <Bitmap.h>
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <NodeInfo.h>
#include <String.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include "OrdinaryUser.h"
#include "ScratchHome.h"
#include "StorageTestSupport.h"

#include <sys/xattr.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace storage_test;

namespace {

// Writes through BNode, BFile and BNodeInfo and compares the results with a second object, with
// raw xattr calls or with the file's contents. The fixture gives each test a scratch folder of its
// own with one file in it, so attributes left by one test are not seen by another. Within a test
// the steps build on each other: later checks rely on the attributes, sizes and positions that
// earlier ones left.
class NodeTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fRoot = testlib::MakeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
		fFile = fRoot + "/file";
		WriteFile(fFile);
	}
	std::string fRoot;
	std::string fFile;
};

TEST_F(NodeTest, AttributesRoundTripWithTheirTypes)
{
	const int32 number = -123456;
	const double real = 2.5;
	const char text[] = "hello";
	// Far larger than the other values, to show that size and contents survive beyond a few bytes.
	std::vector<char> big(3000, 'b');
	const struct {
		const char* name;
		type_code type;
		const void* data;
		size_t size;
	} cases[] = {
		{"int", B_INT32_TYPE, &number, sizeof(number)},
		{"double", B_DOUBLE_TYPE, &real, sizeof(real)},
		{"string", B_STRING_TYPE, text, sizeof(text)},
		{"empty", B_RAW_TYPE, "", 0},
		{"_trk/pinfo_le", 0x43555354, big.data(), big.size()},
	};
	{
		// The writing node goes out of scope before the file is opened again, so what is read
		// below comes from the file and not from the object's state.
		BNode node(fFile.c_str());
		ASSERT_EQ(B_OK, node.InitCheck());
		for (const auto& c : cases)
			ASSERT_EQ(ssize_t(c.size), node.WriteAttr(c.name, c.type, 0, c.data, c.size)) << c.name;
	}
	BNode node(fFile.c_str());
	// A set, since the order in which attributes are listed is not part of the check.
	std::set<std::string> names;
	char name[B_ATTR_NAME_LENGTH];
	while (node.GetNextAttrName(name) == B_OK)
		names.insert(name);
	EXPECT_EQ(B_ENTRY_NOT_FOUND, node.GetNextAttrName(name));
	EXPECT_EQ(5u, names.size());
	for (const auto& c : cases) {
		EXPECT_EQ(1u, names.count(c.name)) << c.name;
		attr_info info;
		ASSERT_EQ(B_OK, node.GetAttrInfo(c.name, &info)) << c.name;
		EXPECT_EQ(c.type, info.type) << c.name;
		EXPECT_EQ(off_t(c.size), info.size) << c.name;
		// Sixteen bytes more than stored, so that a read returning too much would be noticed. It
		// also gives the empty attribute a real buffer.
		std::vector<char> back(c.size + 16);
		ASSERT_EQ(ssize_t(c.size), node.ReadAttr(c.name, B_ANY_TYPE, 0, back.data(), back.size()));
		EXPECT_EQ(0, memcmp(c.data, back.data(), c.size)) << c.name;
	}
	// The listing had reached its end above; after the rewind it has to deliver a name again.
	ASSERT_EQ(B_OK, node.RewindAttrs());
	EXPECT_EQ(B_OK, node.GetNextAttrName(name));
}

TEST_F(NodeTest, TheLayoutOnDiskIsMagicTypeData)
{
	BNode node(fFile.c_str());
	const uint32 value = 0x01020304;
	ASSERT_EQ(4, node.WriteAttr("layout", B_UINT32_TYPE, 0, &value, 4));
	unsigned char raw[64];
	// 4 bytes of magic, 4 of type and 4 of data make the 12.
	ASSERT_EQ(12, getxattr(fFile.c_str(), "user.layout", raw, sizeof(raw)));
	EXPECT_EQ(0, memcmp(raw, "BeAt", 4));
	// The type code is a number stored with its lowest byte first, so its letters appear on disk
	// in reverse.
	EXPECT_EQ(0, memcmp(raw + 4, "GNLU", 4)) << "'ULNG' little-endian";
	EXPECT_EQ(0, memcmp(raw + 8, &value, 4));

	// Foreign xattrs, short or long, read whole as raw data.
	for (std::string foreign : {std::string("ab"), std::string("text/plain; no header")}) {
		ASSERT_EQ(0, setxattr(fFile.c_str(), "user.mime_type", foreign.data(), foreign.size(), 0));
		attr_info info;
		ASSERT_EQ(B_OK, node.GetAttrInfo("mime_type", &info));
		EXPECT_EQ(uint32(B_RAW_TYPE), info.type);
		EXPECT_EQ(off_t(foreign.size()), info.size);
		char back[64] = {};
		EXPECT_EQ(ssize_t(foreign.size()), node.ReadAttr("mime_type", 0, 0, back, sizeof(back)));
		EXPECT_EQ(foreign, back);
	}
	// Other namespaces are not attributes.
	setxattr(fFile.c_str(), "trusted.hidden", "x", 1, 0);
	char name[B_ATTR_NAME_LENGTH];
	std::set<std::string> names;
	while (node.GetNextAttrName(name) == B_OK)
		names.insert(name);
	EXPECT_EQ((std::set<std::string>{"layout", "mime_type"}), names);
}

TEST_F(NodeTest, OffsetsMissingAttributesAndRemoval)
{
	BNode node(fFile.c_str());
	char buffer[16] = {};
	EXPECT_EQ(B_ENTRY_NOT_FOUND, node.ReadAttr("none", B_RAW_TYPE, 0, buffer, sizeof(buffer)));
	attr_info info;
	EXPECT_EQ(B_ENTRY_NOT_FOUND, node.GetAttrInfo("none", &info));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, node.RemoveAttr("none"));

	ASSERT_EQ(6, node.WriteAttr("a", B_STRING_TYPE, 0, "abcdef", 6));
	// Six bytes at 0 and two at 8 leave bytes 6 and 7 unwritten and make the size 10.
	ASSERT_EQ(2, node.WriteAttr("a", B_STRING_TYPE, 8, "XY", 2));
	ASSERT_EQ(B_OK, node.GetAttrInfo("a", &info));
	EXPECT_EQ(10, info.size);
	ASSERT_EQ(10, node.ReadAttr("a", 0, 0, buffer, sizeof(buffer)));
	EXPECT_EQ(0, memcmp("abcdef\0\0XY", buffer, 10)) << "a gap reads as zeros";
	// From offset 7 come the second zero of the gap, X and Y. At offset 10, the end, the read
	// gives 0 bytes and no error.
	EXPECT_EQ(3, node.ReadAttr("a", 0, 7, buffer, 3));
	EXPECT_EQ(0, memcmp("\0XY", buffer, 3));
	EXPECT_EQ(0, node.ReadAttr("a", 0, 10, buffer, 3));
	// Two bytes at offset 0 shorten the value from 10 to 2 and change its type, whereas the write
	// at offset 8 kept what was before it.
	ASSERT_EQ(2, node.WriteAttr("a", B_INT16_TYPE, 0, "zz", 2));
	ASSERT_EQ(B_OK, node.GetAttrInfo("a", &info));
	EXPECT_EQ(2, info.size) << "writing at 0 replaces the value";
	EXPECT_EQ(uint32(B_INT16_TYPE), info.type);

	ASSERT_EQ(B_OK, node.RenameAttr("a", "b"));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, node.GetAttrInfo("a", &info));
	EXPECT_EQ(B_OK, node.GetAttrInfo("b", &info));
	EXPECT_EQ(B_OK, node.RemoveAttr("b"));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, node.GetAttrInfo("b", &info));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, node.GetNextAttrName(buffer));

	// Linux allows 255 bytes for an xattr's name. The prefix "user." takes 5 of them, which leaves
	// 250.
	std::string longest(250, 'n');
	std::string tooLong(251, 'n');
	EXPECT_EQ(1, node.WriteAttr(longest.c_str(), B_RAW_TYPE, 0, "x", 1));
	EXPECT_EQ(B_NAME_TOO_LONG, node.WriteAttr(tooLong.c_str(), B_RAW_TYPE, 0, "x", 1));
	EXPECT_EQ(B_BAD_VALUE, node.WriteAttr("", B_RAW_TYPE, 0, "x", 1));
}

// No volume keeps an attribute past 64 KiB (Linux's limit for one xattr),
// so a write beyond it is refused at once, before a byte is allocated, and
// leaves the value as it was; one that the volume itself cannot keep (ext4
// keeps all of a node's attributes in one block) says that it is too
// large, not that the disk is full.
TEST_F(NodeTest, AttributesTooLargeForTheVolumeAreRefused)
{
	BNode node(fFile.c_str());
	ASSERT_EQ(3, node.WriteAttr("kept", B_RAW_TYPE, 0, "old", 3));
	// 2 to the 30th; shifted by 10 more below it becomes 2 to the 40th, the 1 TB case.
	const off_t kGigabyte = off_t(1) << 30;
	// The 8-byte header counts towards the limit. One byte at offset 65528 needs 65529 bytes of
	// data and 8 of header, 65537 in all, one more than 65536. The last two cases would wrap
	// around if offset, length and header were simply added.
	const struct {
		const char* label;
		off_t offset;
		size_t length;
	} refused[] = {
		{"1 TB out", kGigabyte << 10, 1},
		{"1 GB out", kGigabyte, 1},
		{"just past 64 KiB", 65536 - 8, 1},
		{"64 KiB of data and its header", 0, 65536},
		{"an offset that overflows with the length", INT64_MAX, 2},
		{"a length near the address space", 1, SIZE_MAX - 1},
	};
	// One byte is all there is behind the lengths claimed above, so the refusal has to come before
	// the data is read.
	char byte = 'x';
	for (const auto& c : refused) {
		EXPECT_EQ(B_FILE_TOO_LARGE, node.WriteAttr("kept", B_RAW_TYPE, c.offset, &byte, c.length))
			<< c.label;
	}
	// Zeroed, so that the three bytes read back end as a string for the comparison.
	char buffer[8] = {};
	EXPECT_EQ(3, node.ReadAttr("kept", B_RAW_TYPE, 0, buffer, sizeof(buffer)));
	EXPECT_STREQ("old", buffer) << "a refused write changes nothing";

	std::string large(16 * 1024, 'v');
	ssize_t written = node.WriteAttr("large", B_RAW_TYPE, 0, large.data(), large.size());
	// Whether 16 KiB fit depends on the volume the test runs on, so both outcomes are accepted:
	// the whole value kept, or the one error for too large.
	if (written >= 0) {
		EXPECT_EQ(ssize_t(large.size()), written);
		std::string back(large.size(), '\0');
		EXPECT_EQ(written, node.ReadAttr("large", B_RAW_TYPE, 0, back.data(), back.size()));
		EXPECT_EQ(large, back);
	} else
		EXPECT_EQ(B_FILE_TOO_LARGE, written) << strerror(written);
	EXPECT_STREQ("File too large", strerror(B_FILE_TOO_LARGE));
}

TEST_F(NodeTest, StringsFoldersLinksAndUnsetNodes)
{
	BNode folder(fRoot.c_str());
	BString written("a string");
	ASSERT_EQ(B_OK, folder.WriteAttrString("s", &written));
	BString read;
	ASSERT_EQ(B_OK, folder.ReadAttrString("s", &read));
	EXPECT_STREQ("a string", read.String());

	symlink("file", (fRoot + "/link").c_str());
	BNode link((fRoot + "/link").c_str());
	ASSERT_EQ(B_OK, link.InitCheck());
	EXPECT_TRUE(link.IsSymLink()) << "a node is the link itself";
	// Linux does not allow user attributes on symbolic links. The refusal also shows that the
	// write did not go through to "file".
	EXPECT_EQ(B_NOT_ALLOWED, link.WriteAttr("x", B_RAW_TYPE, 0, "x", 1));
	char name[B_ATTR_NAME_LENGTH];
	EXPECT_EQ(B_ENTRY_NOT_FOUND, link.GetNextAttrName(name));

	BNode unset;
	EXPECT_EQ(B_NO_INIT, unset.InitCheck());
	EXPECT_EQ(B_NO_INIT, unset.WriteAttr("x", B_RAW_TYPE, 0, "x", 1));
	BNode missing((fRoot + "/missing").c_str());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, missing.InitCheck());
}

TEST_F(NodeTest, NodesFromAListingBehaveAsOpenNodes)
{
	mkdir((fRoot + "/folder").c_str(), 0755);
	symlink("file", (fRoot + "/link").c_str());
	// Different values in the file and the folder, so that a read from the wrong node would show.
	BNode(fFile.c_str()).WriteAttr("a", B_INT32_TYPE, 0, "1234", 4);
	BNode((fRoot + "/folder").c_str()).WriteAttr("a", B_INT32_TYPE, 0, "dddd", 4);
	BDirectory dir(fRoot.c_str());
	BEntry entry;
	int seen = 0;
	while (dir.GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		entry.GetName(name);
		BNode node(&entry);
		ASSERT_EQ(B_OK, node.InitCheck()) << name;
		// Copied before the node is used, so the copy has to reach the attributes without anything
		// the first had opened.
		BNode copy(node);
		char value[8] = {};
		attr_info info;
		if (strcmp(name, "link") == 0) {
			EXPECT_TRUE(node.IsSymLink());
			// The link points to "file", which does have "a"; finding it here would mean that the
			// link was followed.
			EXPECT_EQ(B_ENTRY_NOT_FOUND, node.GetAttrInfo("a", &info));
			seen++;
			continue;
		}
		ASSERT_EQ(B_OK, node.GetAttrInfo("a", &info)) << name;
		EXPECT_EQ(uint32(B_INT32_TYPE), info.type);
		EXPECT_EQ(4, copy.ReadAttr("a", 0, 0, value, sizeof(value))) << name;
		EXPECT_STREQ(strcmp(name, "file") == 0 ? "1234" : "dddd", value);
		EXPECT_EQ(strcmp(name, "folder") == 0, node.IsDirectory()) << name;
		// Written and read back through a node that came from the listing, not from a path.
		EXPECT_EQ(2, node.WriteAttr("b", B_RAW_TYPE, 0, "bb", 2)) << name;
		EXPECT_EQ(2, node.ReadAttr("b", 0, 0, value, sizeof(value))) << name;
		EXPECT_EQ(node, copy);
		seen++;
	}
	// File, folder and link. Without the count, a listing that returned nothing would pass the
	// test.
	EXPECT_EQ(3, seen);
}

TEST_F(NodeTest, UnreadableFile)
{
	// Permissions do not bind root: the checks run as an ordinary user.
	const std::string path = testlib::MakeOrdinaryUserDir("unreadable") + "/file";
	testlib::AsOrdinaryUser([&] {
		// Made inside the call so that the ordinary user owns it, and given its attribute before
		// the permissions are taken away.
		WriteFile(path);
		ASSERT_EQ(1, BNode(path.c_str()).WriteAttr("a", B_RAW_TYPE, 0, "x", 1));
		// Mode 0 takes the read permission from the owner too.
		ASSERT_EQ(0, chmod(path.c_str(), 0));
		BNode node(path.c_str());
		ASSERT_EQ(B_OK, node.InitCheck()) << "a node needs no read permission";
		EXPECT_TRUE(node.IsFile());
		char buffer[4];
		EXPECT_EQ(B_PERMISSION_DENIED, node.ReadAttr("a", 0, 0, buffer, 4));
		BFile file(path.c_str(), B_READ_ONLY);
		EXPECT_EQ(B_PERMISSION_DENIED, file.InitCheck());
	});
}

// BFile ---------------------------------------------------------------------

TEST_F(NodeTest, OpenModesHaveTheirBeValues)
{
	EXPECT_EQ(0x202, B_READ_WRITE | B_CREATE_FILE);
	EXPECT_EQ(0, B_READ_ONLY);
	EXPECT_EQ(1, B_WRITE_ONLY);
	EXPECT_EQ(0x100, B_FAIL_IF_EXISTS);
	EXPECT_EQ(0x400, B_ERASE_FILE);
	EXPECT_EQ(0x800, B_OPEN_AT_END);

	const std::string fresh = fRoot + "/fresh";
	// The last two cases differ only in where writing starts: "XY" over "data" gives "XYta" from
	// the beginning and "dataXY" from the end.
	const struct {
		const char* label;
		bool exists;
		uint32 mode;
		status_t status;
		const char* afterWrite;  // contents after writing "XY", NULL: no write
	} cases[] = {
		{"read only", true, B_READ_ONLY, B_OK, NULL},
		{"missing", false, B_READ_WRITE, B_ENTRY_NOT_FOUND, NULL},
		{"create", false, B_READ_WRITE | B_CREATE_FILE, B_OK, "XY"},
		{"create, fail if exists", true, B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS,
			B_FILE_EXISTS, NULL},
		{"erase", true, B_WRITE_ONLY | B_ERASE_FILE, B_OK, "XY"},
		{"keep", true, B_WRITE_ONLY, B_OK, "XYta"},
		{"at end", true, B_WRITE_ONLY | B_OPEN_AT_END, B_OK, "dataXY"},
	};
	for (const auto& c : cases) {
		// Each case starts from a known state: no file, or one that holds "data".
		unlink(fresh.c_str());
		if (c.exists)
			WriteFile(fresh, "data");
		BFile file(fresh.c_str(), c.mode);
		EXPECT_EQ(c.status, file.InitCheck()) << c.label;
		if (c.afterWrite != NULL) {
			EXPECT_EQ(2, file.Write("XY", 2)) << c.label;
			// Read while the BFile is still open, so the bytes have to be in the file as soon as
			// Write returns.
			EXPECT_EQ(c.afterWrite, ReadFile(fresh)) << c.label;
			EXPECT_TRUE(file.IsWritable());
		}
		// The low two bits of the mode hold the kind of access; the others are the flags checked
		// above.
		if (c.status == B_OK && (c.mode & 3) == B_READ_ONLY) {
			EXPECT_TRUE(file.IsReadable());
			EXPECT_FALSE(file.IsWritable());
			// EXPECT_GT(0, ...) asks for a negative result, whichever error it is.
			EXPECT_GT(0, file.Write("XY", 2)) << "a read-only file refuses writes";
		}
	}
	BFile folder(fRoot.c_str(), B_READ_ONLY);
	EXPECT_EQ(B_IS_A_DIRECTORY, folder.InitCheck());
}

TEST_F(NodeTest, FileIsAPositionIO)
{
	BDirectory dir(fRoot.c_str());
	BFile file(&dir, "io", B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(B_OK, file.InitCheck());
	// The calls go through the base class, to show that BFile works where code knows only a
	// BPositionIO.
	BPositionIO& io = file;
	EXPECT_EQ(5, io.Write("hello", 5));
	EXPECT_EQ(5, io.Position());
	// Three bytes at offset 10 make the size 13, though only 5 had been written before.
	EXPECT_EQ(3, io.WriteAt(10, "end", 3));
	off_t size;
	ASSERT_EQ(B_OK, io.GetSize(&size));
	EXPECT_EQ(13, size);
	EXPECT_EQ(1, io.Seek(1, SEEK_SET));
	char buffer[16] = {};
	EXPECT_EQ(4, io.Read(buffer, 4));
	EXPECT_STREQ("ello", buffer);
	// Eight bytes are asked for but 3 are left before the end, so the read is short and no error.
	EXPECT_EQ(3, io.ReadAt(10, buffer, 8));
	EXPECT_EQ(0, memcmp("end", buffer, 3));
	ASSERT_EQ(B_OK, io.SetSize(2));
	ASSERT_EQ(B_OK, file.GetSize(&size));
	EXPECT_EQ(2, size);
	// Setting the size to 2 cuts "hello" and all that follows it down to "he".
	EXPECT_EQ("he", ReadFile(fRoot + "/io"));
	EXPECT_EQ(4, file.WriteAttr("attr", B_INT32_TYPE, 0, "abcd", 4)) << "and a node";

	file.Unset();
	EXPECT_EQ(B_NO_INIT, file.InitCheck());
	EXPECT_FALSE(file.IsReadable());
}

// BNodeInfo ----------------------------------------------------------------

TEST_F(NodeTest, TypeAndIcons)
{
	BNode node(fFile.c_str());
	BNodeInfo info(&node);
	ASSERT_EQ(B_OK, info.InitCheck());
	char type[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(B_ENTRY_NOT_FOUND, info.GetType(type));
	ASSERT_EQ(B_OK, info.SetType("text/plain"));
	ASSERT_EQ(B_OK, info.GetType(type));
	EXPECT_STREQ("text/plain", type);
	attr_info attr;
	ASSERT_EQ(B_OK, node.GetAttrInfo("BEOS:TYPE", &attr));
	EXPECT_EQ(uint32(B_MIME_STRING_TYPE), attr.type);
	// Setting NULL removes the type, so the next read finds no entry, as before the first SetType.
	ASSERT_EQ(B_OK, info.SetType(NULL));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, info.GetType(type));

	// The edges of a BRect are inclusive: 0 to 15 gives 16 pixels.
	BBitmap mini(BRect(0, 0, 15, 15), B_CMAP8);
	BBitmap large(BRect(0, 0, 31, 31), B_CMAP8);
	EXPECT_EQ(B_ENTRY_NOT_FOUND, info.GetIcon(&mini, B_MINI_ICON));
	EXPECT_EQ(B_BAD_VALUE, info.GetIcon(&large, B_MINI_ICON)) << "wrong size";
	uint8* bits = static_cast<uint8*>(mini.Bits());
	// Each row is filled with its own number, so that swapped or shifted rows show below.
	// BytesPerRow is the step because a row may be padded.
	for (int i = 0; i < 16; i++)
		memset(bits + i * mini.BytesPerRow(), i, 16);
	ASSERT_EQ(B_OK, info.SetIcon(&mini, B_MINI_ICON));
	ASSERT_EQ(B_OK, node.GetAttrInfo("BEOS:M:STD_ICON", &attr));
	EXPECT_EQ(uint32(B_MINI_ICON_TYPE), attr.type);
	// 16 by 16 pixels of one byte each; padding at the end of rows must not be stored.
	EXPECT_EQ(256, attr.size);
	BBitmap back(BRect(0, 0, 15, 15), B_CMAP8);
	ASSERT_EQ(B_OK, info.GetTrackerIcon(&back, B_MINI_ICON)) << "the node's own icon first";
	for (int row = 0; row < 16; row++) {
		const uint8* line = static_cast<uint8*>(back.Bits()) + row * back.BytesPerRow();
		EXPECT_EQ(std::vector<uint8>(16, uint8(row)), std::vector<uint8>(line, line + 16));
	}
}

// Returns the pixels row by row without padding, size * size bytes, so that icons can be compared
// as vectors. An empty vector means that no icon was given.
std::vector<uint8> TrackerIcon(const std::string& path, icon_size size)
{
	entry_ref ref;
	get_ref_for_path(path.c_str(), &ref);
	BBitmap icon(BRect(0, 0, size - 1, size - 1), B_CMAP8);
	// A value the caller can look for afterwards: a pixel that still holds it was not written.
	memset(icon.Bits(), 0x42, icon.BitsLength());
	if (BNodeInfo::GetTrackerIcon(&ref, &icon, size) != B_OK)
		return {};
	std::vector<uint8> pixels;
	for (int row = 0; row < size; row++) {
		const uint8* line = static_cast<uint8*>(icon.Bits()) + row * icon.BytesPerRow();
		pixels.insert(pixels.end(), line, line + size);
	}
	return pixels;
}

TEST_F(NodeTest, TrackerIconsDefaultByKind)
{
	mkdir((fRoot + "/folder").c_str(), 0755);
	WriteFile(fRoot + "/app");
	// The execute bits are the only difference between this file and the plain one that could make
	// it an application here.
	chmod((fRoot + "/app").c_str(), 0755);
	symlink("folder", (fRoot + "/link").c_str());
	for (icon_size size : {B_MINI_ICON, B_LARGE_ICON}) {
		std::vector<uint8> file = TrackerIcon(fFile, size);
		std::vector<uint8> folder = TrackerIcon(fRoot + "/folder", size);
		std::vector<uint8> app = TrackerIcon(fRoot + "/app", size);
		ASSERT_EQ(size_t(size * size), file.size());
		ASSERT_EQ(size_t(size * size), folder.size());
		ASSERT_EQ(size_t(size * size), app.size());
		EXPECT_NE(file, folder);
		EXPECT_NE(file, app);
		EXPECT_NE(folder, app);
		std::set<uint8> used(file.begin(), file.end());
		// At least three different values, the transparent one included.
		EXPECT_LT(2u, used.size()) << "a drawn icon, not a fill";
		EXPECT_EQ(0u, used.count(0x42)) << "every pixel written";
		EXPECT_EQ(1u, used.count(B_TRANSPARENT_MAGIC_CMAP8)) << "transparent around the shape";
		EXPECT_EQ(folder, TrackerIcon(fRoot + "/link", size)) << "links are followed";
	}
	EXPECT_TRUE(TrackerIcon(fRoot + "/missing", B_MINI_ICON).empty());
}

} // namespace
