/*
 * Finds a compiled resource blob in a bare file or an ELF image, checks it and answers lookups
 * from memory. Load goes through FindResourceBlob to get the blob's place, reads it whole and
 * passes it to Adopt; Parse copies bytes it is given and joins the same path. Adopt does the
 * validation, and the lookups rely on it: items hold offsets into fBlob, so the two members are
 * replaced and cleared together. Item and data pointers handed out last until the next Parse, Load
 * or Clear.
 */
#include "app/resources/ResourceMap.h"

#include <DataIO.h>

#include <elf.h>
#include <string.h>

namespace be::app::resources {

namespace {

// Bounds for what the headers of a sane image may ask us to read.
constexpr uint32 kMaxSections = 1u << 16;
constexpr uint64 kMaxSectionNames = 1u << 20;

// A short read counts as bad data, since the headers promised bytes that the file does not have.
// The first test keeps position + size within a signed 64-bit offset.
status_t ReadExactly(BPositionIO* file, uint64 position, void* buffer, size_t size)
{
	if (position > uint64(INT64_MAX) - size)
		return B_BAD_DATA;
	ssize_t got = file->ReadAt(off_t(position), buffer, size);
	if (got < 0)
		return status_t(got);
	return size_t(got) == size ? B_OK : B_BAD_DATA;
}

struct Elf64 {
	using Header = Elf64_Ehdr;
	using Section = Elf64_Shdr;
};

struct Elf32 {
	using Header = Elf32_Ehdr;
	using Section = Elf32_Shdr;
};

template<typename Elf>
status_t FindSection(BPositionIO* file, off_t* offset, size_t* size)
{
	typename Elf::Header header;
	status_t status = ReadExactly(file, 0, &header, sizeof(header));
	if (status != B_OK)
		return status;
	if (header.e_shoff == 0)
		return B_ENTRY_NOT_FOUND;
	// The table is read below straight into an array of Section, which works if the file's entries
	// have exactly that size.
	if (header.e_shentsize != sizeof(typename Elf::Section))
		return B_BAD_DATA;
	uint64 count = header.e_shnum;
	uint64 namesIndex = header.e_shstrndx;
	// ELF stores 0 in e_shnum when the count reaches 0xff00. With 65500 sections the header says 0
	// and section 0's sh_size holds 65500, which still passes the 65536 limit below.
	if (count == 0 || namesIndex == SHN_XINDEX) {
		// Extended numbering: the real values live in section 0.
		typename Elf::Section first;
		status = ReadExactly(file, header.e_shoff, &first, sizeof(first));
		if (status != B_OK)
			return status;
		if (count == 0)
			count = first.sh_size;
		if (namesIndex == SHN_XINDEX)
			namesIndex = first.sh_link;
	}
	// Bounds the allocation that follows and makes sections[namesIndex] a valid access.
	if (count == 0 || count > kMaxSections || namesIndex >= count)
		return B_BAD_DATA;
	std::vector<typename Elf::Section> sections(count);
	status = ReadExactly(file, header.e_shoff, sections.data(),
		sections.size() * sizeof(typename Elf::Section));
	if (status != B_OK)
		return status;
	const typename Elf::Section& namesSection = sections[namesIndex];
	if (namesSection.sh_type == SHT_NOBITS || namesSection.sh_size > kMaxSectionNames)
		return B_BAD_DATA;
	std::vector<char> names(namesSection.sh_size);
	status = ReadExactly(file, namesSection.sh_offset, names.data(), names.size());
	if (status != B_OK)
		return status;
	// Counts the terminating NUL, 14 bytes in all, so a longer name that merely begins with
	// ".be.resources" does not match.
	size_t wantedLength = sizeof(kResourceSection);
	for (const typename Elf::Section& section : sections) {
		// The order matters: sh_name is known to lie inside the table before it is subtracted, and
		// at least 14 bytes must remain before memcmp reads them.
		if (section.sh_name >= names.size() || names.size() - section.sh_name < wantedLength
			|| memcmp(names.data() + section.sh_name, kResourceSection, wantedLength) != 0) {
			continue;
		}
		// A SHT_NOBITS section occupies no bytes in the file, so there would be nothing to read at
		// its offset.
		if (section.sh_type == SHT_NOBITS || section.sh_size > kMaxBlobSize
			|| section.sh_offset > uint64(INT64_MAX)) {
			return B_BAD_DATA;
		}
		*offset = off_t(section.sh_offset);
		*size = size_t(section.sh_size);
		return B_OK;
	}
	return B_ENTRY_NOT_FOUND;
}

bool Inside(uint64 offset, uint64 length, uint64 total)
{
	// Subtracting avoids an overflowing sum. With a total of 100, offset 90 and length 20 fail
	// because 20 > 10, while offset 100 with length 0 passes.
	return offset <= total && length <= total - offset;
}

} // namespace

status_t FindResourceBlob(BPositionIO* file, off_t* offset, size_t* size)
{
	uint8 ident[EI_NIDENT];
	ssize_t got = file->ReadAt(0, ident, sizeof(ident));
	if (got < 0)
		return status_t(got);
	// Four bytes are enough to recognise a bare blob; one too short for its header is turned down
	// later by Adopt.
	if (got >= 4 && ReadLe32(ident) == kBlobMagic) {
		off_t fileSize;
		status_t status = file->GetSize(&fileSize);
		if (status != B_OK)
			return status;
		if (fileSize > off_t(kMaxBlobSize))
			return B_BAD_DATA;
		*offset = 0;
		*size = size_t(fileSize);
		return B_OK;
	}
	if (got < EI_NIDENT || memcmp(ident, ELFMAG, SELFMAG) != 0)
		return B_ENTRY_NOT_FOUND;
	// The ELF headers are read straight into structs with no byte swapping, so big-endian images
	// are refused.
	if (ident[EI_DATA] != ELFDATA2LSB)
		return B_BAD_DATA;
	switch (ident[EI_CLASS]) {
		case ELFCLASS64: return FindSection<Elf64>(file, offset, size);
		case ELFCLASS32: return FindSection<Elf32>(file, offset, size);
		default: return B_BAD_DATA;
	}
}

ResourceMap::ResourceMap() = default;

ResourceMap::~ResourceMap() = default;

int32 ResourceMap::CountItems() const
{
	return int32(fItems.size());
}

// The item must come from this map, as its offset is not checked again here.
const void* ResourceMap::Data(const ResourceItem& item) const
{
	return fBlob.data() + item.offset;
}

status_t ResourceMap::Parse(const void* data, size_t size)
{
	const uint8* bytes = static_cast<const uint8*>(data);
	return Adopt(std::vector<uint8>(bytes, bytes + size));
}

status_t ResourceMap::Adopt(std::vector<uint8> blob)
{
	// Clearing first means that a blob which fails any check leaves an empty map, not the previous
	// contents.
	Clear();
	const uint8* data = blob.data();
	if (blob.size() < kHeaderSize || blob.size() > kMaxBlobSize
		|| ReadLe32(data) != kBlobMagic || ReadLe16(data + 4) != kBlobVersion) {
		return B_BAD_DATA;
	}
	uint64 total = ReadLe32(data + 12);
	uint64 count = ReadLe32(data + 8);
	// The blob may be longer than the size its header gives; the excess is ignored. Dividing
	// bounds the count without overflow: a total of 64 leaves 48 bytes after the header, room for
	// at most 2 items.
	if (total < kHeaderSize || total > blob.size() || count > (total - kHeaderSize) / kItemSize)
		return B_BAD_DATA;
	std::vector<ResourceItem> items(count);
	for (uint64 i = 0; i < count; i++) {
		const uint8* entry = data + kHeaderSize + i * kItemSize;
		uint32 nameOffset = ReadLe32(entry + 8);
		uint32 nameLength = ReadLe32(entry + 12);
		ResourceItem& item = items[i];
		item.type = ReadLe32(entry);
		item.id = int32(ReadLe32(entry + 4));
		item.offset = ReadLe32(entry + 16);
		item.size = ReadLe32(entry + 20);
		// Must come before the name is touched, since memchr and SetTo read nameLength bytes at
		// that offset.
		if (!Inside(nameOffset, nameLength, total) || !Inside(item.offset, item.size, total))
			return B_BAD_DATA;
		const char* name = reinterpret_cast<const char*>(data) + nameOffset;
		// A NUL inside would cut the name short when it is compared as a C string in Find.
		if (memchr(name, '\0', nameLength) != nullptr)
			return B_BAD_DATA;
		item.name.SetTo(name, int32(nameLength));
	}
	fBlob = std::move(blob);
	fItems = std::move(items);
	return B_OK;
}

status_t ResourceMap::Load(BPositionIO* file)
{
	Clear();
	off_t offset;
	size_t size;
	status_t status = FindResourceBlob(file, &offset, &size);
	if (status != B_OK)
		return status;
	// At most kMaxBlobSize bytes, because FindResourceBlob refuses anything larger for bare blobs
	// and ELF sections alike.
	std::vector<uint8> blob(size);
	status = ReadExactly(file, uint64(offset), blob.data(), size);
	if (status != B_OK)
		return status;
	return Adopt(std::move(blob));
}

void ResourceMap::Clear()
{
	fBlob.clear();
	fItems.clear();
}

const ResourceItem* ResourceMap::ItemAt(int32 index) const
{
	return index >= 0 && index < CountItems() ? &fItems[index] : nullptr;
}

// Scans in table order, so the first of several items with the same type and id wins.
const ResourceItem* ResourceMap::Find(type_code type, int32 id) const
{
	for (const ResourceItem& item : fItems) {
		if (item.type == type && item.id == id)
			return &item;
	}
	return nullptr;
}

const ResourceItem* ResourceMap::Find(type_code type, const char* name) const
{
	if (name == nullptr)
		return nullptr;
	for (const ResourceItem& item : fItems) {
		if (item.type == type && item.name == name)
			return &item;
	}
	return nullptr;
}

} // namespace be::app::resources
