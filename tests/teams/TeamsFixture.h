// Shared pieces of the tests between teams: the journal the test
// applications write, child processes, and the user's applications folder
// where the tests put those applications.
#ifndef TESTS_TEAMS_TEAMS_FIXTURE_H
#define TESTS_TEAMS_TEAMS_FIXTURE_H

#include <OS.h>

#include <gtest/gtest.h>

#include <sys/types.h>

#include <string>
#include <vector>

namespace teams {

inline constexpr char kSingle[] = "application/x-vnd.test-teams-single";
inline constexpr char kMultiple[] = "application/x-vnd.test-teams-multiple";
inline constexpr char kExclusive[] = "application/x-vnd.test-teams-exclusive";
inline constexpr char kUrlHandler[] = "application/x-vnd.Be.URL.http";

// A helper program of this folder's build, by name.
std::string HelperProgram(const std::string& name);
// $XDG_DATA_HOME/be/apps, created.
std::string UserAppsFolder();

// A program run with pipes on its standard streams; killed and reaped
// when the object goes, unless it ended before.
class Process {
public:
	explicit Process(const std::vector<std::string>& argv,
		const std::vector<std::string>& environment = {}, const std::string& cwd = "");
	~Process();
	Process(const Process&) = delete;
	Process& operator=(const Process&) = delete;

	pid_t Pid() const { return fPid; }
	// The next line of standard output (empty at its end or after 10 s).
	std::string ReadLine();
	std::string ReadErrors();
	void CloseInput();
	// The exit status, or -1 if it did not end within 10 s.
	int Wait();

private:
	pid_t fPid = -1;
	int fInput = -1;
	int fOutput = -1;
	int fErrors = -1;
	bool fReaped = false;
	std::string fPending;
};

class TeamsTest : public ::testing::Test {
protected:
	// A fresh journal (TEAMS_JOURNAL) and the test applications in the
	// user's applications folder.
	void SetUp() override;
	// Ends every team of the test signatures that runs.
	void TearDown() override;

	std::vector<std::string> Journal() const;
	// Waits up to 10 s for a line of team (any team for -1) that starts
	// with event; its index in the journal, or -1.
	int WaitFor(const std::string& event, team_id team = -1) const;
	int Find(const std::string& event, team_id team = -1) const;
	// Launches a test application with no message; its team.
	team_id LaunchPeer(const char* signature);

	std::string fJournal;
};

} // namespace teams

#endif
