// Reopening a shaped folder of 1,000 entries and waiting for its window
// (what do_open 1 adds to a shaping: the Tracker command and the window
// wait), beside the Tracker's own open of that folder: from the command
// until its window shows every entry, watched by a tight poll. Target: at
// most 100 ms more.
#include "Nookwrangler.h"
#include "Median.h"
#include "ProductBenchSetUp.h"
#include "ScratchHome.h"
#include "Xvfb.h"

#include <AppDefs.h>
#include <Messenger.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench::Median;

namespace {

const char* const kTrackerSignature = "application/x-vnd.Be-TRAK";
const int kEntries = 1000;

double Since(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The index of the window that shows the folder, or -1.
int32 WindowOf(const entry_ref& folder)
{
	BMessenger tracker(kTrackerSignature);
	for (int32 i = 1; i < 100; i++) {
		// Specifiers are resolved from the last one added: window i first, then its Poses, then
		// their Path.
		BMessage request(B_GET_PROPERTY);
		request.AddSpecifier("Path");
		request.AddSpecifier("Poses");
		request.AddSpecifier("Window", i);
		BMessage reply;
		entry_ref shown;
		if (tracker.SendMessage(&request, &reply) != B_OK)
			return -1;
		if (reply.FindRef("result", &shown) != B_OK) {
			// A bad index means i is past the last window, so the search ends; any other error
			// only rules out this window, for instance one with no poses, and the next is tried.
			int32 error = B_OK;
			if (reply.FindInt32("error", &error) == B_OK && error == B_BAD_INDEX)
				return -1;
			continue;
		}
		if (shown == folder)
			return i;
	}
	return -1;
}

int32 PoseCount(int32 window)
{
	BMessage request(B_COUNT_PROPERTIES);
	request.AddSpecifier("Entry");
	request.AddSpecifier("Poses");
	request.AddSpecifier("Window", window);
	BMessage reply;
	// Stays -1 when the Tracker gives no count, which never equals kEntries, so a caller that
	// polls simply asks again.
	int32 count = -1;
	if (BMessenger(kTrackerSignature).SendMessage(&request, &reply) == B_OK)
		reply.FindInt32("result", &count);
	return count;
}

// Closes the folder's window through scripting and waits until it is gone.
bool CloseWindowOf(const entry_ref& folder)
{
	for (int attempt = 0; attempt < 500; attempt++) {
		// The index is looked up afresh on each attempt, because it may shift as windows come and
		// go.
		int32 window = WindowOf(folder);
		if (window < 0)
			return true;
		// The request goes out on attempts 0, 50, 100 and so on up to 450: ten times at most, with
		// about 100 ms of sleep between two of them.
		if (attempt % 50 == 0) {
			BMessage quit(B_QUIT_REQUESTED);
			quit.AddSpecifier("Window", window);
			BMessage reply;
			BMessenger(kTrackerSignature).SendMessage(&quit, &reply);
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	return false;
}

} // namespace

int main()
{
	setvbuf(stdout, NULL, _IOLBF, 0);
	const std::string settings = bench::StartProductBench();
	if (settings.empty())
		return 1;
	fs::create_directories(settings + "/Quorvex/Nookwrangler/Templates/Plain");
	std::string tracker = testlib::BuiltProgram("Tracker");
	if (system(("'" + tracker + "'").c_str()) != 0)
		return 1;
	// The Tracker can be messaged only once it has registered, so this waits for that, up to about
	// 5 seconds.
	for (int i = 0; i < 500 && !BMessenger(kTrackerSignature).IsValid(); i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));

	std::string folder = testlib::MakeScratchDir("place") + "/Shaped";
	fs::create_directories(folder);
	for (int i = 0; i < kEntries; i++)
		std::ofstream(folder + "/entry " + std::to_string(i)) << i;
	entry_ref ref;
	get_ref_for_path(folder.c_str(), &ref);
	Nookwrangler product;

	const int runs = 9;
	std::vector<double> own, reopen;
	for (int run = 0; run < runs; run++) {
		Clock::time_point start = Clock::now();
		if (system(("'" + tracker + "' '" + folder + "'").c_str()) != 0)
			return 1;
		int32 window = -1;
		// No sleep here or in the next loop, as it would add to the measured time. Both loops
		// count their 20 seconds from the same start, so together they share one limit.
		while ((window = WindowOf(ref)) < 0 && Since(start) < 20000)
			;
		while (PoseCount(window) != kEntries && Since(start) < 20000)
			;
		own.push_back(Since(start));
		// The window must be gone before the second measurement, or the wait there could find the
		// one left from this open.
		if (!CloseWindowOf(ref))
			return 1;

		// Standard error is silenced for the product and for the shell it starts, which inherits
		// the descriptor. The switch and its undoing both lie outside the timed span.
		int saved = dup(2);
		int quiet = open("/dev/null", O_WRONLY);
		dup2(quiet, 2);
		start = Clock::now();
		BString command = Nookwrangler::TrackerCommand(folder.c_str());
		// In the background, so that system() returns at once and the time is spent in the
		// product's own wait.
		command << " &";
		system(command.String());
		product.WaitForOpeningFolder(&ref);
		reopen.push_back(Since(start));
		dup2(saved, 2);
		close(saved);
		close(quiet);
		if (!CloseWindowOf(ref))
			return 1;
	}
	double tracker_ms = Median(own), product_ms = Median(reopen);
	// With medians of 60 and 150 ms this is 90 and passes; with 60 and 170 it is 110, which prints
	// MISSED and makes the exit status 1.
	double more = product_ms - tracker_ms;
	printf("reopening a folder of %d entries and waiting for its window, median of %d runs\n",
		kEntries, runs);
	printf("  the Tracker's own open (polled):     %8.2f ms\n", tracker_ms);
	printf("  Nookwrangler's reopen and wait:      %8.2f ms (+%.2f ms, target +100 ms)%s\n",
		product_ms, more, more > 100 ? " MISSED" : "");
	team_id team = BMessenger(kTrackerSignature).Team();
	// Without a running Tracker the team is negative, and kill() takes a negative number as a
	// process group or, for -1, as every process it may signal.
	if (team > 0)
		kill(team, SIGTERM);
	return more > 100 ? 1 : 0;
}
