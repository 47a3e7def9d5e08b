// Quoting of a path as one literal shell word.
//
// Inside double quotes the shell still gives meaning to four bytes; each of
// them gets one backslash in front, every other byte passes as it is, and
// the whole text is put between double quotes.
#include "Nookwrangler.h"

#include <array>

namespace {

constexpr std::array<uint8, 256> MakeEscapeTable()
{
	std::array<uint8, 256> table{};
	for (unsigned char c : { '\\', '"', '$', '`' })
		table[c] = 1;
	return table;
}

// 1 for the bytes that get a backslash, 0 for the rest.
constexpr std::array<uint8, 256> kEscaped = MakeEscapeTable();

} // namespace

// Text that cannot be quoted (there is no memory for the quoted form, or
// it would be longer than a string can be) is emptied rather than left as
// it came, so that it never reaches a command line unquoted.
status_t Nookwrangler::NameSafe(BString* text)
{
	const int32 length = text->Length();
	const uint8* bytes = reinterpret_cast<const uint8*>(text->String());
	int64 specials = 0;
	for (int32 i = 0; i < length; i++)
		specials += kEscaped[bytes[i]];

	char* buffer = NULL;
	const int64 quoted_length = length + specials + 2;
	if (quoted_length < INT32_MAX)
		buffer = text->LockBuffer(int32(quoted_length));
	if (buffer == NULL) {
		text->Truncate(0);
		return B_NO_MEMORY;
	}

	// Filled from the end, so that each byte moves once and is read before
	// anything is written over it.
	int32 to = int32(quoted_length);
	buffer[--to] = '"';
	for (int32 from = length - 1; from >= 0; from--) {
		const char c = buffer[from];
		buffer[--to] = c;
		if (kEscaped[uint8(c)])
			buffer[--to] = '\\';
	}
	buffer[0] = '"';
	text->UnlockBuffer(int32(quoted_length));
	return B_OK;
}
