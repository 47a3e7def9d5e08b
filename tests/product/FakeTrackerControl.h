// The fake Tracker (FakeTracker.cpp) as a test drives it: started in the
// test's scratch home under the Tracker's signature, set up with windows
// by message, its journal of requests read back; and the product's debug
// output caught while a piece of work runs.
#ifndef FAKE_TRACKER_CONTROL_H
#define FAKE_TRACKER_CONTROL_H

#include <Message.h>

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// One window of the fake: it shows `path`, or no folder at all.
struct FakeWindow {
	std::string path;
	bool shows_folder = true;
	int icons = -1;        // -1: as many as the folder holds
	bool thread = true;    // a window thread named "w>" + the folder's name
	int close_after = -1;  // closes after answering that many path queries
};

FakeWindow WindowWithoutFolder();

class FakeTracker {
public:
	// Starts the fake and waits until it answers under the signature.
	FakeTracker();
	// Kills it, if it still runs, and waits until it counts as gone.
	~FakeTracker();
	FakeTracker(const FakeTracker&) = delete;
	FakeTracker& operator=(const FakeTracker&) = delete;

	bool Running() const { return fRunning; }
	pid_t Pid() const { return fPid; }

	// trash: "move", "refuse" or "hang"; paths: "answer" or "hang".
	void Set(const std::vector<FakeWindow>& windows, const std::string& trash = "move",
		const std::string& paths = "answer");
	void Open(const FakeWindow& window);
	// The fake kills `pid` when it gets a trash request, before or after
	// carrying it out.
	void KillSenderOnTrash(pid_t pid, bool after_trashing);
	void Kill();

	std::vector<std::string> Journal() const;
	// Waits up to 10 s for a journal line that starts with `prefix`.
	bool WaitForRequest(const std::string& prefix) const;

private:
	void Send(BMessage* message);

	pid_t fPid = -1;
	bool fRunning = false;
	std::string fJournal;
};

// Runs work() with standard error (where the debug output goes) caught;
// returns what was written.
std::string CaptureDebug(const std::function<void()>& work);

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);
int CountLines(const std::vector<std::string>& lines, const std::string& line);
// The lines that start with `prefix`.
std::vector<std::string> LinesStarting(const std::vector<std::string>& lines,
	const std::string& prefix);

// The window path query of window i as the journal shows it.
std::string PathQuery(int index);

#endif // FAKE_TRACKER_CONTROL_H
