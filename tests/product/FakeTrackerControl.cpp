/*
 * Runs the fake Tracker as a forked child and steers it with messages sent to its application
 * signature; what it records comes back through a journal file in a scratch directory.
 * Construction waits up to 10 s for the signature to lead to the child, so setup messages can
 * follow. Set, Open and KillSenderOnTrash pack their arguments and go through Send, which waits
 * for a reply. WaitForRequest polls the journal, and CaptureDebug points file descriptor 2 at a
 * file while the work runs.
 */
#include "FakeTrackerControl.h"

#include "ScratchHome.h"

#include <Messenger.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

namespace {

const char* const kTrackerSignature = "application/x-vnd.Be-TRAK";

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds within)
{
	// The condition is tried before the clock, so one that already holds returns without a sleep.
	auto until = std::chrono::steady_clock::now() + within;
	while (!condition()) {
		if (std::chrono::steady_clock::now() > until)
			return false;
		std::this_thread::sleep_for(10ms);
	}
	return true;
}

void AddWindow(BMessage* message, const FakeWindow& window)
{
	BMessage spec;
	// Unset values are left out of the message: with icons and close_after at -1, a window sends
	// its path and thread alone.
	if (window.shows_folder)
		spec.AddString("path", window.path.c_str());
	if (window.icons >= 0)
		spec.AddInt32("icons", window.icons);
	spec.AddBool("thread", window.thread);
	if (window.close_after >= 0)
		spec.AddInt32("close_after", window.close_after);
	message->AddMessage("window", &spec);
}

} // namespace

FakeWindow WindowWithoutFolder()
{
	FakeWindow window;
	window.shows_folder = false;
	return window;
}

FakeTracker::FakeTracker()
	: fJournal(testlib::MakeScratchDir("fake-tracker") + "/journal")
{
	fPid = fork();
	if (fPid == 0) {
		// Gone with the test, even when it is killed.
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		setenv("FAKE_TRACKER_JOURNAL", fJournal.c_str(), 1);
		int quiet = open("/dev/null", O_WRONLY);
		dup2(quiet, 1);
		execl(FAKE_TRACKER, "Tracker", (char*)NULL);
		// _exit skips the exit handlers and buffered output that fork copied from the test
		// process.
		_exit(127);
	}
	fRunning = WaitUntil([this] {
		// Comparing pids keeps another application under the same signature from passing for the
		// child.
		return BMessenger(kTrackerSignature).Team() == fPid;
	}, 10s);
}

FakeTracker::~FakeTracker()
{
	Kill();
}

void FakeTracker::Kill()
{
	// Makes the destructor harmless after an explicit Kill; kill() with -1 would signal every
	// process it may reach.
	if (fPid <= 0)
		return;
	kill(fPid, SIGKILL);
	// Reaps the child, which would otherwise stay as a zombie.
	waitpid(fPid, nullptr, 0);
	fPid = -1;
	fRunning = false;
	WaitUntil([] { return !BMessenger(kTrackerSignature).IsValid(); }, 10s);
}

void FakeTracker::Send(BMessage* message)
{
	BMessage reply;
	BMessenger(kTrackerSignature).SendMessage(message, &reply, 5000000, 5000000);
}

void FakeTracker::Set(const std::vector<FakeWindow>& windows, const std::string& trash,
	const std::string& paths)
{
	BMessage message('Fset');
	for (const FakeWindow& window : windows)
		AddWindow(&message, window);
	message.AddString("trash", trash.c_str());
	message.AddString("paths", paths.c_str());
	Send(&message);
}

void FakeTracker::Open(const FakeWindow& window)
{
	BMessage message('Fopn');
	AddWindow(&message, window);
	Send(&message);
}

void FakeTracker::KillSenderOnTrash(pid_t pid, bool after_trashing)
{
	BMessage message('Fkil');
	message.AddInt32("pid", int32(pid));
	message.AddBool("after", after_trashing);
	Send(&message);
}

std::vector<std::string> FakeTracker::Journal() const
{
	std::ifstream in(fJournal);
	return Lines(std::string(std::istreambuf_iterator<char>(in), {}));
}

bool FakeTracker::WaitForRequest(const std::string& prefix) const
{
	return WaitUntil([&] { return !LinesStarting(Journal(), prefix).empty(); }, 10s);
}

std::string CaptureDebug(const std::function<void()>& work)
{
	std::string path = testlib::MakeScratchDir("debug") + "/stderr";
	// Text buffered earlier goes to the old stderr, not into the capture.
	fflush(stderr);
	int saved = dup(2);
	int caught = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	dup2(caught, 2);
	close(caught);
	work();
	// Flushed before descriptor 2 is put back, or buffered text would miss the file.
	fflush(stderr);
	dup2(saved, 2);
	close(saved);
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

int CountLines(const std::vector<std::string>& lines, const std::string& line)
{
	int count = 0;
	for (const std::string& each : lines)
		count += each == line;
	return count;
}

std::vector<std::string> LinesStarting(const std::vector<std::string>& lines,
	const std::string& prefix)
{
	std::vector<std::string> found;
	for (const std::string& line : lines) {
		if (line.compare(0, prefix.size(), prefix) == 0)
			found.push_back(line);
	}
	return found;
}

std::string PathQuery(int index)
{
	// The closing bracket keeps a search for window 1 from matching window 10.
	return "PGET Path|Poses|Window[" + std::to_string(index) + "]";
}
