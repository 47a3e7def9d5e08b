/*
 * Converts between text/uri-list data and local file paths. Reading splits the list into lines,
 * and each goes through scheme, host and path checks before its escapes are decoded; a line that
 * fails is skipped without stopping the rest. Writing escapes whatever bytes are not plainly
 * allowed in a path.
 */
#include "interface/x11/UriList.h"

#include <strings.h>

#include <optional>

namespace be::interface::x11 {

namespace {

int HexValue(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

std::optional<std::string> PercentDecode(std::string_view text)
{
	std::string result;
	result.reserve(text.size());
	for (size_t i = 0; i < text.size(); i++) {
		if (text[i] != '%') {
			result += text[i];
			continue;
		}
		// Both digits must lie inside the text, so "%4" at its end is refused. An encoded NUL is
		// refused too, as it would cut the path short as a C string.
		int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
		int low = high >= 0 ? HexValue(text[i + 2]) : -1;
		if (low < 0 || (high == 0 && low == 0))
			return std::nullopt;
		result += char(high * 16 + low);
		i += 2;
	}
	return result;
}

// Sizes are compared first because a string_view need not end in a NUL, and so that a mere prefix
// does not match.
bool IsLocalHost(std::string_view host, std::string_view hostName)
{
	return host.empty() || (host.size() == 9 && strncasecmp(host.data(), "localhost", 9) == 0)
		|| (!hostName.empty() && host.size() == hostName.size()
			&& strncasecmp(host.data(), hostName.data(), host.size()) == 0);
}

std::optional<std::string> LocalPath(std::string_view uri, std::string_view hostName)
{
	if (uri.size() < 5 || strncasecmp(uri.data(), "file:", 5) != 0)
		return std::nullopt;
	std::string_view rest = uri.substr(5);
	if (rest.starts_with("//")) {
		rest.remove_prefix(2);
		size_t slash = rest.find('/');
		if (slash == std::string_view::npos || !IsLocalHost(rest.substr(0, slash), hostName))
			return std::nullopt;
		rest.remove_prefix(slash);
	}
	if (!rest.starts_with("/"))
		return std::nullopt;
	return PercentDecode(rest);
}

bool IsUnreserved(unsigned char c)
{
	return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
		|| c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

} // namespace

std::vector<std::string> ParseUriList(std::string_view list, std::string_view hostName)
{
	std::vector<std::string> paths;
	while (!list.empty()) {
		size_t end = list.find('\n');
		std::string_view line = list.substr(0, end);
		// A last line without a line end is taken as well, leaving the list empty.
		list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
		while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
			line.remove_suffix(1);
		if (line.empty() || line.front() == '#')
			continue;
		if (std::optional<std::string> path = LocalPath(line, hostName))
			paths.push_back(std::move(*path));
	}
	return paths;
}

std::string FormatUriList(const std::vector<std::string>& paths)
{
	static const char kHex[] = "0123456789ABCDEF";
	std::string list;
	for (const std::string& path : paths) {
		list += "file://";
		for (unsigned char c : path) {
			if (IsUnreserved(c)) {
				list += char(c);
			} else {
				list += '%';
				list += kHex[c >> 4];
				list += kHex[c & 15];
			}
		}
		list += "\r\n";
	}
	return list;
}

} // namespace be::interface::x11
