// `Tracker <path>` as the product runs it: it always returns, starting a
// Tracker that outlives it or handing the folders to the running one; bad
// paths give one line each; window threads carry the folder's name.
#include "TrackerFixture.h"

#include <Messenger.h>
#include <OS.h>

#include <ScratchHome.h>
#include <Xvfb.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

using namespace tracker_test;

namespace {

std::vector<std::string> Lines(const std::string& text)
{
	std::vector<std::string> lines;
	std::stringstream stream(text);
	std::string line;
	while (std::getline(stream, line)) {
		if (line.rfind("Tracker:", 0) == 0)
			lines.push_back(line);
	}
	return lines;
}

std::set<std::string> ThreadNames(team_id team)
{
	std::set<std::string> names;
	int32 cookie = 0;
	thread_info info;
	while (get_next_thread_info(team, &cookie, &info) == B_OK)
		names.insert(info.name);
	return names;
}

} // namespace

TEST_F(TrackerTest, CommandStartsATrackerThatOutlivesIt)
{
	ASSERT_FALSE(TrackerRuns());
	std::string folder = MakeFolder("Started");
	CommandResult result = RunTracker({folder});
	EXPECT_EQ(result.status, 0) << result.errors;
	// The command has ended; the Tracker it started runs on, registered.
	EXPECT_TRUE(TrackerRuns());
	EXPECT_TRUE(Eventually([&] { return WindowShowing(RefFor(folder)) == 2; }));
}

TEST_F(TrackerTest, TheStartedTrackerKeepsNoDescriptorOfItsCaller)
{
	// A pipe the caller left open across the command (no close-on-exec):
	// a Tracker that kept its end would hold the caller's reader waiting
	// for the end of the pipe as long as the Tracker runs.
	int inherited[2];
	ASSERT_EQ(pipe(inherited), 0);
	CommandResult result = RunTracker({});
	close(inherited[1]);
	EXPECT_EQ(result.status, 0) << result.errors;
	ASSERT_TRUE(TrackerRuns());
	pollfd end = {inherited[0], POLLIN, 0};
	char byte;
	EXPECT_EQ(poll(&end, 1, 10000), 1) << "the pipe stayed open 10 s after the command returned";
	EXPECT_EQ(read(inherited[0], &byte, 1), 0);
	close(inherited[0]);
}

TEST_F(TrackerTest, RunningTrackerGetsTheArgumentsRelativeToTheCommandsFolder)
{
	std::string first = MakeFolder("First");
	ASSERT_EQ(Open(first), 2);
	team_id team = TrackerTeam();
	std::string parent = MakeFolder("Parent");
	std::string child = MakeFolder("Parent/Child");
	CommandResult result = RunTracker({"Child"}, parent);
	EXPECT_EQ(result.status, 0) << result.errors;
	EXPECT_TRUE(Eventually([&] { return WindowShowing(RefFor(child)) == 3; }));
	EXPECT_EQ(TrackerTeam(), team);
	// Several folders at once open in their order.
	std::string x = MakeFolder("X"), y = MakeFolder("Y");
	EXPECT_EQ(RunTracker({x, y}).status, 0);
	EXPECT_TRUE(Eventually([&] { return WindowShowing(RefFor(y)) == 5; }));
	EXPECT_EQ(WindowShowing(RefFor(x)), 4);
}

// A Tracker killed outright leaves its registration behind, and may not
// even have ended when the next command runs: the command must not take
// it for the running Tracker, with folders or without.
TEST_F(TrackerTest, ACommandRightAfterTheTrackerWasKilledStartsANewOne)
{
	std::string folder = MakeFolder("Again");
	ASSERT_EQ(Open(folder), 2);
	for (int round = 0; round < 10; round++) {
		SCOPED_TRACE("round " + std::to_string(round));
		bool withFolder = round % 2 == 0;
		team_id killed = TrackerTeam();
		ASSERT_GT(killed, 0);
		kill(killed, SIGKILL);
		CommandResult result = RunTracker(withFolder ? std::vector<std::string>{folder}
			: std::vector<std::string>{});
		EXPECT_EQ(result.status, 0) << result.errors;
		ASSERT_TRUE(Eventually([&] {
			team_id team = TrackerTeam();
			return team > 0 && team != killed;
		})) << "no Tracker runs after the command";
		if (withFolder) {
			EXPECT_TRUE(Eventually([&] { return WindowShowing(RefFor(folder)) == 2; }));
		}
	}
}

// The command hands its folder over while the running Tracker is on its
// way out: whichever takes the folder (the old Tracker before its quit
// was decided, or none, so that the command starts a new one), a Tracker
// runs afterwards and shows it.
TEST_F(TrackerTest, ACommandWhileTheTrackerQuitsOpensItsFolderInANewOne)
{
	std::string folder = MakeFolder("Quitting");
	ASSERT_GT(Open(MakeFolder("First")), 0);
	for (int round = 0; round < 5; round++) {
		SCOPED_TRACE("round " + std::to_string(round));
		team_id quitting = TrackerTeam();
		ASSERT_GT(quitting, 0);
		ASSERT_EQ(BMessenger(kTrackerSignature, quitting).SendMessage(B_QUIT_REQUESTED), B_OK);
		CommandResult result = RunTracker({folder});
		EXPECT_EQ(result.status, 0) << result.errors;
		EXPECT_TRUE(Eventually([&] {
			team_id team = TrackerTeam();
			return team > 0 && team != quitting && WindowShowing(RefFor(folder)) > 0;
		})) << "the folder handed over to a quitting Tracker was not shown";
	}
}

TEST_F(TrackerTest, PathsThatAreNoFolderGiveOneLineEach)
{
	std::string file = testlib::ScratchHome() + "/plain file";
	std::ofstream(file) << "text";
	for (bool running : {false, true}) {
		SCOPED_TRACE(running ? "Tracker running" : "no Tracker running");
		if (running) {
			ASSERT_EQ(Open(MakeFolder("Open")), 2);
		}
		CommandResult result = RunTracker({"no such thing", file});
		EXPECT_EQ(result.status, 1);
		std::vector<std::string> lines = Lines(result.errors);
		ASSERT_EQ(lines.size(), 2u) << result.errors;
		EXPECT_NE(lines[0].find("\"no such thing\": no such folder"), std::string::npos) << lines[0];
		EXPECT_NE(lines[1].find("\"" + file + "\": not a folder"), std::string::npos) << lines[1];
		// Neither opened a window.
		EXPECT_EQ(ErrorOf(Ask(B_GET_PROPERTY, {"Path", "Poses"}, running ? 3 : 2)), B_BAD_INDEX);
	}
}

TEST_F(TrackerTest, WindowThreadsAreNamedAfterTheirFolders)
{
	std::string folder = MakeFolder("Docs");
	std::string longName(40, 'n');
	std::string longFolder = MakeFolder(longName);
	ASSERT_EQ(Open(folder), 2);
	ASSERT_EQ(Open(longFolder), 3);
	std::set<std::string> names = ThreadNames(TrackerTeam());
	EXPECT_EQ(names.count("w>Docs"), 1u);
	// "w>" and the name, cut to B_OS_NAME_LENGTH - 1 bytes.
	EXPECT_EQ(names.count("w>" + longName.substr(0, B_OS_NAME_LENGTH - 3)), 1u);
	// The windows that are never shown still run (they answer scripting),
	// and nothing of them is on screen.
	EXPECT_EQ(names.count("w>Desktop"), 1u);
	EXPECT_EQ(names.count("w>Tracker Status"), 1u);
	for (const char* title : {"Desktop", "Tracker Status"}) {
		EXPECT_EQ(testlib::CommandOutput(std::string("xdotool search --onlyvisible --name '^")
			+ title + "$' 2>/dev/null"), "") << title;
	}
	EXPECT_NE(testlib::CommandOutput("xdotool search --onlyvisible --name '^Docs$' 2>/dev/null"), "");
}

TEST_F(TrackerTest, WithoutADisplayTheTrackerStillAnswers)
{
	// A Tracker started where no X server can be reached: its windows
	// exist without showing, and scripting works as ever.
	std::string display = getenv("DISPLAY") != nullptr ? getenv("DISPLAY") : "";
	unsetenv("DISPLAY");
	std::string folder = MakeFolder("Headless");
	std::ofstream(folder + "/entry") << "x";
	int32 index = Open(folder);
	setenv("DISPLAY", display.c_str(), 1);
	ASSERT_EQ(index, 2);
	EXPECT_TRUE(WaitForPoseCount(2, 1));
	EXPECT_EQ(ErrorOf(Ask(B_GET_PROPERTY, {"Path", "Poses"}, 1)), B_OK);
}
