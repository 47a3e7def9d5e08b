// Quoted paths must reach a command as exactly one argument, byte for
// byte, whatever the name holds.
#include "Nookwrangler.h"

#include <gtest/gtest.h>

#include "Command.h"

#include <dlfcn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

// Every realloc of the process comes here, so that a test can make the
// next large one fail as it would when memory runs out.
static std::atomic<size_t> sFailReallocFrom{0};

extern "C" void* realloc(void* pointer, size_t size)
{
	using Realloc = void* (*)(void*, size_t);
	static Realloc next = reinterpret_cast<Realloc>(dlsym(RTLD_NEXT, "realloc"));
	size_t from = sFailReallocFrom.load();
	if (from != 0 && size >= from)
		return nullptr;
	return next(pointer, size);
}

namespace {

std::string Quoted(const std::string& text)
{
	BString quoted(text.c_str());
	Nookwrangler::NameSafe(&quoted);
	return std::string(quoted.String(), quoted.Length());
}

// The arguments that `/bin/sh -c "printf ... <word>"` hands to printf:
// each one followed by a NUL, so that any other byte comes back as it is.
std::vector<std::string> ShellArguments(const std::string& words)
{
	std::string command = "printf '%s\\0' " + words;
	testlib::CommandResult printed = testlib::RunCommand(command);
	EXPECT_EQ(printed.status, 0) << command;
	const std::string& output = printed.output;
	std::vector<std::string> arguments;
	size_t start = 0;
	for (size_t end; (end = output.find('\0', start)) != std::string::npos; start = end + 1)
		arguments.push_back(output.substr(start, end - start));
	EXPECT_EQ(start, output.size()) << "output does not end in a NUL";
	return arguments;
}

struct QuotingCase {
	const char* text;
	const char* quoted;
};

const QuotingCase kCases[] = {
	{"", "\"\""},
	{"My Folder", "\"My Folder\""},
	{"cost $HOME \"now\"", "\"cost \\$HOME \\\"now\\\"\""},
	{"a\\b", "\"a\\\\b\""},
	{"ends in\\", "\"ends in\\\\\""},
	{"`rm -rf x`", "\"\\`rm -rf x\\`\""},
	{"$$", "\"\\$\\$\""},
	{"\"already quoted\"", "\"\\\"already quoted\\\"\""},
	{"Bob's & Co; ok", "\"Bob's & Co; ok\""},
	{"tab\there\nline *?[x] ~ # | < > ( )", "\"tab\there\nline *?[x] ~ # | < > ( )\""},
	{"Gr\xc3\xbc\xc3\x9f" "e \xff\x80", "\"Gr\xc3\xbc\xc3\x9f" "e \xff\x80\""},
};

TEST(NameSafe, QuotesTheDocumentedCasesAndTheShellGivesThemBack)
{
	for (const QuotingCase& c : kCases) {
		EXPECT_EQ(Quoted(c.text), c.quoted) << "text: " << c.text;
		std::vector<std::string> arguments = ShellArguments(Quoted(c.text));
		ASSERT_EQ(arguments.size(), 1u) << "text: " << c.text;
		EXPECT_EQ(arguments[0], c.text);
	}
}

TEST(NameSafe, AnyByteStringComesBackAsOneArgument)
{
	// Heavy in the bytes the shell cares about, with the high half mixed in.
	const std::string special = "\\\"$`' \n\t;&|*?~#()<>!{}[]=%";
	std::mt19937 random(20240521);
	std::uniform_int_distribution<int> kind(0, 2), length(0, 80);
	std::uniform_int_distribution<int> high(0x80, 0xff), any(1, 0xff);

	// Several quoted texts on one command line, so that a word that leaks
	// into its neighbour shows as a wrong count.
	for (int round = 0; round < 60; round++) {
		std::vector<std::string> texts;
		std::string words;
		for (int i = 0; i < 8; i++) {
			std::string text;
			for (int n = length(random); n > 0; n--) {
				switch (kind(random)) {
					case 0: text += special[random() % special.size()]; break;
					case 1: text += char(high(random)); break;
					default: text += char(any(random)); break;
				}
			}
			texts.push_back(text);
			words += " " + Quoted(text);
		}
		EXPECT_EQ(ShellArguments(words), texts);
	}
}

TEST(NameSafe, EscapesEachSpecialByteExactlyOnce)
{
	std::string text(255, '\0');
	for (size_t i = 0; i < text.size(); i++)
		text[i] = "\\\"$`"[i % 4];
	std::string quoted = Quoted(text);
	ASSERT_EQ(quoted.size(), 2 * text.size() + 2);
	for (size_t i = 0; i < text.size(); i++) {
		EXPECT_EQ(quoted[1 + 2 * i], '\\');
		EXPECT_EQ(quoted[2 + 2 * i], text[i]);
	}
}

// Text that cannot be quoted must not go out as it came: a caller that
// checked nothing would put it on a command line unquoted.
TEST(NameSafe, TextThatCannotBeQuotedIsNeverHandedOutUnquoted)
{
	const std::string text = "/home/bob/$(touch pwned)/" + std::string(200, 'x');
	BString quoted(text.c_str());
	sFailReallocFrom = text.size() + 2;
	status_t status = Nookwrangler::NameSafe(&quoted);
	sFailReallocFrom = 0;
	EXPECT_NE(status, B_OK);
	EXPECT_EQ(std::string(quoted.String()).substr(0, 40), "");
	// The command that would carry it is not made either.
	sFailReallocFrom = text.size() + 2;
	BString command = Nookwrangler::TrackerCommand(text.c_str());
	sFailReallocFrom = 0;
	EXPECT_EQ(std::string(command.String()).substr(0, 40), "");

	BString fine("My Folder");
	EXPECT_EQ(Nookwrangler::NameSafe(&fine), B_OK);
	EXPECT_STREQ(fine.String(), "\"My Folder\"");
}

} // namespace
