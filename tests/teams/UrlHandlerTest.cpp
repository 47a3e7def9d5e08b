// The web-address handler, with a stand-in xdg-open first on PATH that
// appends its arguments to a record file.
#include "TeamsFixture.h"

#include <Message.h>
#include <Roster.h>

#include <ScratchHome.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

using namespace teams;

namespace {

// SetUp prepares two PATH entries, one with the recording script's folder in front and one naming
// only an empty folder. A test hands one of them to the handler, and Recorded then reads what the
// script wrote.
class UrlHandlerTest : public TeamsTest {
protected:
	void SetUp() override
	{
		TeamsTest::SetUp();
		std::string folder = testlib::MakeScratchDir("opener");
		fRecord = folder + "/record";
		std::string opener = folder + "/xdg-open";
		// The script writes one line per argument, so an address with a blank stays on one line.
		// The temporary stream closes at the end of the statement, so the script is complete
		// before anything runs it.
		std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << fRecord << "'\n";
		chmod(opener.c_str(), 0755);
		// These are whole NAME=value entries, as Process hands them to putenv. The roster test
		// skips the five characters of "PATH=" to get the bare value.
		fPath = "PATH=" + folder + ":" + getenv("PATH");
		fEmptyPath = "PATH=" + testlib::MakeScratchDir("no-opener");
	}

	// The lines recorded once count of them are there (or after 10 s).
	std::multiset<std::string> Recorded(size_t count)
	{
		auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		// A multiset ignores the order in which the lines arrive but still counts duplicates.
		std::multiset<std::string> lines;
		while (std::chrono::steady_clock::now() < deadline) {
			// Each round reads the whole file again, so lines of the round before must go or they
			// would count twice.
			lines.clear();
			std::ifstream in(fRecord);
			for (std::string line; std::getline(in, line);)
				lines.insert(line);
			if (lines.size() >= count)
				break;
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		return lines;
	}

	std::string fRecord;
	std::string fPath;
	std::string fEmptyPath;
};

TEST_F(UrlHandlerTest, OpensWebAddressesAndRefusesTheRest)
{
	// Only two of the six addresses are to be opened. The capital HTTPS counts as a web scheme,
	// while the address with a blank must not show up in the record. The status is expected to be
	// 1 although some were opened.
	Process handler({ testlib::BuiltProgram("UrlHandler"), "http://example.com/a b",
		"ftp://example.com/file", "HTTPS://example.org/?q=1&r=2", "http://evil\x1b[2J.example",
		"http://example.com/page", "javascript:alert(1)" }, { fPath });
	EXPECT_EQ(handler.Wait(), 1);
	std::string errors = handler.ReadErrors();
	EXPECT_NE(errors.find("refused \"ftp://example.com/file\""), std::string::npos) << errors;
	EXPECT_NE(errors.find("refused \"http://evil\\x1b[2J.example\""), std::string::npos) << errors;
	EXPECT_NE(errors.find("refused \"javascript:alert(1)\""), std::string::npos) << errors;
	// The escape byte has to be printed as the four characters \x1b, never raw, since a terminal
	// would act on it.
	EXPECT_EQ(errors.find('\x1b'), std::string::npos);
	EXPECT_EQ(Recorded(2), (std::multiset<std::string>{ "HTTPS://example.org/?q=1&r=2",
		"http://example.com/page" }));
}

TEST_F(UrlHandlerTest, WithoutAnOpenerItSaysSoAndEnds)
{
	Process handler({ testlib::BuiltProgram("UrlHandler"), "https://example.org/" }, { fEmptyPath });
	EXPECT_EQ(handler.Wait(), 1);
	EXPECT_NE(handler.ReadErrors().find("no xdg-open found on PATH"), std::string::npos);
}

TEST_F(UrlHandlerTest, AnArgvMessageFromTheRosterOpensTheAddress)
{
	// As the application asks for a web page: the handler is not running.
	setenv("PATH", fPath.c_str() + 5, 1);
	BMessage message(B_ARGV_RECEIVED);
	// The first argv entry stands for the program name, so argc is 2 for one address.
	message.AddString("argv", "app");
	message.AddString("argv", "https://example.org/help");
	message.AddInt32("argc", 2);
	team_id team = -1;
	EXPECT_EQ(be_roster->Launch(kUrlHandler, &message, &team), B_OK);
	EXPECT_EQ(Recorded(1), std::multiset<std::string>{ "https://example.org/help" });
	const char* args[] = { "http://example.com/by-argv" };
	EXPECT_EQ(be_roster->Launch(kUrlHandler, 1, args), B_OK);
	// The record still holds the first address, so both are expected here.
	EXPECT_EQ(Recorded(2), (std::multiset<std::string>{ "https://example.org/help",
		"http://example.com/by-argv" }));
}

} // namespace
