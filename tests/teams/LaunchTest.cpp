// Launching by signature and the roster's view of running applications:
// a new team gets its launch messages before B_READY_TO_RUN and outlives
// its launcher; single and exclusive launch hand over to the running team,
// from the roster as from a shell, and racing launches end with one team.
#include "TeamsFixture.h"

#include <AppFileInfo.h>
#include <Entry.h>
#include <List.h>
#include <Message.h>
#include <Messenger.h>
#include <Path.h>
#include <Roster.h>

#include <ScratchHome.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

using namespace teams;

namespace {

int32 CountTeams(const char* signature)
{
	BList teams;
	be_roster->GetAppList(signature, &teams);
	return teams.CountItems();
}

std::string ProgramOf(const char* signature)
{
	return HelperProgram(std::string("test_teams_") + (strrchr(signature, '-') + 1));
}

class LaunchTest : public TeamsTest {};

TEST_F(LaunchTest, LaunchMessagesArriveBeforeReadyToRunInOrder)
{
	std::string file = testlib::MakeScratchDir("launch-refs") + "/document";
	ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(file).parent_path()));
	{ std::ofstream(file) << "x"; }
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(file.c_str(), &ref), B_OK);
	BMessage refs(B_REFS_RECEIVED), custom('lnch');
	refs.AddRef("refs", &ref);
	custom.AddString("text", "second");
	BList messages;
	messages.AddItem(&refs);
	messages.AddItem(&custom);

	team_id team = -1;
	ASSERT_EQ(be_roster->Launch(kMultiple, &messages, &team), B_OK);
	ASSERT_GT(team, 0);
	int ready = WaitFor("ready", team);
	ASSERT_GE(ready, 0);
	int refsLine = Find("refs " + file, team);
	int customLine = Find("msg lnch second", team);
	EXPECT_GE(refsLine, 0);
	EXPECT_GT(customLine, refsLine);
	EXPECT_GT(ready, customLine);
}

TEST_F(LaunchTest, ArgvLaunchBecomesArgvReceivedWithTheLaunchersFolder)
{
	team_id team = -1;
	const char* args[] = { "one", "two" };
	ASSERT_EQ(be_roster->Launch(kMultiple, 2, args, &team), B_OK);
	char cwd[PATH_MAX];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	int argv = WaitFor("argv one two (cwd " + std::string(cwd) + ")", team);
	EXPECT_GE(argv, 0);
	EXPECT_GT(WaitFor("ready", team), argv);
}

TEST_F(LaunchTest, TheNewTeamOutlivesItsLauncher)
{
	Process launcher({ HelperProgram("test_teams_launcher"), kMultiple });
	std::string line = launcher.ReadLine();
	int status = B_ERROR, team = -1;
	ASSERT_EQ(sscanf(line.c_str(), "%d %d", &status, &team), 2) << line;
	ASSERT_EQ(status, B_OK);
	EXPECT_GE(WaitFor("msg lnch from launcher", team), 0);
	EXPECT_NE(getsid(team), getsid(0));

	kill(launcher.Pid(), SIGKILL);
	launcher.Wait();
	BMessage ping('ping'), reply;
	ASSERT_EQ(BMessenger(kMultiple, team).SendMessage(&ping, &reply), B_OK);
	EXPECT_EQ(reply.what, uint32('pong'));
}

TEST_F(LaunchTest, MultipleLaunchStartsATeamEachTime)
{
	team_id first = LaunchPeer(kMultiple);
	team_id second = LaunchPeer(kMultiple);
	EXPECT_NE(first, second);
	EXPECT_EQ(CountTeams(kMultiple), 2);
}

struct HandOverCase {
	const char* signature;
	// Whether a copy of the executable, started from a shell, runs beside
	// the running team (single launch is per executable file).
	bool copyRunsBeside;
};

class HandOverTest : public TeamsTest, public testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOverTest, ARunningTeamGetsTheMessagesAndArgvOfLaterLaunches)
{
	const char* signature = GetParam().signature;
	team_id running = LaunchPeer(signature);

	BMessage message('lnch');
	message.AddString("text", "handed over");
	team_id team = -1;
	EXPECT_EQ(be_roster->Launch(signature, &message, &team), B_ALREADY_RUNNING);
	EXPECT_EQ(team, running);
	EXPECT_GE(WaitFor("msg lnch handed over", running), 0);

	const char* args[] = { "/some/folder" };
	team = -1;
	EXPECT_EQ(be_roster->Launch(signature, 1, args, &team), B_ALREADY_RUNNING);
	EXPECT_EQ(team, running);
	EXPECT_GE(WaitFor("argv /some/folder", running), 0);
	EXPECT_EQ(CountTeams(signature), 1);
}

TEST_P(HandOverTest, AProgramStartedFromAShellForwardsItsArgvAndEnds)
{
	const char* signature = GetParam().signature;
	team_id running = LaunchPeer(signature);
	std::string folder = testlib::MakeScratchDir("shell-cwd");
	Process shell({ ProgramOf(signature), "Tracker-like", "argument" }, {}, folder);
	EXPECT_EQ(shell.Wait(), 0);
	EXPECT_GE(WaitFor("argv Tracker-like argument (cwd " + folder + ")", running), 0);
	EXPECT_EQ(CountTeams(signature), 1);

	// A copy is another executable file.
	std::string copy = testlib::MakeScratchDir("copy") + "/peer-copy";
	std::filesystem::copy_file(ProgramOf(signature), copy);
	Process second({ copy, "from the copy" });
	if (GetParam().copyRunsBeside) {
		EXPECT_GE(WaitFor("ready", second.Pid()), 0);
		EXPECT_EQ(CountTeams(signature), 2);
	} else {
		EXPECT_EQ(second.Wait(), 0);
		EXPECT_GE(WaitFor("argv from the copy", running), 0);
		EXPECT_EQ(CountTeams(signature), 1);
	}
}

// Arguments that all name entries are opened, the way a desktop opens
// folders with an application: refs, relative ones against the folder the
// launch came from, from a shell and through the roster alike.
TEST_P(HandOverTest, ArgumentsThatNameEntriesArriveAsRefs)
{
	const char* signature = GetParam().signature;
	team_id running = LaunchPeer(signature);
	std::string folder = testlib::MakeScratchDir("entries");
	std::filesystem::create_directories(folder + "/Sub folder");
	std::filesystem::create_directory_symlink("Sub folder", folder + "/link");
	{ std::ofstream(folder + "/file"); }
	Process shell({ ProgramOf(signature), "Sub folder", folder + "/file", "link" }, {}, folder);
	EXPECT_EQ(shell.Wait(), 0);
	int first = WaitFor("refs " + folder + "/Sub folder", running);
	EXPECT_GE(first, 0);
	EXPECT_GT(WaitFor("refs " + folder + "/file", running), first);
	// A link is handed on as the link.
	EXPECT_GT(WaitFor("refs " + folder + "/link", running), first);

	const std::string absolute = folder + "/Sub folder";
	const char* args[] = { absolute.c_str() };
	team_id team = -1;
	EXPECT_EQ(be_roster->Launch(signature, 1, args, &team), B_ALREADY_RUNNING);
	EXPECT_GE(WaitFor("refs " + absolute, running), first);

	// One argument that names nothing keeps the whole line as argv.
	Process mixed({ ProgramOf(signature), "Sub folder", "no such entry" }, {}, folder);
	EXPECT_EQ(mixed.Wait(), 0);
	EXPECT_GE(WaitFor("argv Sub folder no such entry (cwd " + folder + ")", running), 0);
	EXPECT_EQ(CountTeams(signature), 1);
}

TEST_P(HandOverTest, RacingLaunchesEndWithOneTeam)
{
	const char* signature = GetParam().signature;
	std::vector<std::unique_ptr<Process>> launchers, shells;
	for (int i = 0; i < 3; i++) {
		launchers.push_back(std::make_unique<Process>(std::vector<std::string>{
			HelperProgram("test_teams_launcher"), signature }));
		shells.push_back(std::make_unique<Process>(std::vector<std::string>{
			ProgramOf(signature) }));
	}
	std::set<int> teams;
	for (auto& launcher : launchers) {
		int status = B_ERROR, team = -1;
		std::string line = launcher->ReadLine();
		ASSERT_EQ(sscanf(line.c_str(), "%d %d", &status, &team), 2) << line;
		EXPECT_TRUE(status == B_OK || status == B_ALREADY_RUNNING) << status;
		teams.insert(team);
	}
	ASSERT_EQ(CountTeams(signature), 1);
	team_id instance = be_roster->TeamFor(signature);
	EXPECT_EQ(teams, std::set<int>{ instance });
	// Every shell but the one that may have become the instance gave way.
	for (auto& shell : shells) {
		if (shell->Pid() != instance) {
			EXPECT_EQ(shell->Wait(), 0);
		}
	}
}

// The team whose journal line this is.
team_id TeamOfLine(const std::string& line)
{
	return team_id(atoi(line.c_str()));
}

bool Alive(team_id team)
{
	return kill(team, 0) == 0;
}

// A launch right after the running team was killed finds its registration
// still there (the team may not even have ended yet): the message must
// reach a team that runs, not the one on its way out. Launches alternate
// between the roster and the program started from a shell, which gives way
// only to a team that took its argv and runs itself otherwise.
TEST_P(HandOverTest, ALaunchRightAfterTheRunningTeamWasKilledReachesARunningTeam)
{
	const char* signature = GetParam().signature;
	team_id running = LaunchPeer(signature);
	std::vector<std::unique_ptr<Process>> shells;
	// The team that got the launch's text, or -1.
	auto launch = [&](int round) -> team_id {
		std::string text = "round" + std::to_string(round);
		if (round % 2 == 1) {
			shells.push_back(std::make_unique<Process>(std::vector<std::string>{
				ProgramOf(signature), text }));
			int line = WaitFor("argv " + text);
			return line < 0 ? -1 : TeamOfLine(Journal()[size_t(line)]);
		}
		BMessage message('lnch');
		message.AddString("text", text.c_str());
		team_id team = -1;
		status_t status = be_roster->Launch(signature, &message, &team);
		EXPECT_TRUE(status == B_OK || status == B_ALREADY_RUNNING) << strerror(status);
		if (team == running)
			return team;
		return WaitFor("msg lnch " + text, team) >= 0 ? team : -1;
	};
	for (int round = 0; round < 100; round++) {
		SCOPED_TRACE("round " + std::to_string(round));
		kill(running, SIGKILL);
		team_id team = launch(round);
		ASSERT_GT(team, 0) << "the launch went nowhere";
		ASSERT_NE(team, running) << "handed to the killed team";
		ASSERT_TRUE(Alive(team));
		running = team;
	}
	EXPECT_EQ(CountTeams(signature), 1);
}

// Launches handed over while the running team's quit is on its way: one
// that it took before its quit was decided but had not dispatched yet, and
// one that comes after, while the team still finishes its last messages.
// Both reach a new team.
TEST_P(HandOverTest, ALaunchHandedToATeamThatQuitsStartsANewOne)
{
	const char* signature = GetParam().signature;
	team_id running = LaunchPeer(signature);
	std::string folder = testlib::MakeScratchDir("quitting");
	std::string first = folder + "/first", second = folder + "/second";
	BMessenger peer(signature, running);
	BMessage stall('stal');
	stall.AddString("until", first.c_str());
	ASSERT_EQ(peer.SendMessage(&stall), B_OK);
	ASSERT_GE(WaitFor("stalled " + first, running), 0);
	// Behind the stall: the quit, then another stall the team handles
	// after it has decided to quit.
	ASSERT_EQ(peer.SendMessage(B_QUIT_REQUESTED), B_OK);
	stall.ReplaceString("until", second.c_str());
	ASSERT_EQ(peer.SendMessage(&stall), B_OK);

	BMessage early('lnch');
	early.AddString("text", "before the quit");
	team_id team = -1;
	ASSERT_EQ(be_roster->Launch(signature, &early, &team), B_ALREADY_RUNNING);
	EXPECT_EQ(team, running);

	{ std::ofstream(first) << "go"; }
	ASSERT_GE(WaitFor("stalled " + second, running), 0);
	int moved = WaitFor("msg lnch before the quit");
	ASSERT_GE(moved, 0) << "the launch the quitting team had taken was lost";
	team_id successor = TeamOfLine(Journal()[size_t(moved)]);
	EXPECT_NE(successor, running);
	// The old team, still finishing, is no longer registered.
	EXPECT_EQ(be_roster->TeamFor(signature), successor);
	EXPECT_EQ(CountTeams(signature), 1);

	BMessage late('lnch');
	late.AddString("text", "after the quit");
	team = -1;
	ASSERT_EQ(be_roster->Launch(signature, &late, &team), B_ALREADY_RUNNING);
	EXPECT_EQ(team, successor);
	EXPECT_GE(WaitFor("msg lnch after the quit", successor), 0);
	EXPECT_EQ(Find("msg lnch", running), -1);

	{ std::ofstream(second) << "go"; }
	EXPECT_GE(WaitFor("quit", running), 0);
	EXPECT_EQ(be_roster->TeamFor(signature), successor);
}

INSTANTIATE_TEST_SUITE_P(Launch, HandOverTest,
	testing::Values(HandOverCase{ kSingle, true }, HandOverCase{ kExclusive, false }),
	[](const auto& info) { return std::string(strrchr(info.param.signature, '-') + 1); });

TEST_F(LaunchTest, TheRosterKnowsTheRunningTeams)
{
	team_id team = LaunchPeer(kSingle);
	EXPECT_TRUE(be_roster->IsRunning(kSingle));
	EXPECT_TRUE(be_roster->IsRunning("Application/X-Vnd.Test-Teams-Single"));
	EXPECT_EQ(be_roster->TeamFor(kSingle), team);

	app_info info;
	ASSERT_EQ(be_roster->GetAppInfo(kSingle, &info), B_OK);
	EXPECT_EQ(info.team, team);
	EXPECT_EQ(info.thread, team);
	EXPECT_EQ(info.flags & B_LAUNCH_MASK, uint32(B_SINGLE_LAUNCH));
	EXPECT_STREQ(info.signature, kSingle);
	EXPECT_STREQ(BPath(&info.ref).Path(), HelperProgram("test_teams_single").c_str());

	app_info byTeam;
	ASSERT_EQ(be_roster->GetRunningAppInfo(team, &byTeam), B_OK);
	EXPECT_STREQ(byTeam.signature, kSingle);
	EXPECT_EQ(byTeam.ref, info.ref);
	EXPECT_TRUE(be_roster->IsRunning(&info.ref));
	EXPECT_EQ(be_roster->TeamFor(&info.ref), team);

	BList all;
	be_roster->GetAppList(&all);
	EXPECT_GE(all.IndexOf(reinterpret_cast<void*>(intptr_t(team))), 0);

	entry_ref found;
	ASSERT_EQ(be_roster->FindApp(kSingle, &found), B_OK);
	EXPECT_EQ(BPath(&found).Path(), UserAppsFolder() + "/test_teams_single");

	ASSERT_EQ(BMessenger(kSingle).SendMessage(B_QUIT_REQUESTED), B_OK);
	EXPECT_GE(WaitFor("quit", team), 0);
	for (int i = 0; i < 500 && be_roster->IsRunning(kSingle); i++)
		usleep(10000);
	EXPECT_FALSE(be_roster->IsRunning(kSingle));
	EXPECT_EQ(be_roster->GetRunningAppInfo(team, &byTeam), B_BAD_TEAM_ID);
}

TEST_F(LaunchTest, AnUnknownSignatureIsNotFound)
{
	const char* unknown = "application/x-vnd.test-teams-unknown";
	team_id team = 1234;
	EXPECT_EQ(be_roster->Launch(unknown, (BMessage*)nullptr, &team), B_LAUNCH_FAILED_APP_NOT_FOUND);
	EXPECT_EQ(team, 1234);
	entry_ref ref;
	EXPECT_EQ(be_roster->FindApp(unknown, &ref), B_LAUNCH_FAILED_APP_NOT_FOUND);
	EXPECT_FALSE(be_roster->IsRunning(unknown));
	EXPECT_LT(be_roster->TeamFor(unknown), 0);
	app_info info;
	EXPECT_EQ(be_roster->GetAppInfo(unknown, &info), B_ERROR);
}

TEST_F(LaunchTest, TheUsersApplicationShadowsThePlatformsOwn)
{
	entry_ref ref;
	ASSERT_EQ(be_roster->FindApp(kUrlHandler, &ref), B_OK);
	EXPECT_EQ(BPath(&ref).Path(), testlib::BuiltProgram("UrlHandler"));

	std::string recorder = UserAppsFolder() + "/url-recorder";
	ASSERT_EQ(symlink(HelperProgram("test_teams_recorder").c_str(), recorder.c_str()), 0);
	ASSERT_EQ(be_roster->FindApp(kUrlHandler, &ref), B_OK);
	EXPECT_EQ(BPath(&ref).Path(), recorder);
	const char* args[] = { "https://example.org/" };
	team_id team = -1;
	EXPECT_EQ(be_roster->Launch(kUrlHandler, 1, args, &team), B_OK);
	EXPECT_GE(WaitFor("argv https://example.org/", team), 0);
	unlink(recorder.c_str());
}

TEST_F(LaunchTest, AnExecutableRefLaunchesThatFile)
{
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(ProgramOf(kMultiple).c_str(), &ref), B_OK);
	BMessage message('lnch');
	message.AddString("text", "by ref");
	team_id team = -1;
	ASSERT_EQ(be_roster->Launch(&ref, &message, &team), B_OK);
	EXPECT_GE(WaitFor("msg lnch by ref", team), 0);
}

} // namespace
