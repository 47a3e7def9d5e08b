/*
 * Runs the Tracker as a separate process and drives it from a test through scripting messages. A
 * test launches it on a folder, polls until a window shows that folder, then passes that window's
 * index to the calls that query, select, choose menu items or close. Those calls share one
 * synchronous send, which records a failed delivery as a test failure. The Tracker does its work
 * in its own time, so states are polled against a deadline instead of read once.
 */
#include "TrackerFixture.h"

#include <Directory.h>
#include <Messenger.h>
#include <Roster.h>

#include <ScratchHome.h>
#include <Xvfb.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace tracker_test {

// The condition runs at least once, even with a limit of zero, and must bear being called
// repeatedly. The limit is checked only between calls, so a slow condition can overrun it.
bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
	auto deadline = std::chrono::steady_clock::now() + limit;
	while (!done()) {
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return true;
}

std::set<std::string> NamesIn(const BMessage& reply)
{
	std::set<std::string> names;
	entry_ref ref;
	// The first index without a ref ends the loop, so a reply without results gives an empty set.
	// Only leaf names are kept: equal names from different folders count once.
	for (int32 i = 0; reply.FindRef("result", i, &ref) == B_OK; i++)
		names.insert(ref.name);
	return names;
}

int32 ErrorOf(const BMessage& reply)
{
	int32 error;
	// 12345 marks a reply without an "error" field, which must not pass for B_OK.
	return reply.FindInt32("error", &error) == B_OK ? error : 12345;
}

bool HasResult(const BMessage& reply)
{
	return reply.HasData("result", B_ANY_TYPE);
}

namespace {

// Ended, or a zombie its new parent (init) has not reaped yet.
bool has_ended(pid_t pid)
{
	// Signal 0 delivers nothing and only probes the pid. A zombie still answers it, hence the look
	// at its state below.
	if (kill(pid, 0) != 0)
		return true;
	std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
	std::string line;
	std::getline(stat, line);
	// The state letter follows the parenthesised command name, which may itself contain ")". In
	// "42 (a) b) Z" the last one is at 8, so the state is at 10.
	size_t close = line.rfind(')');
	return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

} // namespace

void TrackerTest::SetUp()
{
	std::string error;
	if (!testlib::StartXvfb(&error)) {
		// These macros return from this method only; a derived SetUp has to check for a skip or
		// failure before going on.
		const char* ci = getenv("CI");
		if (ci != nullptr && strcmp(ci, "true") == 0)
			FAIL() << "no Xvfb: " << error;
		GTEST_SKIP() << error;
	}
}

void TrackerTest::TearDown()
{
	team_id team = TrackerTeam();
	if (team < 0)
		return;
	BMessenger tracker(kTrackerSignature);
	BMessage reply;
	tracker.SendMessage(new BMessage(B_QUIT_REQUESTED), &reply, 2000000, 5000000);
	// The process is watched, not the reply; one still alive after 5 s is killed so that it cannot
	// linger into the next test.
	if (!Eventually([team] { return has_ended(team); }, std::chrono::milliseconds(5000)))
		kill(team, SIGKILL);
}

CommandResult TrackerTest::RunTracker(const std::vector<std::string>& arguments,
	const std::string& cwd)
{
	CommandResult result;
	std::string errorsPath = testlib::ScratchHome() + "/tracker-command-errors";
	std::vector<std::string> argv = {testlib::BuiltProgram("Tracker")};
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	std::vector<char*> raw;
	// The pointers lead into argv's strings, so argv must stay unchanged until the spawn.
	for (std::string& argument : argv)
		raw.push_back(argument.data());
	raw.push_back(nullptr);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	// A file, not a pipe: the Tracker the command starts keeps the stream.
	posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsPath.c_str(),
		O_WRONLY | O_CREAT | O_TRUNC, 0600);
	if (!cwd.empty())
		posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
	auto started = std::chrono::steady_clock::now();
	pid_t pid;
	int spawned = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (spawned != 0) {
		ADD_FAILURE() << "cannot run " << raw[0] << ": " << strerror(spawned);
		return result;
	}
	int status = 0;
	// WNOHANG makes waitpid return 0 while the child runs, which keeps the deadline in force.
	bool ended = Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; },
		std::chrono::milliseconds(15000));
	result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
	if (!ended) {
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
		ADD_FAILURE() << "the Tracker command did not return within 15 s";
		return result;
	}
	// Death by a signal is reported as shells do: SIGKILL (9) gives 137.
	result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	std::ifstream file(errorsPath);
	std::stringstream text;
	text << file.rdbuf();
	result.errors = text.str();
	return result;
}

int32 TrackerTest::Open(const std::string& folder)
{
	CommandResult result = RunTracker({folder});
	EXPECT_EQ(result.status, 0) << result.errors;
	entry_ref ref = RefFor(folder);
	int32 index = -1;
	// The command can return before its window is up. If none appears in time, the index stays -1.
	Eventually([&] { return (index = WindowShowing(ref)) > 0; });
	return index;
}

BMessage TrackerTest::Ask(uint32 what, std::initializer_list<const char*> properties,
	int32 window)
{
	BMessage request(what);
	// Specifiers go from the innermost outwards: {"Selection", "Poses"} asks for the Selection of
	// the Poses of the window.
	for (const char* property : properties)
		request.AddSpecifier(property);
	request.AddSpecifier("Window", window);
	return Send(request);
}

int32 TrackerTest::Choose(int32 window, const char* menu, const char* item)
{
	BMessage request(B_EXECUTE_PROPERTY);
	request.AddSpecifier("MenuItem", item);
	request.AddSpecifier("Menu", menu);
	request.AddSpecifier("MenuBar");
	request.AddSpecifier("Window", window);
	return ErrorOf(Send(request));
}

int32 TrackerTest::Select(int32 window, const std::vector<std::string>& paths)
{
	BMessage request(B_SET_PROPERTY);
	for (const std::string& path : paths) {
		entry_ref ref = RefFor(path);
		request.AddRef("data", &ref);
	}
	request.AddSpecifier("Selection");
	request.AddSpecifier("Poses");
	request.AddSpecifier("Window", window);
	return ErrorOf(Send(request));
}

BRect TrackerTest::PosesFrame(int32 window, BRect frame)
{
	BMessage request(B_GET_PROPERTY);
	request.AddSpecifier("Frame");
	request.AddSpecifier("View", "PoseScroll");
	request.AddSpecifier("Window", window);
	BMessage reply = Send(request);
	BRect scroll;
	EXPECT_EQ(reply.FindRect("result", &scroll), B_OK) << "no frame of the icon view";
	// Only the top moves: a frame top of 100 and a scroll view starting at 20 give 120.
	frame.top += scroll.top;
	return frame;
}

BMessage TrackerTest::Send(BMessage& request)
{
	BMessage reply;
	BMessenger tracker(kTrackerSignature);
	// Timeouts are in microseconds: 5 s to deliver, 10 s for the reply.
	status_t status = tracker.SendMessage(&request, &reply, 5000000, 10000000);
	EXPECT_EQ(status, B_OK) << "sending to the Tracker: " << strerror(status);
	return reply;
}

int32 TrackerTest::WindowShowing(const entry_ref& folder, int32 highest)
{
	for (int32 i = 1; i <= highest; i++) {
		BMessage reply = Ask(B_GET_PROPERTY, {"Path", "Poses"}, i);
		entry_ref shown;
		// The first index that yields no folder ends the search, so later windows are not asked.
		if (reply.FindRef("result", &shown) != B_OK)
			return -1;
		if (shown == folder)
			return i;
	}
	return -1;
}

int32 TrackerTest::PoseCount(int32 window)
{
	BMessage reply = Ask(B_COUNT_PROPERTIES, {"Entry", "Poses"}, window);
	int32 count;
	// -1 keeps a failed query apart from an empty folder's 0.
	return reply.FindInt32("result", &count) == B_OK ? count : -1;
}

bool TrackerTest::WaitForPoseCount(int32 window, int32 count)
{
	return Eventually([&] { return PoseCount(window) == count; });
}

void TrackerTest::CloseWindow(int32 window)
{
	BMessage request(B_QUIT_REQUESTED);
	request.AddSpecifier("Window", window);
	// Returning does not mean the window is gone; callers poll for that.
	Send(request);
}

team_id TrackerTest::TrackerTeam() const
{
	return be_roster->TeamFor(kTrackerSignature);
}

bool TrackerTest::TrackerRuns() const
{
	return be_roster->IsRunning(kTrackerSignature);
}

std::string TrackerTest::MakeFolder(const std::string& name)
{
	std::string path = testlib::ScratchHome() + "/" + name;
	EXPECT_EQ(mkdir(path.c_str(), 0755), 0) << path << ": " << strerror(errno);
	return path;
}

entry_ref TrackerTest::RefFor(const std::string& path)
{
	entry_ref ref;
	EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK) << path;
	return ref;
}

} // namespace tracker_test
