// The flattened form of a message: what crosses between teams and what the
// settings files of applications hold.
//
// All numbers are little-endian, whatever the machine.
//
//   offset  size  contents
//   0       4     magic, the bytes 'N' 'W' 'M' 'F'
//   4       4     uint32 format version, 1
//   8       4     uint32 size of the whole flattened message, header included
//   12      4     uint32 what
//   16      4     uint32 flags: 0x1 reply, 0x2 dropped; other bits are 0
//   20      4     int32 current specifier index, -1 for none
//   24      4     uint32 number of fields
//   28      16    only when dropped: float drop x, y, offset x, y
//   then each field, in the order the fields were added:
//           1     uint8 name length, 1 to 255
//           n     name, without a NUL
//           4     uint32 type code
//           1     uint8 field flags: 0x1 fixed size; other bits are 0
//           4     uint32 item count, at least 1
//           fixed size:    uint32 item size (at least 1), then the items
//           varying size:  per item a uint32 length and the item's bytes
//
// Items are the values' bytes: integers and floats little-endian, bool one
// byte, point two floats, rect four (left, top, right, bottom), pointer 8
// bytes (meaningless in another team), messenger three int32 (team, looper
// token, handler token), string with its NUL, message its own flattened
// form. A ref is int64 device, int64 directory, uint16 name length, name,
// uint16 path length, path: the folder's path as it came with the ref or as
// this team knows it (empty when unknown), so that a team that never saw
// the folder can resolve it.
//
// Reading trusts nothing: every length is checked against the bytes left,
// counts and sizes are capped, nested messages are checked to a fixed depth,
// and the whole message must be used exactly.
#include <DataIO.h>
#include <Message.h>

#include "app/MessageData.h"
#include "storage/RefResolver.h"

#include <string.h>

#include <algorithm>
#include <bit>
#include <string>

namespace be::app {
namespace {

constexpr char kMagic[4] = {'N', 'W', 'M', 'F'};
constexpr uint32 kVersion = 1;
constexpr uint32 kKnownFlags = kMessageIsReply | kMessageWasDropped;
constexpr size_t kFixedHeaderSize = 28;
constexpr size_t kDropSize = 16;
constexpr uint32 kMaxFlattenedSize = 64 << 20;
constexpr uint32 kMaxFields = 1 << 16;
constexpr int kMaxDepth = 32;
constexpr uint8 kFieldFixedSize = 0x1;

static_assert(kFlatHeaderSize == 12);

// The width of one number inside an item of that type, for the byte swap a
// big-endian machine needs; 1 for bytes and for types of unknown layout.
[[maybe_unused]] size_t element_width(type_code type)
{
	switch (type) {
		case B_INT16_TYPE: case B_UINT16_TYPE:
			return 2;
		case B_INT32_TYPE: case B_UINT32_TYPE: case B_FLOAT_TYPE: case B_POINT_TYPE:
		case B_RECT_TYPE: case B_MESSENGER_TYPE:
			return 4;
		case B_INT64_TYPE: case B_UINT64_TYPE: case B_DOUBLE_TYPE: case B_POINTER_TYPE:
			return 8;
		default:
			return 1;
	}
}

[[maybe_unused]] void swap_elements(char* data, size_t size, size_t width)
{
	for (size_t i = 0; width > 1 && i + width <= size; i += width) {
		for (size_t a = i, b = i + width - 1; a < b; a++, b--)
			std::swap(data[a], data[b]);
	}
}

class Writer {
public:
	Writer(char* buffer, size_t size) : fNext(buffer), fEnd(buffer + size) {}

	void Bytes(const void* data, size_t size)
	{
		if (size == 0)
			return;  // an empty item may have no storage at all (data is NULL)
		if (size > size_t(fEnd - fNext)) {
			fOverflow = true;
			return;
		}
		memcpy(fNext, data, size);
		fNext += size;
	}
	// Item bytes of a type, in little-endian order.
	void Items(type_code type, const char* data, size_t size)
	{
		char* start = fNext;
		Bytes(data, size);
		if constexpr (std::endian::native == std::endian::big) {
			if (!fOverflow)
				swap_elements(start, size, element_width(type));
		}
	}
	template<typename T>
	void Number(T value)
	{
		if constexpr (std::endian::native == std::endian::big)
			swap_elements(reinterpret_cast<char*>(&value), sizeof(T), sizeof(T));
		Bytes(&value, sizeof(T));
	}
	bool Overflowed() const { return fOverflow; }

private:
	char* fNext;
	char* fEnd;
	bool fOverflow = false;
};

class Reader {
public:
	Reader(const char* data, size_t size) : fNext(data), fEnd(data + size) {}

	const char* Take(size_t size)
	{
		if (size > Left())
			return nullptr;
		const char* taken = fNext;
		fNext += size;
		return taken;
	}
	template<typename T>
	bool Number(T* value)
	{
		const char* bytes = Take(sizeof(T));
		if (bytes == nullptr)
			return false;
		memcpy(value, bytes, sizeof(T));
		if constexpr (std::endian::native == std::endian::big)
			swap_elements(reinterpret_cast<char*>(value), sizeof(T), sizeof(T));
		return true;
	}
	size_t Left() const { return size_t(fEnd - fNext); }

private:
	const char* fNext;
	const char* fEnd;
};

// A ref item as kept in memory, taken apart.
struct RefParts {
	int64 device = 0;
	int64 directory = 0;
	std::string_view name;
	std::string_view pathHint;
};

RefParts split_ref_item(const char* data, size_t size)
{
	RefParts parts;
	if (size < 16)
		return parts;
	memcpy(&parts.device, data, 8);
	memcpy(&parts.directory, data + 8, 8);
	const char* rest = data + 16;
	size_t restSize = size - 16;
	size_t nameLength = strnlen(rest, restSize);
	parts.name = std::string_view(rest, nameLength);
	if (nameLength + 1 < restSize)
		parts.pathHint = std::string_view(rest + nameLength + 1, strnlen(rest + nameLength + 1,
			restSize - nameLength - 1));
	return parts;
}

// The path that came with a ref is passed on as it came (the receiver
// checks it anyway); a ref made here takes its folder's path from the
// team's table, never from a search of the volume: the receiver can search
// as well as we can, and flattening must stay cheap.
std::string ref_path(const RefParts& parts)
{
	std::string path(parts.pathHint);
	if (path.empty()
		&& be::storage::ref_known_directory_path(dev_t(parts.device), ino_t(parts.directory), &path) != B_OK)
		path.clear();
	return path.size() > UINT16_MAX ? std::string() : path;
}

size_t flat_ref_size(const RefParts& parts, const std::string& path)
{
	return 16 + 2 + parts.name.size() + 2 + path.size();
}

void write_ref(Writer& out, const char* data, size_t size)
{
	RefParts parts = split_ref_item(data, size);
	std::string path = ref_path(parts);
	size_t nameLength = std::min(parts.name.size(), size_t(UINT16_MAX));
	out.Number(uint32(flat_ref_size(parts, path)));
	out.Number(parts.device);
	out.Number(parts.directory);
	out.Number(uint16(nameLength));
	out.Bytes(parts.name.data(), nameLength);
	out.Number(uint16(path.size()));
	out.Bytes(path.data(), path.size());
}

size_t field_size(const Field& field)
{
	size_t size = 1 + field.name.size() + 4 + 1 + 4;
	if (field.fixedSize)
		return size + 4 + field.bytes.size();
	for (int32 i = 0; i < field.count; i++) {
		if (field.type == B_REF_TYPE) {
			RefParts parts = split_ref_item(field.ItemData(i), field.ItemLength(i));
			size += 4 + flat_ref_size(parts, ref_path(parts));
		} else {
			size += 4 + field.ItemLength(i);
		}
	}
	return size;
}

void write_field(Writer& out, const Field& field)
{
	out.Number(uint8(field.name.size()));
	out.Bytes(field.name.data(), field.name.size());
	out.Number(uint32(field.type));
	out.Number(uint8(field.fixedSize ? kFieldFixedSize : 0));
	out.Number(uint32(field.count));
	if (field.fixedSize) {
		out.Number(uint32(field.itemSize));
		out.Items(field.type, field.bytes.data(), field.bytes.size());
		return;
	}
	for (int32 i = 0; i < field.count; i++) {
		if (field.type == B_REF_TYPE) {
			write_ref(out, field.ItemData(i), field.ItemLength(i));
			continue;
		}
		out.Number(uint32(field.ItemLength(i)));
		out.Items(field.type, field.ItemData(i), field.ItemLength(i));
	}
}

status_t write_message(const BMessage& message, char* buffer, size_t size)
{
	const MessageData& data = MessageData::Of(message);
	uint32 flags = data.flags & kKnownFlags;
	Writer out(buffer, size);
	out.Bytes(kMagic, sizeof(kMagic));
	out.Number(kVersion);
	out.Number(uint32(size));
	out.Number(uint32(message.what));
	out.Number(flags);
	out.Number(int32(data.currentSpecifier));
	out.Number(uint32(data.fields.size()));
	if (flags & kMessageWasDropped) {
		out.Number(data.dropPoint.x);
		out.Number(data.dropPoint.y);
		out.Number(data.dropOffset.x);
		out.Number(data.dropOffset.y);
	}
	for (const Field& field : data.fields)
		write_field(out, field);
	return out.Overflowed() ? B_BAD_VALUE : B_OK;
}

status_t read_message(BMessage* message, const char* buffer, size_t size, int depth);

// Turns a flattened ref into its form in memory, remembering the folder's
// path the sender knew.
status_t read_ref_item(const char* data, size_t size, std::vector<char>* item)
{
	Reader in(data, size);
	int64 device, directory;
	uint16 nameLength, pathLength;
	const char* name;
	const char* path;
	if (!in.Number(&device) || !in.Number(&directory) || !in.Number(&nameLength)
		|| (name = in.Take(nameLength)) == nullptr || !in.Number(&pathLength)
		|| (path = in.Take(pathLength)) == nullptr || in.Left() != 0
		|| memchr(name, '\0', nameLength) != nullptr || memchr(path, '\0', pathLength) != nullptr)
		return B_BAD_DATA;
	item->resize(16 + nameLength + 1 + pathLength + 1);
	char* out = item->data();
	memcpy(out, &device, 8);
	memcpy(out + 8, &directory, 8);
	memcpy(out + 16, name, nameLength);
	out[16 + nameLength] = '\0';
	memcpy(out + 16 + nameLength + 1, path, pathLength);
	out[item->size() - 1] = '\0';
	if (pathLength > 0) {
		be::storage::ref_remember_directory(dev_t(device), ino_t(directory),
			out + 16 + nameLength + 1);
	}
	return B_OK;
}

status_t read_variable_items(Reader& in, Field& field, uint32 count, int depth)
{
	// Every item takes at least its four length bytes.
	if (count > in.Left() / 4)
		return B_BAD_DATA;
	field.ends.reserve(count);
	std::vector<char> converted;
	for (uint32 i = 0; i < count; i++) {
		uint32 length;
		const char* item;
		if (!in.Number(&length) || (item = in.Take(length)) == nullptr)
			return B_BAD_DATA;
		if (field.type == B_REF_TYPE) {
			status_t status = read_ref_item(item, length, &converted);
			if (status != B_OK)
				return status;
			field.Append(converted.data(), converted.size());
			continue;
		}
		if (field.type == B_MESSAGE_TYPE) {
			BMessage nested;
			status_t status = read_message(&nested, item, length, depth + 1);
			if (status != B_OK)
				return status;
		}
		size_t start = field.bytes.size();
		field.Append(item, length);
		if constexpr (std::endian::native == std::endian::big)
			swap_elements(field.bytes.data() + start, length, element_width(field.type));
	}
	return B_OK;
}

status_t read_field(Reader& in, Field& field, int depth)
{
	uint8 nameLength, flags;
	uint32 type, count;
	const char* name;
	if (!in.Number(&nameLength) || nameLength == 0 || (name = in.Take(nameLength)) == nullptr
		|| memchr(name, '\0', nameLength) != nullptr || !in.Number(&type) || type == B_ANY_TYPE
		|| !in.Number(&flags) || (flags & ~kFieldFixedSize) != 0 || !in.Number(&count)
		|| count == 0)
		return B_BAD_DATA;
	field.name.assign(name, nameLength);
	field.type = type;
	field.fixedSize = (flags & kFieldFixedSize) != 0;
	if (!field.fixedSize)
		return read_variable_items(in, field, count, depth);

	uint32 itemSize;
	if (!in.Number(&itemSize) || itemSize == 0 || uint64(itemSize) * count > in.Left())
		return B_BAD_DATA;
	const char* items = in.Take(size_t(itemSize) * count);
	field.itemSize = itemSize;
	field.count = int32(count);
	field.bytes.assign(items, items + size_t(itemSize) * count);
	if constexpr (std::endian::native == std::endian::big)
		swap_elements(field.bytes.data(), field.bytes.size(), element_width(type));
	return B_OK;
}

status_t read_body(BMessage* message, Reader& in, int depth)
{
	const char* magic = in.Take(sizeof(kMagic));
	uint32 version, size, what, flags, fieldCount;
	int32 current;
	if (magic == nullptr || memcmp(magic, kMagic, sizeof(kMagic)) != 0)
		return B_BAD_VALUE;
	if (!in.Number(&version) || version != kVersion)
		return B_BAD_VALUE;
	if (!in.Number(&size) || !in.Number(&what) || !in.Number(&flags) || !in.Number(&current)
		|| !in.Number(&fieldCount) || (flags & ~kKnownFlags) != 0 || current < -1
		|| fieldCount > kMaxFields)
		return B_BAD_DATA;
	MessageData& data = MessageData::Of(*message);
	if (flags & kMessageWasDropped) {
		if (!in.Number(&data.dropPoint.x) || !in.Number(&data.dropPoint.y)
			|| !in.Number(&data.dropOffset.x) || !in.Number(&data.dropOffset.y))
			return B_BAD_DATA;
	}
	// Each field takes at least its eleven header bytes.
	if (fieldCount > in.Left() / 11)
		return B_BAD_DATA;
	message->what = what;
	data.flags = flags;
	data.currentSpecifier = current;
	data.fields.resize(fieldCount);
	for (Field& field : data.fields) {
		status_t status = read_field(in, field, depth);
		if (status != B_OK)
			return status;
	}
	return in.Left() == 0 ? B_OK : B_BAD_DATA;
}

status_t read_message(BMessage* message, const char* buffer, size_t size, int depth)
{
	message->MakeEmpty();
	MessageData& data = MessageData::Of(*message);
	data.replyTarget.reset();
	data.previous.reset();
	data.flags = 0;
	message->what = 0;

	status_t status;
	ssize_t announced = flattened_announced_size(buffer, size);
	if (announced < 0)
		status = status_t(announced);
	else if (size_t(announced) != size)
		status = B_BAD_DATA;
	else if (depth > kMaxDepth)
		status = B_BAD_DATA;
	else {
		try {
			Reader in(buffer, size);
			status = read_body(message, in, depth);
		} catch (const std::bad_alloc&) {
			status = B_NO_MEMORY;
		}
	}
	if (status != B_OK) {
		message->MakeEmpty();
		message->what = 0;
		data.flags = 0;
	}
	return status;
}

} // namespace

ssize_t flattened_announced_size(const void* header, size_t available)
{
	Reader in(static_cast<const char*>(header), available);
	const char* magic = in.Take(sizeof(kMagic));
	uint32 version, size;
	if (magic == nullptr || memcmp(magic, kMagic, sizeof(kMagic)) != 0)
		return B_BAD_VALUE;
	if (!in.Number(&version) || version != kVersion)
		return B_BAD_VALUE;
	if (!in.Number(&size))
		return B_BAD_DATA;
	if (size < kFixedHeaderSize || size > kMaxFlattenedSize)
		return B_BAD_DATA;
	return ssize_t(size);
}

ssize_t flattened_size(const BMessage& message)
{
	const MessageData& data = MessageData::Of(message);
	size_t size = kFixedHeaderSize + ((data.flags & kMessageWasDropped) ? kDropSize : 0);
	for (const Field& field : data.fields)
		size += field_size(field);
	return size > kMaxFlattenedSize ? ssize_t(B_NO_MEMORY) : ssize_t(size);
}

status_t flatten_to(const BMessage& message, std::vector<char>* out)
{
	ssize_t size = flattened_size(message);
	if (size < 0)
		return status_t(size);
	out->resize(size_t(size));
	return write_message(message, out->data(), out->size());
}

status_t unflatten_from(BMessage* message, const void* buffer, size_t size)
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	return read_message(message, static_cast<const char*>(buffer), size, 0);
}

} // namespace be::app

using be::app::flattened_size;

ssize_t BMessage::FlattenedSize() const
{
	return flattened_size(*this);
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
	ssize_t needed = flattened_size(*this);
	if (needed < 0)
		return status_t(needed);
	if (buffer == nullptr || size < needed)
		return B_BAD_VALUE;
	return be::app::write_message(*this, buffer, size_t(needed));
}

status_t BMessage::Flatten(BDataIO* stream, ssize_t* size) const
{
	if (stream == nullptr)
		return B_BAD_VALUE;
	std::vector<char> flat;
	status_t status = be::app::flatten_to(*this, &flat);
	if (status == B_OK)
		status = stream->WriteExactly(flat.data(), flat.size());
	if (status == B_OK && size != nullptr)
		*size = ssize_t(flat.size());
	return status;
}

status_t BMessage::Unflatten(const char* flatBuffer)
{
	if (flatBuffer == nullptr)
		return B_BAD_VALUE;
	// The buffer's size is not known: the header says it.
	ssize_t size = be::app::flattened_announced_size(flatBuffer, be::app::kFlatHeaderSize);
	if (size < 0) {
		MakeEmpty();
		what = 0;
		return status_t(size);
	}
	return be::app::unflatten_from(this, flatBuffer, size_t(size));
}

status_t BMessage::Unflatten(BDataIO* stream)
{
	if (stream == nullptr)
		return B_BAD_VALUE;
	std::vector<char> flat(be::app::kFlatHeaderSize);
	status_t status = stream->ReadExactly(flat.data(), flat.size());
	ssize_t size = status == B_OK
		? be::app::flattened_announced_size(flat.data(), flat.size()) : ssize_t(B_BAD_DATA);
	if (size < 0)
		status = status_t(size);
	// Read in pieces, so that a header announcing much more than the stream
	// holds costs no more memory than the stream does.
	constexpr size_t kPiece = 64 * 1024;
	while (status == B_OK && flat.size() < size_t(size)) {
		size_t done = flat.size();
		size_t piece = std::min(kPiece, size_t(size) - done);
		flat.resize(done + piece);
		if (stream->ReadExactly(flat.data() + done, piece) != B_OK)
			status = B_BAD_DATA;
	}
	if (status == B_OK)
		return be::app::unflatten_from(this, flat.data(), flat.size());
	MakeEmpty();
	what = 0;
	return status;
}
