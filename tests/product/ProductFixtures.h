// What the product tests that run real programs share: a bounded wait, a
// program started in a folder with its standard error kept, and the
// windows of the private display as xdotool finds them.
#ifndef PRODUCT_FIXTURES_H
#define PRODUCT_FIXTURES_H

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Asks condition() until it holds (true) or the time is up (false).
bool WaitUntil(const std::function<bool()>& condition,
	std::chrono::milliseconds within = std::chrono::seconds(10));

// A program started in a folder (this one when empty) with more
// environment, its standard error in a file; killed with its scope when
// it still runs.
class Program {
public:
	Program(const std::vector<std::string>& arguments, const std::string& folder = "",
		const std::vector<std::pair<std::string, std::string>>& environment = {});
	~Program();
	Program(const Program&) = delete;
	Program& operator=(const Program&) = delete;

	// Whether it ended within that time (reaped then).
	bool Ended(std::chrono::milliseconds within);
	// Its exit status once ended; -1 when it was killed by a signal.
	int Status() const;
	pid_t Pid() const { return fPid; }
	std::chrono::steady_clock::time_point Started() const { return fStarted; }
	std::string Errors() const;
	// Waits until its standard error holds the text.
	bool ErrorsHave(const std::string& text) const;

private:
	std::string fErrors;
	std::chrono::steady_clock::time_point fStarted;
	pid_t fPid = -1;
	int fStatus = 0;
};

// The visible windows of that title, as xdotool lists them.
std::vector<std::string> VisibleWindows(const std::string& title);

struct Geometry {
	int x = -1, y = -1, width = 0, height = 0;
};

// Where xdotool says the window is.
Geometry WindowGeometry(const std::string& id);

// The inside of the visible window of that title, as xwininfo measures
// it (where a window manager's frame does not count); x is -1 when there
// is none.
Geometry WindowInside(const std::string& title);

// Whether the platform's Tracker has a folder window besides the Desktop.
bool HasFolderWindow();
// Closes the Tracker's folder windows, so that each case starts with none.
void CloseFolderWindows();

#endif // PRODUCT_FIXTURES_H
