#include "interface/x11/Utf8.h"

namespace be::interface::x11 {

namespace {

const char kReplacement[] = "\xef\xbf\xbd";

// The length of the well-formed sequence at `bytes` (RFC 3629's table:
// no overlong forms, no surrogates, nothing past U+10FFFF), or 0 with
// *part the length of its maximal ill-formed start, at least 1.
size_t Sequence(const unsigned char* bytes, size_t* part)
{
	unsigned char lead = bytes[0];
	size_t length = 0;
	unsigned char low = 0x80, high = 0xbf;
	if (lead < 0x80)
		return 1;
	if (lead >= 0xc2 && lead <= 0xdf) {
		length = 2;
	} else if (lead >= 0xe0 && lead <= 0xef) {
		length = 3;
		if (lead == 0xe0)
			low = 0xa0;
		else if (lead == 0xed)
			high = 0x9f;
	} else if (lead >= 0xf0 && lead <= 0xf4) {
		length = 4;
		if (lead == 0xf0)
			low = 0x90;
		else if (lead == 0xf4)
			high = 0x8f;
	} else {
		*part = 1;
		return 0;
	}
	for (size_t i = 1; i < length; i++) {
		// Only the second byte has a narrower range.
		unsigned char least = i == 1 ? low : 0x80, most = i == 1 ? high : 0xbf;
		if (bytes[i] < least || bytes[i] > most) {
			*part = i;
			return 0;
		}
	}
	return length;
}

} // namespace

const char* ValidUtf8(const char* text, std::string* storage)
{
	const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
	size_t position = 0, part = 0;
	while (bytes[position] != '\0') {
		size_t length = Sequence(bytes + position, &part);
		if (length == 0)
			break;
		position += length;
	}
	if (bytes[position] == '\0')
		return text;
	storage->assign(text, position);
	while (bytes[position] != '\0') {
		size_t length = Sequence(bytes + position, &part);
		if (length > 0) {
			storage->append(text + position, length);
			position += length;
		} else {
			storage->append(kReplacement);
			position += part;
		}
	}
	return storage->c_str();
}

} // namespace be::interface::x11
