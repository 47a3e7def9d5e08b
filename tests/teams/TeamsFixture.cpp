/*
 * Runs helper programs as child processes over pipes, and reads the journal file through which
 * launched applications report what happened to them. SetUp picks a new journal path, puts it in
 * TEAMS_JOURNAL and links the test applications into the user's folder, so it has to come before a
 * launch. LaunchPeer starts an application through be_roster and then polls by way of WaitFor,
 * Find and Journal, which read the file again on each round. TearDown looks teams up by signature
 * and kills them, so that one test's applications do not run on into the next.
 */
#include "TeamsFixture.h"

#include <List.h>
#include <Roster.h>

#include <ScratchHome.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace teams {
namespace {

// The limit holds for one whole call of ReadLine, Wait or WaitFor, not for each poll inside it.
constexpr auto kPatience = std::chrono::seconds(10);

bool ReadyWithin(int fd, std::chrono::steady_clock::time_point deadline)
{
	// The time left is worked out from a fixed deadline, so many small reads cannot stretch the
	// limit. A negative count must not reach poll, which would take it as no timeout.
	auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
		deadline - std::chrono::steady_clock::now());
	struct pollfd watched = { fd, POLLIN, 0 };
	return left.count() > 0 && poll(&watched, 1, int(left.count())) > 0;
}

} // namespace

std::string HelperProgram(const std::string& name)
{
	return std::string(TEAMS_HELPER_DIR) + "/" + name;
}

std::string UserAppsFolder()
{
	std::string folder = std::string(getenv("XDG_DATA_HOME")) + "/be/apps";
	std::filesystem::create_directories(folder);
	return folder;
}

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
	const std::string& cwd)
{
	int input[2], output[2], errors[2];
	if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0
		|| pipe2(errors, O_CLOEXEC) != 0) {
		return;
	}
	// The copy gives execv writable strings, and it must outlive the pointers into it. Both are
	// built before the fork, so the child need not build them.
	std::vector<std::string> arguments = argv;
	std::vector<char*> pointers;
	for (std::string& argument : arguments)
		pointers.push_back(argument.data());
	pointers.push_back(nullptr);
	fPid = fork();
	if (fPid == 0) {
		// The copies made by dup2 stay open across exec while the O_CLOEXEC originals close.
		// Otherwise the program would hold the write end of its own input and never see its end
		// after CloseInput.
		dup2(input[0], 0);
		dup2(output[1], 1);
		dup2(errors[1], 2);
		for (const std::string& variable : environment)
			putenv(const_cast<char*>(variable.c_str()));
		if (!cwd.empty() && chdir(cwd.c_str()) != 0)
			_exit(126);
		execv(pointers[0], pointers.data());
		_exit(127);
	}
	// While the parent kept these write ends open, reads of the program's output could never reach
	// end of file.
	close(input[0]);
	close(output[1]);
	close(errors[1]);
	fInput = input[1];
	fOutput = output[0];
	fErrors = errors[0];
}

Process::~Process()
{
	// Once Wait has reaped the child, its pid may belong to another process and must not be
	// signalled.
	if (fPid > 0 && !fReaped) {
		kill(fPid, SIGKILL);
		waitpid(fPid, nullptr, 0);
	}
	CloseInput();
	if (fOutput >= 0)
		close(fOutput);
	if (fErrors >= 0)
		close(fErrors);
}

std::string Process::ReadLine()
{
	auto deadline = std::chrono::steady_clock::now() + kPatience;
	for (;;) {
		// One read may bring several lines: "a\nb\n" returns "a" now, and "b" comes from fPending
		// on the next call without touching the pipe.
		size_t end = fPending.find('\n');
		if (end != std::string::npos) {
			std::string line = fPending.substr(0, end);
			fPending.erase(0, end + 1);
			return line;
		}
		char buffer[256];
		if (!ReadyWithin(fOutput, deadline))
			return std::string();
		ssize_t got = read(fOutput, buffer, sizeof(buffer));
		if (got <= 0)
			return std::string();
		fPending.append(buffer, size_t(got));
	}
}

std::string Process::ReadErrors()
{
	std::string text;
	char buffer[256];
	ssize_t got;
	// This blocks until the last write end of the pipe is closed, so call it when the program has
	// ended or is about to.
	while ((got = read(fErrors, buffer, sizeof(buffer))) > 0)
		text.append(buffer, size_t(got));
	return text;
}

void Process::CloseInput()
{
	if (fInput >= 0)
		close(fInput);
	// The destructor calls this again, and the -1 keeps it from closing a number that has since
	// been reused.
	fInput = -1;
}

int Process::Wait()
{
	auto deadline = std::chrono::steady_clock::now() + kPatience;
	while (std::chrono::steady_clock::now() < deadline) {
		int status;
		pid_t done = waitpid(fPid, &status, WNOHANG);
		if (done == fPid) {
			fReaped = true;
			// An exit with 3 gives 3, and a death by SIGKILL (9) gives 137.
			return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	return -1;
}

void TeamsTest::SetUp()
{
	const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
	fJournal = testlib::MakeScratchDir(std::string(test->test_suite_name()) + "-" + test->name())
		+ "/journal";
	setenv("TEAMS_JOURNAL", fJournal.c_str(), 1);
	std::string apps = UserAppsFolder();
	for (const char* name : { "test_teams_single", "test_teams_multiple", "test_teams_exclusive" }) {
		std::string link = apps + "/" + name;
		// lstat sees the link itself, so one left by an earlier test of this program is kept;
		// symlink would fail on an existing name.
		struct stat st;
		if (lstat(link.c_str(), &st) != 0) {
			ASSERT_EQ(symlink(HelperProgram(name).c_str(), link.c_str()), 0);
		}
	}
}

void TeamsTest::TearDown()
{
	for (const char* signature : { kSingle, kMultiple, kExclusive, kUrlHandler }) {
		BList teams;
		be_roster->GetAppList(signature, &teams);
		for (int32 i = 0; i < teams.CountItems(); i++)
			kill(pid_t(reinterpret_cast<intptr_t>(teams.ItemAt(i))), SIGKILL);
	}
}

std::vector<std::string> TeamsTest::Journal() const
{
	std::vector<std::string> lines;
	// A journal that does not exist yet reads as no lines, so waiting may begin before the first
	// event is written.
	std::ifstream in(fJournal);
	std::string line;
	while (std::getline(in, line))
		lines.push_back(line);
	return lines;
}

int TeamsTest::Find(const std::string& event, team_id team) const
{
	std::vector<std::string> lines = Journal();
	for (size_t i = 0; i < lines.size(); i++) {
		size_t space = lines[i].find(' ');
		if (space == std::string::npos)
			continue;
		// For "42 ready" the team is the text before the blank, compared whole, so team 4 does not
		// match. The event is compared as a prefix.
		bool teamMatches = team < 0 || lines[i].compare(0, space, std::to_string(team)) == 0;
		if (teamMatches && lines[i].compare(space + 1, event.size(), event) == 0)
			return int(i);
	}
	return -1;
}

int TeamsTest::WaitFor(const std::string& event, team_id team) const
{
	auto deadline = std::chrono::steady_clock::now() + kPatience;
	for (;;) {
		int index = Find(event, team);
		if (index >= 0 || std::chrono::steady_clock::now() > deadline)
			return index;
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
}

team_id TeamsTest::LaunchPeer(const char* signature)
{
	team_id team = -1;
	EXPECT_EQ(be_roster->Launch(signature, (BMessage*)nullptr, &team), B_OK);
	// EXPECT is used because gtest's ASSERT macros return without a value, which a method
	// returning a team cannot do.
	EXPECT_GE(WaitFor("ready", team), 0) << "team " << team << " never got ready";
	return team;
}

} // namespace teams
