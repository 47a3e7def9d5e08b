/*
 * Checks the conversion between text/uri-list data and file paths in both directions. Parsing is
 * tried on single lists, where a refused line must drop out without spoiling its neighbours, and
 * formatting is checked by parsing its result back.
 */
#include "interface/x11/UriList.h"

#include <gtest/gtest.h>

namespace {

using be::interface::x11::FormatUriList;
using be::interface::x11::ParseUriList;
using Paths = std::vector<std::string>;

TEST(UriList, Parsing)
{
	struct Case {
		const char* name;
		std::string list;
		Paths expected;
	} cases[] = {
		{ "empty host", "file:///home/me/a\r\n", { "/home/me/a" } },
		{ "localhost and own host", "file://localhost/a\r\nfile://myhost/b\r\nfile://MyHost/c\r\n",
			{ "/a", "/b", "/c" } },
		{ "other host refused", "file://elsewhere/a\r\nfile:///b\r\n", { "/b" } },
		{ "no authority", "file:/tmp/x\r\n", { "/tmp/x" } },
		{ "percent escapes", "file:///with%20space/%C3%BC%2F%25\r\n",
			{ "/with space/\xc3\xbc/%" } },
		{ "lower-case hex", "file:///a%2fb\r\n", { "/a/b" } },
		{ "non-UTF-8 bytes", "file:///%FF%FE\r\n", { "/\xff\xfe" } },
		{ "bad escapes refused", "file:///a%2\r\nfile:///b%zz\r\nfile:///c%00\r\nfile:///d\r\n",
			{ "/d" } },
		{ "comments and blank lines", "# a comment\r\n\r\nfile:///a\r\n#file:///b\r\n",
			{ "/a" } },
		{ "bare LF and no final line end", "file:///a\nfile:///b", { "/a", "/b" } },
		{ "other schemes", "http://example.com/x\r\nsmb://h/s\r\nFILE:///up\r\n", { "/up" } },
		{ "relative path refused", "file:relative\r\nfile://localhost\r\n", {} },
	};
	// The second argument is the machine's own host name. It is matched without regard to case, so
	// both myhost and MyHost pass.
	for (const Case& c : cases)
		EXPECT_EQ(ParseUriList(c.list, "myhost"), c.expected) << c.name;
}

TEST(UriList, FormattedListsParseBack)
{
	// Chosen for what needs escaping: a space, # and ?, multi-byte characters, a byte that is not
	// UTF-8, and the percent sign itself.
	Paths paths = { "/plain", "/with space/and#hash?", "/\xc3\xa9t\xc3\xa9", "/\xff%" };
	std::string list = FormatUriList(paths);
	// The first line is 13 characters plus CR and LF, so the 16th is the start of the second URI.
	EXPECT_EQ(list.substr(0, 16), "file:///plain\r\nf");
	EXPECT_EQ(list.find(' '), std::string::npos);
	EXPECT_EQ(ParseUriList(list, ""), paths);
}

} // namespace
