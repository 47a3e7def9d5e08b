// .trashinfo files and trash names.
#include "storage/TrashInfo.h"

#include <limits.h>
#include <time.h>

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

int hex_value(char digit)
{
	if (digit >= '0' && digit <= '9')
		return digit - '0';
	if (digit >= 'a' && digit <= 'f')
		return digit - 'a' + 10;
	if (digit >= 'A' && digit <= 'F')
		return digit - 'A' + 10;
	return -1;
}

// Local time as the info file writes it; the trashers that add a time
// zone or fractions of a second are read up to the seconds.
time_t parsed_date(const std::string& text)
{
	struct tm local = {};
	if (strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &local) == NULL)
		return 0;
	local.tm_isdst = -1;
	time_t when = mktime(&local);
	return when == time_t(-1) ? 0 : when;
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

std::vector<std::string> text_lines(const std::string& text)
{
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		lines.push_back(text.substr(start, end - start));
		if (!lines.back().empty() && lines.back().back() == '\r')
			lines.back().pop_back();
		start = end + 1;
	}
	return lines;
}

bool trash_unescaped(const std::string& text, std::string* bytes)
{
	bytes->clear();
	for (size_t i = 0; i < text.size(); i++) {
		if (text[i] != '%') {
			*bytes += text[i];
			continue;
		}
		int high = i + 2 < text.size() ? hex_value(text[i + 1]) : -1;
		int low = high >= 0 ? hex_value(text[i + 2]) : -1;
		if (low < 0 || (high == 0 && low == 0))
			return false;
		*bytes += char(high * 16 + low);
		i += 2;
	}
	return true;
}

bool parse_trash_info(const std::string& text, std::string* path, time_t* deletedAt)
{
	bool inGroup = false, found = false;
	*deletedAt = 0;
	for (const std::string& line : text_lines(text)) {
		if (!line.empty() && line[0] == '[') {
			inGroup = line == "[Trash Info]";
			continue;
		}
		// The first of each key counts, as the desktop's readers take it.
		if (inGroup && !found && line.compare(0, 5, "Path=") == 0) {
			if (!trash_unescaped(line.substr(5), path))
				return false;
			found = true;
		} else if (inGroup && *deletedAt == 0 && line.compare(0, 13, "DeletionDate=") == 0)
			*deletedAt = parsed_date(line.substr(13));
	}
	return found && !path->empty();
}

} // namespace be::storage
