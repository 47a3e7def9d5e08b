// .trashinfo files and trash names.
#include "storage/TrashInfo.h"

#include <limits.h>

#include <cstdio>
#include <cstring>

namespace be::storage {

namespace {

constexpr char kInfoSuffix[] = ".trashinfo";
constexpr size_t kLongestName = NAME_MAX - (sizeof(kInfoSuffix) - 1);

bool kept_as_is(unsigned char byte)
{
	return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
		|| (byte >= '0' && byte <= '9') || strchr("-._~/", byte) != NULL;
}

// Escaped byte by byte, as the desktop's own trash writes it: a name that
// is no valid UTF-8 comes back the same bytes.
std::string escaped(const std::string& path)
{
	static const char kHex[] = "0123456789ABCDEF";
	std::string result;
	result.reserve(path.size());
	for (unsigned char byte : path) {
		if (byte != '\0' && kept_as_is(byte)) {
			result += char(byte);
		} else {
			result += '%';
			result += kHex[byte >> 4];
			result += kHex[byte & 0xf];
		}
	}
	return result;
}

// Cuts text to at most length bytes, not inside a UTF-8 sequence.
std::string cut(const std::string& text, size_t length)
{
	if (text.size() <= length)
		return text;
	while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xc0) == 0x80)
		length--;
	return text.substr(0, length);
}

} // namespace

std::string trash_info_text(const std::string& originalPath, time_t deletedAt)
{
	struct tm local;
	char date[32] = "";
	if (localtime_r(&deletedAt, &local) != NULL)
		strftime(date, sizeof(date), "%Y-%m-%dT%H:%M:%S", &local);
	return "[Trash Info]\nPath=" + escaped(originalPath) + "\nDeletionDate=" + date + "\n";
}

std::string trash_entry_name(const std::string& name, int attempt)
{
	size_t dot = name.find('.', 1);
	std::string stem = name.substr(0, dot);
	std::string tail = dot == std::string::npos ? "" : name.substr(dot);
	if (attempt > 1)
		tail = "." + std::to_string(attempt) + tail;
	if (stem.size() + tail.size() <= kLongestName)
		return stem + tail;
	// Too long: the stem gives way first, then the extensions.
	if (tail.size() < kLongestName)
		return cut(stem, kLongestName - tail.size()) + tail;
	return cut(name, kLongestName - std::to_string(attempt).size() - 1)
		+ (attempt > 1 ? "." + std::to_string(attempt) : "");
}

} // namespace be::storage
