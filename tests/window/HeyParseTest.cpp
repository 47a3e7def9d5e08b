// hey's command line and its reading of replies, without sending anything;
// and, when messengers reach other teams, hey against a real application.
#include "HeyParser.h"

#include <AppDefs.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include "MissingTool.h"
#include "Xvfb.h"

#include <signal.h>
#include <string.h>

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Has to match the signature the target program registers: the test uses it both for its own
// messenger and as hey's first argument.
constexpr const char* kTargetSignature = "application/x-vnd.test-hey-target";

// One entry of a message's specifier stack, flattened so that the tests can compare plain fields.
struct Specifier {
	uint32 what;
	std::string property;
	int32 index;          // -1 when none
	std::string name;     // empty when none
};

// Reads the stack in stored order, from entry 0 until FindMessage fails, so a message without
// specifiers gives an empty vector.
std::vector<Specifier> Specifiers(const BMessage& message)
{
	std::vector<Specifier> result;
	BMessage specifier;
	for (int32 i = 0; message.FindMessage("specifiers", i, &specifier) == B_OK; i++) {
		Specifier s{specifier.what, "", -1, ""};
		const char* text = nullptr;
		if (specifier.FindString("property", &text) == B_OK)
			s.property = text;
		// The result is not checked, as a direct or name specifier may carry no index; the name
		// cases in SelectorForms then expect the -1 set above to remain.
		specifier.FindInt32("index", &s.index);
		if (specifier.FindString("name", &text) == B_OK)
			s.name = text;
		result.push_back(s);
	}
	return result;
}

// The words are what follows the program's own name, target first. The checks here don't end the
// test, so a request comes back even after a mismatch, and a refusal must also come with some
// error text.
hey::Request Parse(std::vector<const char*> words, status_t expected = B_OK)
{
	hey::Request request;
	std::string error;
	EXPECT_EQ(hey::parse(int(words.size()), words.data(), &request, &error), expected) << error;
	if (expected != B_OK) {
		EXPECT_FALSE(error.empty());
	}
	return request;
}

TEST(HeyParse, VerbsAndSpecifiersInnermostFirst)
{
	// "Frame" becomes entry 0, the view named panel entry 1 and window 2 entry 2: the order of the
	// words is the order in the message.
	hey::Request request = Parse({"application/x-vnd.Be-TRAK", "get", "Frame", "of", "View",
		"\"panel\"", "of", "Window", "2"});
	EXPECT_EQ(request.target, "application/x-vnd.Be-TRAK");
	EXPECT_EQ(request.message.what, uint32(B_GET_PROPERTY));
	std::vector<Specifier> specifiers = Specifiers(request.message);
	ASSERT_EQ(specifiers.size(), 3u);
	EXPECT_EQ(specifiers[0].what, uint32(B_DIRECT_SPECIFIER));
	EXPECT_EQ(specifiers[0].property, "Frame");
	EXPECT_EQ(specifiers[1].what, uint32(B_NAME_SPECIFIER));
	EXPECT_EQ(specifiers[1].name, "panel");
	EXPECT_EQ(specifiers[2].what, uint32(B_INDEX_SPECIFIER));
	EXPECT_EQ(specifiers[2].property, "Window");
	EXPECT_EQ(specifiers[2].index, 2);
	// The outermost is the current one: resolved first.
	int32 current = -1;
	ASSERT_EQ(request.message.GetCurrentSpecifier(&current), B_OK);
	EXPECT_EQ(current, 2);
}

TEST(HeyParse, SelectorForms)
{
	// A bare negative number counts from the end, starting at zero: -1 gives reverse index 0 and
	// -3 gives 2. So -2147483648 still fits, as 2147483647. Brackets keep the number as a plain
	// index, even -1, and quotes turn digits into a name.
	struct Case {
		const char* selector;
		uint32 what;
		int32 index;
		const char* name;
	} cases[] = {
		{"0", B_INDEX_SPECIFIER, 0, ""},
		{"[3]", B_INDEX_SPECIFIER, 3, ""},
		{"-1", B_REVERSE_INDEX_SPECIFIER, 0, ""},
		{"-3", B_REVERSE_INDEX_SPECIFIER, 2, ""},
		{"-2147483648", B_REVERSE_INDEX_SPECIFIER, 2147483647, ""},
		{"2147483647", B_INDEX_SPECIFIER, 2147483647, ""},
		{"[-1]", B_INDEX_SPECIFIER, -1, ""},
		{"Tracker", B_NAME_SPECIFIER, -1, "Tracker"},
		{"\"two words\"", B_NAME_SPECIFIER, -1, "two words"},
		{"'12'", B_NAME_SPECIFIER, -1, "12"},
	};
	for (const Case& test : cases) {
		hey::Request request = Parse({"app/x", "count", "Window", test.selector});
		std::vector<Specifier> specifiers = Specifiers(request.message);
		// Fatal, since the lines below read entry 0.
		ASSERT_EQ(specifiers.size(), 1u) << test.selector;
		EXPECT_EQ(specifiers[0].what, test.what) << test.selector;
		EXPECT_EQ(specifiers[0].index, test.index) << test.selector;
		EXPECT_EQ(specifiers[0].name, test.name) << test.selector;
	}
}

TEST(HeyParse, ValuesAndVerbs)
{
	hey::Request request = Parse({"app/x", "set", "Frame", "to", "BRect(1,2,30.5,40)"});
	BRect rect;
	ASSERT_EQ(request.message.FindRect("data", &rect), B_OK);
	EXPECT_EQ(rect, BRect(1, 2, 30.5, 40));

	// The value's spelling picks the type. 4294967296 is one more than 32 bits can hold, so it
	// becomes an int64, while quotes make a string even of 42.
	struct Case {
		const char* value;
		type_code type;
	} values[] = {
		{"true", B_BOOL_TYPE}, {"42", B_INT32_TYPE}, {"0x10", B_INT32_TYPE},
		{"2.5", B_FLOAT_TYPE}, {"BPoint(3, 4)", B_POINT_TYPE}, {"\"42\"", B_STRING_TYPE},
		{"plain words", B_STRING_TYPE}, {"4294967296", B_INT64_TYPE},
		{"-9223372036854775808", B_INT64_TYPE},
	};
	for (const Case& test : values) {
		request = Parse({"app/x", "set", "Title", "to", test.value});
		type_code type = 0;
		EXPECT_EQ(request.message.GetInfo("data", &type), B_OK) << test.value;
		EXPECT_EQ(type, test.type) << test.value;
	}
	// The quotes only choose the type; they are not part of the stored string.
	const char* text = nullptr;
	request = Parse({"app/x", "set", "Title", "to", "\"42\""});
	ASSERT_EQ(request.message.FindString("data", &text), B_OK);
	EXPECT_STREQ(text, "42");

	// A name=value pair after "with" is stored under its own name rather than "data", and is typed
	// like other values: 3 is found as an int32.
	request = Parse({"app/x", "do", "Entry", "1", "with", "mode=3"});
	EXPECT_EQ(request.message.what, uint32(B_EXECUTE_PROPERTY));
	int32 mode = 0;
	EXPECT_EQ(request.message.FindInt32("mode", &mode), B_OK);
	EXPECT_EQ(mode, 3);

	EXPECT_EQ(Parse({"app/x", "getsuites"}).message.what, uint32(B_GET_SUPPORTED_SUITES));
	// A quoted four-character code in the verb's place becomes the message's what directly.
	EXPECT_EQ(Parse({"app/x", "'abcd'"}).message.what, uint32('abcd'));
	EXPECT_TRUE(Specifiers(Parse({"app/x", "quit"}).message).empty());
}

TEST(HeyParse, MistakesAreRefused)
{
	// In turn: no verb, an unknown verb, "of" with nothing after it, "to" without a value, two
	// selectors for one property, a pair without "=", and a word left over after the value.
	Parse({"app/x"}, B_BAD_VALUE);
	Parse({"app/x", "fetch", "Title"}, B_BAD_VALUE);
	Parse({"app/x", "get", "Title", "of"}, B_BAD_VALUE);
	Parse({"app/x", "set", "Title", "to"}, B_BAD_VALUE);
	Parse({"app/x", "get", "View", "1", "2"}, B_BAD_VALUE);
	Parse({"app/x", "do", "Entry", "with", "novalue"}, B_BAD_VALUE);
	Parse({"app/x", "set", "Title", "to", "a", "b"}, B_BAD_VALUE);
	// Indexes an int32 cannot hold are refused, not cut to another index.
	for (const char* index : {"-9223372036854775808", "-2147483649", "2147483648",
			 "4294967296", "[4294967297]", "99999999999999999999"}) {
		std::string error;
		// Calls the parser directly because Parse keeps the error text to itself. The text matters
		// here: cut to 32 bits, 4294967297 would pass as index 1.
		const char* words[] = {"app/x", "get", "Window", index};
		hey::Request request;
		EXPECT_EQ(hey::parse(4, words, &request, &error), B_BAD_VALUE) << index;
		EXPECT_NE(error.find("index out of range"), std::string::npos) << index << ": " << error;
	}
}

TEST(HeyReply, ResultsOrTheError)
{
	// Starts out true, so that the check below proves a good reply clears it.
	bool failed = true;
	BMessage reply(B_REPLY);
	reply.AddInt32("error", B_OK);
	reply.AddRect("result", BRect(0, 0, 9.5, 20));
	EXPECT_EQ(hey::describe_reply(reply, &failed), "BRect(0, 0, 9.5, 20)\n");
	EXPECT_FALSE(failed);

	BMessage strings(B_REPLY);
	strings.AddString("result", "one");
	strings.AddString("result", "two");
	EXPECT_EQ(hey::describe_reply(strings, &failed), "one\ntwo\n");

	BMessage error(B_MESSAGE_NOT_UNDERSTOOD);
	error.AddInt32("error", B_BAD_INDEX);
	error.AddString("message", "Window specifier out of range");
	EXPECT_EQ(hey::describe_reply(error, &failed),
		std::string(strerror(B_BAD_INDEX)) + " (Window specifier out of range)\n");
	EXPECT_TRUE(failed);

	// Success with no result still prints something, so that a caller sees it was done.
	BMessage empty(B_REPLY);
	empty.AddInt32("error", B_OK);
	EXPECT_EQ(hey::describe_reply(empty, &failed), "OK\n");
	EXPECT_FALSE(failed);
}

// hey against another team: an application with a window, started here
// and ended by its process id.
class TargetApplication {
public:
	// If the pipe or the fork fails, fPid stays at or below zero and the failure shows up in
	// Ready.
	TargetApplication()
	{
		int out[2];
		if (pipe(out) != 0)
			return;
		fPid = fork();
		if (fPid == 0) {
			// The target's "ready" line then arrives in the parent through the pipe.
			dup2(out[1], STDOUT_FILENO);
			close(out[0]);
			execl(HEY_TARGET, HEY_TARGET, (char*)nullptr);
			// Reached only if execl fails. _exit leaves the test program's exit handlers and
			// copied stdio buffers alone.
			_exit(127);
		}
		// With the parent's write end closed, a target that dies early gives end of file instead
		// of a wait until the deadline.
		close(out[1]);
		fOutput = fdopen(out[0], "r");
	}
	~TargetApplication()
	{
		// kill with a pid of -1 would signal every process the user may signal, so a failed fork
		// must not get this far.
		if (fPid > 0) {
			kill(fPid, SIGTERM);
			waitpid(fPid, nullptr, 0);
		}
		if (fOutput != nullptr)
			fclose(fOutput);
	}
	// Consumes the line it waits for, so it can succeed only once per target.
	bool Ready()
	{
		char line[64] = "";
		auto deadline = std::chrono::steady_clock::now() + testlib::kWaitTimeout;
		// Waits for readable output first, as fgets alone could block for ever on a silent target.
		return fOutput != nullptr && testlib::ReadableBy(fileno(fOutput), deadline)
			&& fgets(line, sizeof(line), fOutput) != nullptr && strcmp(line, "ready\n") == 0;
	}

private:
	pid_t fPid = -1;
	FILE* fOutput = nullptr;
};

// Runs hey with these arguments; its standard output and exit status.
std::string RunHey(const std::string& arguments, int* exitStatus)
{
	// The arguments are appended unquoted, which lets a caller add a redirection.
	std::string command = std::string(BE_BUILD_BIN_DIR) + "/hey " + arguments;
	testlib::CommandResult hey = testlib::RunCommand(command);
	*exitStatus = hey.status;
	return hey.output;
}

TEST(HeyAcrossTeams, AsksAnotherApplicationsWindow)
{
	// Comes before the target is started, whose window needs the display.
	if (!testlib::StartXvfb())
		TESTLIB_MISSING_TOOL("no X server for the target's window");
	TargetApplication target;
	ASSERT_TRUE(target.Ready());
	status_t status;
	// Tried before hey is run, so that a failure to reach the other team isn't mistaken for a
	// fault in hey.
	BMessenger probe(kTargetSignature, -1, &status);
	if (status != B_OK || !probe.IsValid())
		FAIL() << "no messenger reaches " << kTargetSignature << ": " << strerror(status);
	int exitStatus = -1;
	std::string signature = std::string(kTargetSignature) + " ";
	EXPECT_EQ(RunHey(signature + "get Title of Window 0", &exitStatus), "Remote\n");
	EXPECT_EQ(exitStatus, 0);
	EXPECT_EQ(RunHey(signature + "count View of Window Remote", &exitStatus), "1\n");
	EXPECT_EQ(RunHey(signature + "get Frame of View 0 of Window 0", &exitStatus),
		"BRect(0, 0, 99, 49)\n");
	// The target has a single window, so index 5 draws an error reply.
	RunHey(signature + "get Title of Window 5", &exitStatus);
	EXPECT_EQ(exitStatus, 1) << "an error reply gives a non-zero status";
	// No application has this signature; hey must fail here too, without any reply to report.
	RunHey("application/x-vnd.test-nobody get Title of Window 0 2>/dev/null", &exitStatus);
	EXPECT_EQ(exitStatus, 1);
}

} // namespace
