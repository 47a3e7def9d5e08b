// Damaged resources, and the resource compiler's refusals.
#include "Command.h"
#include "ScratchHome.h"

#include "app/resources/ResourceMap.h"

#include <DataIO.h>

#include <gtest/gtest.h>

#include <elf.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

using namespace be::app::resources;

namespace {

// A file that cannot be opened gives an empty vector, not an error. The tests therefore check the
// size, or that the contents parse, before they rely on the bytes.
std::vector<uint8> ReadWhole(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	return std::vector<uint8>(std::istreambuf_iterator<char>(file), {});
}

// Whatever Parse() accepted must be readable to its last byte.
void ExpectItemsInside(const ResourceMap& map, size_t blobSize)
{
	for (int32 i = 0; const ResourceItem* item = map.ItemAt(i); i++) {
		// Added in 64 bits, because in 32 bits an offset of 0xffffffff and a size of 2 would wrap
		// to 1 and seem to fit. A failure returns before any byte is read.
		ASSERT_LE(uint64(item->offset) + item->size, blobSize);
		// Being volatile, the sink keeps the compiler from dropping the reads, so a bad range is
		// really touched.
		volatile uint8 sink = 0;
		const uint8* data = static_cast<const uint8*>(map.Data(*item));
		for (uint32 at = 0; at < item->size; at++)
			sink = sink + data[at];
	}
}

status_t LoadFrom(const std::vector<uint8>& bytes, ResourceMap* map)
{
	BMemoryIO io(bytes.data(), bytes.size());
	return map->Load(&io);
}

} // namespace

TEST(ResourceBlobTest, DamagedBlobsAreRefusedAndNeverOverrun)
{
	const std::vector<uint8> good = ReadWhole(TEST_APP_BLOB);
	// The damage below is written at fixed places in the header, so the blob has to be longer than
	// that.
	ASSERT_GT(good.size(), kHeaderSize);
	ResourceMap map;
	ASSERT_EQ(map.Parse(good.data(), good.size()), B_OK);
	// The random damage further down counts on these eight items for the extent of the table; a
	// change to the test app's resources has to change both.
	EXPECT_EQ(map.CountItems(), 8);

	// Each proper prefix is tried, from no bytes to one byte short. The copy is exactly as long as
	// the cut, so a read past it leaves the vector.
	for (size_t length = 0; length < good.size(); length++) {
		std::vector<uint8> cut(good.begin(), good.begin() + length);
		ASSERT_EQ(map.Parse(cut.data(), cut.size()), B_BAD_DATA) << "cut at " << length;
	}

	// Item fields pointing anywhere: offsets and lengths one past the end,
	// far beyond it, and wrapping around.
	const uint32 table = kHeaderSize;
	// Positions are bytes from the start of the blob, and those from `table` on lie in the first
	// item. Lengths near the top of the range aim at sums that wrap: 0xfffffff0 added to an offset
	// of, say, 0x40 gives 0x30 in 32 bits, which looks like a place inside.
	const struct {
		const char* what;
		uint32 at;
		uint32 value;
	} fields[] = {
		{ "item count", 8, 0xffffffff },
		{ "item count past the table", 8, uint32(good.size() / kItemSize) },
		{ "blob size beyond the data", 12, uint32(good.size() + 1) },
		{ "name offset", table + 8, uint32(good.size()) },
		{ "name length", table + 12, 0xfffffff0 },
		{ "data offset", table + 16, 0xffffffff },
		{ "data size", table + 20, uint32(good.size()) },
		{ "version", 4, 2 },
	};
	for (const auto& test : fields) {
		// A new copy each time, so that a refusal is due to this one field.
		std::vector<uint8> bad = good;
		WriteLe32(bad.data() + test.at, test.value);
		if (test.at == 4)
			WriteLe16(bad.data() + 4, uint16(test.value));
		EXPECT_EQ(map.Parse(bad.data(), bad.size()), B_BAD_DATA) << test.what;
	}

	// A blob size short of the header itself, with any item count.
	for (uint32 count : { 0u, 1u, 0xffffffffu }) {
		std::vector<uint8> bad = good;
		WriteLe32(bad.data() + 8, count);
		// Subtracting the header from a size one byte smaller wraps to 0xffffffff, seemingly room
		// for any table. The count of 0 matters most, as no item is then left to be found out of
		// bounds.
		WriteLe32(bad.data() + 12, uint32(kHeaderSize - 1));
		EXPECT_EQ(map.Parse(bad.data(), bad.size()), B_BAD_DATA) << "blob size below the header, count " << count;
	}

	// Random damage, the same every run.
	std::mt19937 random(20240611);
	for (int round = 0; round < 3000; round++) {
		std::vector<uint8> bad = good;
		int flips = 1 + int(random() % 8);
		for (int i = 0; i < flips; i++) {
			// Most damage goes to the header and table, where the lengths are.
			size_t limit = random() % 4 != 0 ? kHeaderSize + 8 * kItemSize : bad.size();
			bad[random() % limit] = uint8(random());
		}
		// Damage may hit harmless bytes or write the value already there, so acceptance is no
		// failure; the items then only have to lie inside.
		if (map.Parse(bad.data(), bad.size()) == B_OK)
			ExpectItemsInside(map, bad.size());
	}
}

TEST(ResourceBlobTest, DamagedElfHeadersAreRefused)
{
	const std::vector<uint8> image = ReadWhole(TEST_APP_PATH);
	ASSERT_GT(image.size(), sizeof(Elf64_Ehdr));
	ResourceMap map;
	ASSERT_EQ(LoadFrom(image, &map), B_OK);
	Elf64_Ehdr header;
	memcpy(&header, image.data(), sizeof(header));

	// Changes a copy of the good header and lays it over a copy of the image, leaving both
	// originals as they are for the next case.
	auto withHeader = [&](auto change) {
		std::vector<uint8> bad = image;
		Elf64_Ehdr copy = header;
		change(copy);
		memcpy(bad.data(), &copy, sizeof(copy));
		return bad;
	};
	// Two refusals are kept apart: B_BAD_DATA for an ELF image that contradicts itself or is cut
	// short, B_ENTRY_NOT_FOUND for bytes that are no ELF image or have no section table. An
	// e_shoff of ~0ull - 8 is there for overflow: one 64-byte section header further on, the sum
	// wraps to 55.
	const struct {
		const char* what;
		std::vector<uint8> bytes;
		status_t expected;
	} cases[] = {
		{ "section table past the end", withHeader([&](Elf64_Ehdr& h) { h.e_shoff = image.size(); }), B_BAD_DATA },
		{ "section table at the top", withHeader([](Elf64_Ehdr& h) { h.e_shoff = ~0ull - 8; }), B_BAD_DATA },
		{ "huge section count", withHeader([](Elf64_Ehdr& h) { h.e_shnum = 0xfffe; }), B_BAD_DATA },
		{ "names outside the table", withHeader([](Elf64_Ehdr& h) { h.e_shstrndx = h.e_shnum; }), B_BAD_DATA },
		{ "wrong entry size", withHeader([](Elf64_Ehdr& h) { h.e_shentsize = 12; }), B_BAD_DATA },
		{ "no section table", withHeader([](Elf64_Ehdr& h) { h.e_shoff = 0; }), B_ENTRY_NOT_FOUND },
		{ "big-endian", withHeader([](Elf64_Ehdr& h) { h.e_ident[EI_DATA] = ELFDATA2MSB; }), B_BAD_DATA },
		{ "cut inside the header", std::vector<uint8>(image.begin(), image.begin() + 30), B_BAD_DATA },
		{ "not an image", std::vector<uint8>(100, 'x'), B_ENTRY_NOT_FOUND },
		{ "empty", std::vector<uint8>(), B_ENTRY_NOT_FOUND },
	};
	for (const auto& test : cases)
		EXPECT_EQ(LoadFrom(test.bytes, &map), test.expected) << test.what;

	// The section headers themselves, damaged at random.
	std::mt19937 random(7);
	size_t tableSize = size_t(header.e_shnum) * sizeof(Elf64_Shdr);
	for (int round = 0; round < 2000; round++) {
		std::vector<uint8> bad = image;
		for (int i = 0; i < 4; i++)
			bad[header.e_shoff + random() % tableSize] = uint8(random());
		// The bound is the whole image, looser than the resource blob within it, whose size is not
		// known here.
		if (LoadFrom(bad, &map) == B_OK)
			ExpectItemsInside(map, bad.size());
	}
}

namespace {

struct RescompRun {
	int status;
	std::string errors;
};

RescompRun Rescomp(const std::string& source, const std::string& output)
{
	std::string input = testlib::MakeScratchDir("rescomp") + "/bad.rdef";
	// The temporary stream is closed at the end of this statement, so the source is on disk before
	// the compiler starts.
	std::ofstream(input) << source;
	std::string errors = input + ".err";
	// The paths go to the shell without quotes and so must hold no blanks. Standard error goes to
	// a file because the command yields only its status.
	std::string command = std::string(RESCOMP_PATH) + " " + input + " -o " + output + " 2>" + errors;
	int status = testlib::CommandStatus(command);
	std::stringstream text;
	// An empty error file sets the fail bit of `text`, but str() still returns the empty string
	// wanted here.
	text << std::ifstream(errors).rdbuf();
	return { status, text.str() };
}

} // namespace

TEST(RescompTest, MistakesAreReportedWithTheirLineAndNothingIsWritten)
{
	// Sixteen pixels of three characters, 48 in all. The first 45 are therefore 15 pixels, and the
	// "zz" put after them is the bad sixteenth.
	std::string row16;
	for (int i = 0; i < 16; i++)
		row16 += "00 ";
	const struct {
		const char* what;
		std::string source;
		// Part of the expected error text. The number between colons is the source line; the lone
		// system version has none, since its mistake is a line that is absent from the whole
		// source.
		const char* message;
	} cases[] = {
		{ "unknown keyword", "signature \"a/b\"\nsignatur \"a/b\"\n", ":2: unknown keyword" },
		{ "missing quote", "signature \"a/b\n", ":1: string without its closing quote" },
		{ "signature twice", "signature \"a/b\"\nsignature \"a/c\"\n", ":2: 'BEOS:APP_SIG' is given twice" },
		{ "bad launch flag", "flags sometimes\n", ":1: unknown launch behaviour" },
		{ "bad version", "version 1.2 final \"s\" \"l\"\n", ":1: a version is MAJOR.MIDDLE.MINOR" },
		{ "bad variety", "version 1.2.3 done \"s\" \"l\"\n", ":1: unknown variety" },
		{ "long short info", "version 1.2.3 final \"" + std::string(64, 's') + "\" \"l\"\n", ":1: short info" },
		{ "type without slash", "type \"plain\"\n", ":1: 'plain' is not a MIME type" },
		{ "short icon row", "icon mini app\n" + row16 + "\n00 00\n", ":3: an icon row has 16 pixels" },
		{ "bad pixel", "icon mini app\n" + row16.substr(0, 45) + "zz\n", ":2: 'zz' is not a pixel" },
		{ "icon cut short", "# comment\nicon mini app\n" + row16 + "\n", ":3: the icon ends after 1 rows" },
		{ "system version alone", "system_version 1.0.0 final \"\" \"\"\n", "system_version needs a version line" },
	};
	for (const auto& test : cases) {
		std::string output = testlib::ScratchHome() + "/out.rsrc";
		RescompRun run = Rescomp(test.source, output);
		EXPECT_EQ(run.status, 1) << test.what;
		EXPECT_NE(run.errors.find(test.message), std::string::npos)
			<< test.what << ": " << run.errors;
		// access() must fail: a refused source leaves no output file. All cases share the output
		// name, so a file left by one would also fail those after it.
		EXPECT_NE(access(output.c_str(), F_OK), 0) << test.what;
	}
	// The counterpart to the refusals: a correct source run the same way succeeds, so the failures
	// above are not due to the command itself.
	std::string output = testlib::ScratchHome() + "/good.rsrc";
	RescompRun run = Rescomp("signature \"a/b\"  # the rest of the line is a comment\n", output);
	EXPECT_EQ(run.status, 0) << run.errors;
	ResourceMap map;
	const std::vector<uint8> built = ReadWhole(output);
	ASSERT_EQ(map.Parse(built.data(), built.size()), B_OK);
	EXPECT_EQ(map.CountItems(), 1);
}
