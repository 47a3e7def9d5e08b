// PrintToStream: a dump of a message to standard output, one line per item,
// nested messages indented under the item that holds them.
#include <Message.h>

#include "app/MessageData.h"

#include <ctype.h>
#include <inttypes.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>

using be::app::Field;
using be::app::MessageData;

namespace {

// Builds the text of a message in one string, then writes it to standard output in a single call.
// print_message writes a header line and one line per item, and hands each item to append_value,
// which calls print_message again when the item unflattens into a message. append adds the
// formatted pieces to the shared string, and the indent passed down sets the left margin for each
// depth.
void append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void append(std::string& out, const char* format, ...)
{
	char buffer[512];
	va_list args;
	va_start(args, format);
	// The result is the length the full text would have had, not what fitted, hence the cap below:
	// a piece of 600 characters adds its first 511. A negative result, an encoding error, adds
	// nothing.
	int length = vsnprintf(buffer, sizeof(buffer), format, args);
	va_end(args);
	if (length > 0)
		out.append(buffer, std::min(size_t(length), sizeof(buffer) - 1));
}

// A four-character code as its characters, or empty when one is not printable.
std::string code_text(uint32 code)
{
	std::string text;
	// The high byte comes first, so 0x54455354 gives "TEST" whatever the byte order of the
	// machine.
	for (int shift = 24; shift >= 0; shift -= 8) {
		char c = char((code >> shift) & 0xff);
		if (!isprint(static_cast<unsigned char>(c)))
			return std::string();
		text += c;
	}
	return text;
}

template<typename T>
T item_value(const char* data)
{
	// Item bytes need not be aligned for T, so they are copied out rather than read through a cast
	// pointer. The caller must have checked that sizeof(T) bytes are there.
	T value;
	memcpy(&value, data, sizeof(T));
	return value;
}

void append_integer(std::string& out, int64 value, uint64 bits)
{
	// The hex shows the bits at the item's own width, the decimal its sign: an int8 of -1 comes in
	// as value -1 and bits 0xff, and prints as "0xff (-1)".
	append(out, "0x%" PRIx64 " (%" PRId64 ")", bits, value);
}

void print_message(const BMessage& message, std::string& out, int indent);

// Values of known types in words; anything else as its bytes in hex.
void append_value(std::string& out, const Field& field, int32 index, int indent)
{
	const char* data = field.ItemData(index);
	size_t size = field.ItemLength(index);
	// An item whose length does not match its type leaves the switch and is dumped in hex, so the
	// typed reads stay within its bytes.
	auto fits = [size](size_t wanted) { return size == wanted; };
	switch (field.type) {
		case B_BOOL_TYPE:
			if (fits(1)) return append(out, "%s", data[0] ? "TRUE" : "FALSE");
			break;
		case B_INT8_TYPE:
			if (fits(1)) return append_integer(out, item_value<int8>(data), item_value<uint8>(data));
			break;
		case B_UINT8_TYPE:
			if (fits(1)) return append_integer(out, item_value<uint8>(data), item_value<uint8>(data));
			break;
		case B_INT16_TYPE:
			if (fits(2)) return append_integer(out, item_value<int16>(data), item_value<uint16>(data));
			break;
		case B_UINT16_TYPE:
			if (fits(2)) return append_integer(out, item_value<uint16>(data), item_value<uint16>(data));
			break;
		case B_INT32_TYPE:
			if (fits(4)) return append_integer(out, item_value<int32>(data), item_value<uint32>(data));
			break;
		case B_UINT32_TYPE:
			if (fits(4)) return append_integer(out, item_value<uint32>(data), item_value<uint32>(data));
			break;
		case B_INT64_TYPE: case B_UINT64_TYPE:
			if (fits(8)) return append_integer(out, item_value<int64>(data), item_value<uint64>(data));
			break;
		case B_FLOAT_TYPE:
			if (fits(4)) return append(out, "%.4f", item_value<float>(data));
			break;
		case B_DOUBLE_TYPE:
			if (fits(8)) return append(out, "%.8f", item_value<double>(data));
			break;
		case B_POINT_TYPE:
			if (fits(sizeof(BPoint))) {
				BPoint p = item_value<BPoint>(data);
				return append(out, "BPoint(x:%.1f, y:%.1f)", p.x, p.y);
			}
			break;
		case B_RECT_TYPE:
			if (fits(sizeof(BRect))) {
				BRect r = item_value<BRect>(data);
				return append(out, "BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)", r.left, r.top,
					r.right, r.bottom);
			}
			break;
		case B_POINTER_TYPE:
			if (fits(8)) return append(out, "0x%" PRIx64, item_value<uint64>(data));
			break;
		case B_MESSENGER_TYPE:
			// Three int32 values in the order FlatMessenger has in MessageTyped.cpp: team, looper
			// token, handler token.
			if (fits(12)) {
				return append(out, "BMessenger(team=%" PRId32 ", looper=%" PRId32
					", handler=%" PRId32 ")", item_value<int32>(data),
					item_value<int32>(data + 4), item_value<int32>(data + 8));
			}
			break;
		case B_STRING_TYPE:
			// %s runs to the first NUL, so one must be known to lie inside the item.
			if (size > 0 && data[size - 1] == '\0') return append(out, "\"%s\"", data);
			break;
		case B_REF_TYPE:
			// 18 is the shortest ref: two int64 values and the NULs of an empty name and an empty
			// path hint. The last byte being NUL bounds the %s.
			if (size >= 18 && data[size - 1] == '\0') {
				return append(out, "entry_ref(device=%" PRId64 ", directory=%" PRId64
					", name=\"%s\")", item_value<int64>(data), item_value<int64>(data + 8),
					data + 16);
			}
			break;
		case B_MESSAGE_TYPE: {
			BMessage nested;
			if (be::app::unflatten_from(&nested, data, size) == B_OK) {
				out += '\n';
				// Two more steps of four spaces put the nested header 8 columns in, beyond the
				// holder's entry lines, which start 4 columns in.
				print_message(nested, out, indent + 2);
				return;
			}
			break;
		}
		default:
			break;
	}
	// At most 32 bytes are shown; a 40-byte item gives 64 hex digits and then "...".
	for (size_t i = 0; i < size && i < 32; i++)
		append(out, "%02x", static_cast<unsigned char>(data[i]));
	if (size > 32)
		out += "...";
}

void print_message(const BMessage& message, std::string& out, int indent)
{
	std::string margin(size_t(indent) * 4, ' ');
	std::string what = code_text(message.what);
	append(out, "%sBMessage: what = %s%s(0x%" PRIx32 ", %" PRIu32 ")\n", margin.c_str(),
		what.c_str(), what.empty() ? "" : " ", message.what, message.what);
	for (const Field& field : MessageData::Of(message).fields) {
		std::string type = code_text(field.type);
		for (int32 i = 0; i < field.count; i++) {
			append(out, "%s    entry %14s, type='%s', c=%" PRId32 ", size=%2zu, data[%" PRId32
				"]: ", margin.c_str(), field.name.c_str(), type.c_str(), field.count,
				field.ItemLength(i), i);
			append_value(out, field, i, indent);
			// A nested message has already ended its last line, so a second newline would leave a
			// blank one.
			if (out.back() != '\n')
				out += '\n';
		}
	}
}

} // namespace

void BMessage::PrintToStream() const
{
	std::string out;
	print_message(*this, out, 0);
	fwrite(out.data(), 1, out.size(), stdout);
	fflush(stdout);
}
