/*
 * Starts real programs with fork and execv, and asks the display and the Tracker what they show.
 * Program keeps the child's pid until it is reaped; its waits, like the closing of folder windows,
 * poll through WaitUntil. Window lists and places are parsed from the text that xdotool and
 * xwininfo print, while folder windows are reached by scripting messages.
 */
#include "ProductFixtures.h"

#include "Command.h"
#include "ScratchHome.h"
#include "ShapeFixtures.h"
#include "Wait.h"

#include <Entry.h>
#include <Message.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds within)
{
	return testlib::WaitUntil(condition, within);
}

Program::Program(const std::vector<std::string>& arguments, const std::string& folder,
	const std::vector<std::pair<std::string, std::string>>& environment)
	:
	fErrors(testlib::MakeScratchDir("stderr") + "/stderr"),
	fStarted(std::chrono::steady_clock::now())
{
	fPid = fork();
	if (fPid == 0) {
		// A child that cannot enter the folder ends with 126, and one whose execv fails with 127,
		// so both show up in Status(). _exit keeps the copied test process from running its exit
		// handlers.
		if (!folder.empty() && chdir(folder.c_str()) != 0)
			_exit(126);
		for (const auto& [name, value] : environment)
			setenv(name.c_str(), value.c_str(), 1);
		int errors = open(fErrors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		dup2(errors, 2);
		std::vector<char*> argv;
		for (const std::string& argument : arguments)
			argv.push_back(const_cast<char*>(argument.c_str()));
		argv.push_back(nullptr);
		// execv does not search PATH, so the first argument has to be the program's path.
		execv(argv[0], argv.data());
		_exit(127);
	}
}

Program::~Program()
{
	// The test for a positive pid matters: kill() with -1, which a failed fork leaves here, would
	// signal every process it may reach.
	if (fPid > 0 && !Ended(std::chrono::milliseconds(0))) {
		kill(fPid, SIGKILL);
		waitpid(fPid, nullptr, 0);
	}
}

bool Program::Ended(std::chrono::milliseconds within)
{
	return WaitUntil([this] {
		// Once reaped the pid is -1, so later calls answer true at once and fStatus keeps the exit
		// status.
		if (fPid <= 0)
			return true;
		if (waitpid(fPid, &fStatus, WNOHANG) != fPid)
			return false;
		fPid = -1;
		return true;
	}, within);
}

int Program::Status() const
{
	return WIFEXITED(fStatus) ? WEXITSTATUS(fStatus) : -1;
}

std::string Program::Errors() const
{
	return FileData(fErrors);
}

bool Program::ErrorsHave(const std::string& text) const
{
	return WaitUntil([&] { return Errors().find(text) != std::string::npos; });
}

std::vector<std::string> VisibleWindows(const std::string& title)
{
	// xdotool takes the name as a regular expression; the anchors keep "Look" from finding "Look
	// 2".
	std::istringstream ids(testlib::CommandOutput(
		"xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null"));
	std::vector<std::string> found;
	for (std::string id; ids >> id;)
		found.push_back(id);
	return found;
}

Geometry WindowGeometry(const std::string& id)
{
	Geometry geometry;
	std::istringstream lines(testlib::CommandOutput("xdotool getwindowgeometry --shell " + id));
	for (std::string line; std::getline(lines, line);) {
		size_t equals = line.find('=');
		if (equals == std::string::npos)
			continue;
		const std::string key = line.substr(0, equals);
		const int value = atoi(line.c_str() + equals + 1);
		if (key == "X")
			geometry.x = value;
		else if (key == "Y")
			geometry.y = value;
		else if (key == "WIDTH")
			geometry.width = value;
		else if (key == "HEIGHT")
			geometry.height = value;
	}
	return geometry;
}

Geometry WindowInside(const std::string& title)
{
	Geometry g;
	std::string id = testlib::CommandOutput("xdotool search --onlyvisible --name '^" + title
		+ "$' 2>/dev/null | tail -n 1");
	if (id.empty())
		return g;
	std::istringstream info(testlib::CommandOutput("xwininfo -id " + id));
	for (std::string line; std::getline(info, line);) {
		auto value = [&](const char* key, int* to) {
			size_t at = line.find(key);
			if (at != std::string::npos)
				*to = atoi(line.c_str() + at + strlen(key));
		};
		value("Absolute upper-left X:", &g.x);
		value("Absolute upper-left Y:", &g.y);
		value("Width:", &g.width);
		value("Height:", &g.height);
	}
	return g;
}

// Window 1 is the Desktop: a folder window is at index 2.
bool HasFolderWindow()
{
	// Specifiers are resolved from the last one added: window 2, then its Poses, then their Path.
	BMessage request(B_GET_PROPERTY);
	request.AddSpecifier("Path");
	request.AddSpecifier("Poses");
	request.AddSpecifier("Window", 2);
	BMessage reply;
	entry_ref shown;
	return BMessenger("application/x-vnd.Be-TRAK").SendMessage(&request, &reply, 5000000,
		5000000) == B_OK && reply.FindRef("result", &shown) == B_OK;
}

void CloseFolderWindows()
{
	// Each round asks one window to quit. If another folder window then has index 2, the wait
	// lasts its full second before the next round.
	for (int attempt = 0; attempt < 50 && HasFolderWindow(); attempt++) {
		BMessage quit(B_QUIT_REQUESTED);
		quit.AddSpecifier("Window", 2);
		BMessage reply;
		BMessenger("application/x-vnd.Be-TRAK").SendMessage(&quit, &reply, 5000000, 5000000);
		WaitUntil([] { return !HasFolderWindow(); }, std::chrono::seconds(1));
	}
	EXPECT_FALSE(HasFolderWindow()) << "the Tracker's folder windows do not close";
}
