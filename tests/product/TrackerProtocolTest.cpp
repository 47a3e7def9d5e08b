// The product's scripting of the Tracker and its wait for a folder window,
// against a fake Tracker that answers as each case needs: what the product
// concludes, the debug lines it writes and the requests the Tracker got.
// The waits keep their fixed pauses, so the cases that run them out are
// tests of their own (ctest runs them side by side).
#include "FakeTrackerControl.h"
#include "ProductProbe.h"
#include "ScratchHome.h"

#include <gtest/gtest.h>

#include <Messenger.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The fixture gives each test a display, a settings folder of its own, a probe into the product
// and one folder, "Wanted", with three files. A test then sets the windows of a fake Tracker,
// calls the probe and compares three things: the result, the captured debug lines and the journal
// of requests. No tracker is started here, because one test needs it absent and others need it in
// different states.
class TrackerProtocol : public testing::Test {
protected:
	void SetUp() override
	{
		std::string error;
		// A fatal failure here makes gtest skip the test body, so no test runs with a null probe
		// or an unset folder_ref.
		if (!StartDisplay(&error))
			GTEST_FAIL() << error;
		UseNewSettingsFolder("tracker");
		PrepareProductFolder();
		probe.reset(new ProductProbe());
		place = testlib::MakeScratchDir("folders");
		folder = MakeFolder("Wanted", 3);
		ASSERT_EQ(get_ref_for_path(folder.c_str(), &folder_ref), B_OK);
	}

	// A folder with `entries` files in it.
	std::string MakeFolder(const std::string& name, int entries)
	{
		// Calling this again with the same name is fine: create_directories accepts an existing
		// folder, and the tests ask for "Other" repeatedly. With entries at 0 the folder stays
		// empty.
		std::string path = place + "/" + name;
		fs::create_directories(path);
		for (int i = 0; i < entries; i++)
			std::ofstream(path + "/file " + std::to_string(i)) << i;
		return path;
	}

	// `count` windows on other folders.
	std::vector<FakeWindow> OtherWindows(int count)
	{
		std::string other = MakeFolder("Other", 0);
		// All the windows show one and the same folder; they only have to differ from "Wanted" to
		// be passed over.
		return std::vector<FakeWindow>(count, FakeWindow{other});
	}

	FakeWindow WantedWindow() { return FakeWindow{folder}; }

	// Returns the path queries of the whole journal so far. A test that reuses one tracker for
	// several cases has to cut off the lines of the earlier cases itself.
	std::vector<std::string> PathQueries(const FakeTracker& tracker)
	{
		return LinesStarting(tracker.Journal(), "PGET");
	}

	std::unique_ptr<ProductProbe> probe;
	std::string place;
	std::string folder;
	entry_ref folder_ref;
};

// Windows are numbered from 1, so QueriesUpTo(3) is the queries for windows 1, 2 and 3 in that
// order.
std::vector<std::string> QueriesUpTo(int highest)
{
	std::vector<std::string> queries;
	for (int i = 1; i <= highest; i++)
		queries.push_back(PathQuery(i));
	return queries;
}

// The walk asks window after window for its folder and ends at the first match, at the first
// window that gives no folder, or after number 499. The query count tells these ends apart where
// the result alone is false: no windows cost one query, a window 2 without folder costs two, and a
// match at 500 costs 499.
TEST_F(TrackerProtocol, IsFolderOpenWalksUpTo499AndStopsAtAWindowWithoutFolder)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	auto with_wanted_at = [&](int index, std::vector<FakeWindow> windows) {
		// The index counts from 1 and the later windows move down by one: with_wanted_at(3,
		// OtherWindows(4)) is five windows with the wanted one third. The list comes in by value,
		// so the insertion touches no other case.
		windows.insert(windows.begin() + (index - 1), WantedWindow());
		return windows;
	};
	const struct {
		const char* what;
		std::vector<FakeWindow> windows;
		bool open;
		int queries;
	} cases[] = {
		{ "no windows", {}, false, 1 },
		{ "shown by window 3", with_wanted_at(3, OtherWindows(4)), true, 3 },
		{ "shown by window 499", with_wanted_at(499, OtherWindows(500)), true, 499 },
		{ "shown by window 500 only", with_wanted_at(500, OtherWindows(501)), false, 499 },
		{ "a window without folder below it",
			{ FakeWindow{MakeFolder("Other", 0)}, WindowWithoutFolder(), WantedWindow() },
			false, 2 },
		{ "two windows of the folder",
			{ FakeWindow{MakeFolder("Other", 0)}, WantedWindow(), WindowWithoutFolder(),
				WantedWindow() },
			true, 2 },
	};
	for (const auto& c : cases) {
		tracker.Set(c.windows);
		// Taken after Set() and before the call, so that the erase below leaves just the queries
		// of this case.
		size_t before = PathQueries(tracker).size();
		bool open = false;
		std::string debug = CaptureDebug([&] { open = probe->IsFolderOpen(&folder_ref); });
		EXPECT_EQ(open, c.open) << c.what;
		EXPECT_EQ(debug, "") << c.what;
		std::vector<std::string> queries = PathQueries(tracker);
		queries.erase(queries.begin(), queries.begin() + before);
		// Comparing whole lists also catches a window asked twice or out of order, which a count
		// would miss.
		EXPECT_EQ(queries, QueriesUpTo(c.queries)) << c.what;
	}
}

// Unlike IsFolderOpen, this walk goes on past a window without folder and reaches number 999. It
// stops at the first match and sends the clean-up request to that window alone.
TEST_F(TrackerProtocol, CleanUpWindowFindsTheFirstWindowOfTheFolderUpTo999)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	std::vector<FakeWindow> far = OtherWindows(700);
	// The vector counts from 0 and the Tracker from 1: element 599 is window 600, and element 999
	// below is window 1000, the first one the walk no longer asks.
	far[599] = WantedWindow();
	std::vector<FakeWindow> beyond = OtherWindows(1000);
	beyond[999] = WantedWindow();
	const struct {
		const char* what;
		std::vector<FakeWindow> windows;
		int queries;
		// One debug line is due for each number asked that yields no folder. With two windows open
		// and 999 queries that makes 997; a window that exists but has no folder counts as well.
		int missing_lines;
		std::vector<std::string> clean_ups;
	} cases[] = {
		{ "window 600", far, 600, 0, { "Tcla Poses|Window[600]" } },
		{ "a window without folder below it",
			{ WindowWithoutFolder(), FakeWindow{MakeFolder("Other", 0)}, WantedWindow() },
			3, 1, { "Tcla Poses|Window[3]" } },
		{ "two windows of the folder",
			{ WantedWindow(), WindowWithoutFolder(), WantedWindow() }, 1, 0,
			{ "Tcla Poses|Window[1]" } },
		{ "no window shows it", OtherWindows(2), 999, 997, {} },
		{ "only window 1000 shows it", beyond, 999, 0, {} },
	};
	for (const auto& c : cases) {
		tracker.Set(c.windows);
		size_t before = tracker.Journal().size();
		std::string debug = CaptureDebug([&] { probe->CleanUpWindow(&folder_ref); });
		std::vector<std::string> lines = Lines(debug);
		ASSERT_FALSE(lines.empty()) << c.what;
		EXPECT_EQ(lines.front(), "CleanUpWindow()") << c.what;
		EXPECT_EQ(CountLines(lines, "Error -- no windowRef : Name not found"), c.missing_lines)
			<< c.what << "\n" << debug.substr(0, 400);
		// The heading plus the missing lines must be the entire output, so any further message
		// fails the case.
		EXPECT_EQ(int(lines.size()), 1 + c.missing_lines) << c.what;
		std::vector<std::string> journal = tracker.Journal();
		journal.erase(journal.begin(), journal.begin() + before);
		EXPECT_EQ(LinesStarting(journal, "PGET"), QueriesUpTo(c.queries)) << c.what;
		EXPECT_EQ(LinesStarting(journal, "Tcla"), c.clean_ups) << c.what;
	}
}

TEST_F(TrackerProtocol, TrashRequestNamesTheEntryByRefOnWindowOne)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	// Window 1 shows another folder than the one trashed. The request names window 1 all the same,
	// and the entry is identified by its ref.
	tracker.Set({ FakeWindow{MakeFolder("Other", 0)} });
	// Blanks, & and $ would be changed by a shell; here the path has to arrive in the request
	// exactly as it is on disk.
	std::string gone = MakeFolder("Gone with blanks & $signs", 1);
	entry_ref gone_ref;
	ASSERT_EQ(get_ref_for_path(gone.c_str(), &gone_ref), B_OK);
	EXPECT_EQ(probe->MoveRefToTrash(&gone_ref), B_OK);
	EXPECT_EQ(LinesStarting(tracker.Journal(), "PDEL"),
		std::vector<std::string>{ "PDEL Entry{" + gone + "}|Poses|Window[1]" });
	EXPECT_FALSE(fs::exists(gone));
	std::string trash = std::string(getenv("XDG_DATA_HOME")) + "/Trash";
	EXPECT_TRUE(fs::exists(trash + "/files/Gone with blanks & $signs/file 0"));

	// A refusal shows only in the reply, which is not read: the send worked.
	tracker.Set({}, "refuse");
	// B_OK therefore means that the request was delivered, not that the entry is gone. A caller
	// that needs to know must look at the disk, as the next line does.
	EXPECT_EQ(probe->MoveRefToTrash(&folder_ref), B_OK);
	EXPECT_TRUE(fs::exists(folder));
}

TEST_F(TrackerProtocol, NoTrackerAtAll)
{
	// Precondition of the whole test: a Tracker that answered to this signature would make every
	// expectation below meaningless.
	ASSERT_FALSE(BMessenger("application/x-vnd.Be-TRAK").IsValid());
	// Starts as true, the opposite of the expected result, so that the false below can only come
	// from the call. The status further down starts as B_OK for the same reason.
	bool open = true;
	EXPECT_EQ(CaptureDebug([&] { open = probe->IsFolderOpen(&folder_ref); }),
		"Error: invalid BMessenger.\n");
	EXPECT_FALSE(open);
	status_t status = B_OK;
	EXPECT_EQ(CaptureDebug([&] { status = probe->MoveRefToTrash(&folder_ref); }),
		"Tracker BMessenger not valid.\n");
	EXPECT_EQ(status, B_ERROR);
	std::string clean_up = CaptureDebug([&] { probe->CleanUpWindow(&folder_ref); });
	// rfind with position 0 tests for a prefix; the error text after the last colon is left open.
	EXPECT_EQ(clean_up.rfind("CleanUpWindow()\nError: Invalid Reply From Tracker!\n: ", 0), 0u)
		<< clean_up;
	// The heading and one error of two lines: the walk ends at the first failed request instead of
	// repeating it for the other window numbers.
	EXPECT_EQ(Lines(clean_up).size(), 3u) << clean_up;

	// An unreachable Tracker ends the wait after its one pause, not after
	// the stages have run out.
	auto started = std::chrono::steady_clock::now();
	std::string wait = CaptureDebug([&] { probe->WaitForOpeningFolder(&folder_ref); });
	auto took = std::chrono::steady_clock::now() - started;
	EXPECT_EQ(wait, "WaitForOpeningFolder()\n## snooze loop for thread ##\n"
		"Error: Could not set up BMessenger to Tracker!\n");
	// The lower bound shows that the pause took place, the upper one that it was not repeated for
	// all the tries of a stage.
	EXPECT_GE(took, 950ms);
	EXPECT_LT(took, 4s);
}

// The stages' lines, as far as a normal end goes.
void ExpectNormalEnd(const std::vector<std::string>& lines, const std::string& thread,
	int window_index)
{
	// front() and back() need at least one line, so a caller must pass the output of a wait that
	// really ran.
	EXPECT_EQ(lines.front(), "WaitForOpeningFolder()");
	EXPECT_EQ(CountLines(lines, "got thread " + thread), 1);
	EXPECT_EQ(CountLines(lines, "Tracker window is open."), 1);
	EXPECT_EQ(CountLines(lines, "That's the window! (win_count: " + std::to_string(window_index)
		+ ")"), 1);
	EXPECT_EQ(lines.back(), " woohoo !");
}

TEST_F(TrackerProtocol, WaitEndsAsSoonAsTheWindowShowsEveryEntry)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	// The wanted folder is window 2, so both the reported win_count and the request that counts
	// the icons have to carry a 2.
	tracker.Set({ FakeWindow{MakeFolder("Other", 0)}, WantedWindow() });
	std::vector<std::string> lines = Lines(CaptureDebug([&] {
		probe->WaitForOpeningFolder(&folder_ref);
	}));
	ExpectNormalEnd(lines, "w>Wanted", 2);
	// Found at the first try of each stage: no try numbered 1.
	EXPECT_EQ(CountLines(lines, "window snooze (0)"), 1);
	EXPECT_EQ(CountLines(lines, "window snooze (1)"), 0);
	EXPECT_EQ(CountLines(lines, "try match (0)"), 1);
	EXPECT_EQ(CountLines(lines, "try match (1)"), 0);
	EXPECT_EQ(LinesStarting(tracker.Journal(), "PCNT"),
		std::vector<std::string>{ "PCNT Entry|Poses|Window[2]" });

	// A window that comes later, on an empty folder: the stages poll
	// until it is there, and no icons match no entries.
	std::string empty = MakeFolder("Empty", 0);
	entry_ref empty_ref;
	ASSERT_EQ(get_ref_for_path(empty.c_str(), &empty_ref), B_OK);
	tracker.Set({});
	// The wait below starts with no window at all and blocks this thread, so the window has to be
	// opened from another one.
	std::thread opener([&] {
		std::this_thread::sleep_for(300ms);
		tracker.Open(FakeWindow{empty});
	});
	lines = Lines(CaptureDebug([&] { probe->WaitForOpeningFolder(&empty_ref); }));
	// The opener holds references to tracker and empty, so it must have ended before they go out
	// of scope.
	opener.join();
	ExpectNormalEnd(lines, "w>Empty", 1);
	EXPECT_GT(CountLines(lines, "**************************************"), 3);
	// A try whose counts differ writes them, as the test with fewer icons shows; 0 icons against 0
	// entries match at once and leave no such line.
	EXPECT_EQ(CountLines(lines, "dir_entry_count: 0"), 0);
}

// "w>" and the name make 41 characters, but a thread name keeps 31, here "w>A folder name longer
// than a t". The search for the full name fails in all 250 tries, after which the wait goes on to
// the window stage and still ends well.
TEST_F(TrackerProtocol, WaitGoesOnWhenTheNameIsTooLongForAThreadName)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	std::string name = "A folder name longer than a thread name";
	std::string path = MakeFolder(name, 2);
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
	tracker.Set({ FakeWindow{path} });
	std::vector<std::string> lines = Lines(CaptureDebug([&] {
		probe->WaitForOpeningFolder(&ref);
	}));
	auto window_stage = std::find(lines.begin(), lines.end(),
		"## snooze loop for Tracker window ##");
	// Without this check a missing heading would make the range below the entire output, and the
	// counts would no longer be about the first stage.
	ASSERT_NE(window_stage, lines.end());
	std::vector<std::string> thread_stage(lines.begin(), window_stage);
	EXPECT_EQ(CountLines(thread_stage, "**************************************"), 250);
	// The window's thread is there, under the cut name.
	EXPECT_GE(CountLines(thread_stage, "thread: " + ("w>" + name).substr(0, 31)), 250);
	EXPECT_TRUE(LinesStarting(lines, "got thread").empty());
	EXPECT_EQ(lines.back(), " woohoo !");
}

TEST_F(TrackerProtocol, WaitGivesUpOnAWindowThatShowsFewerIcons)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	FakeWindow window = WantedWindow();
	// One icon against three files never matches, so the last stage uses up its 200 tries,
	// numbered 0 to 199, and asks the Tracker for the count anew in each.
	window.icons = 1;
	tracker.Set({ window });
	std::vector<std::string> lines = Lines(CaptureDebug([&] {
		probe->WaitForOpeningFolder(&folder_ref);
	}));
	EXPECT_EQ(CountLines(lines, "try match (199)"), 1);
	EXPECT_EQ(CountLines(lines, "try match (200)"), 0);
	EXPECT_EQ(CountLines(lines, "dir_entry_count: 3"), 200);
	EXPECT_EQ(CountLines(lines, "window_poses_count: 1"), 200);
	EXPECT_EQ(lines.back(), "Error: BDir entries and BWindow poses did not match up.");
	EXPECT_EQ(LinesStarting(tracker.Journal(), "PCNT").size(), 200u);
}

TEST_F(TrackerProtocol, WaitNeverSeesAWindowBehindOneWithoutFolder)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	tracker.Set({ WindowWithoutFolder(), WantedWindow() });
	std::vector<std::string> lines = Lines(CaptureDebug([&] {
		probe->WaitForOpeningFolder(&folder_ref);
	}));
	// The thread stage succeeds, since it looks for the thread by name and does not walk the
	// windows; only the window stage is stopped by window 1.
	EXPECT_EQ(CountLines(lines, "got thread w>Wanted"), 1);
	EXPECT_EQ(CountLines(lines, "window snooze (249)"), 1);
	EXPECT_EQ(lines.back(),
		"Error: Tracker window did not open even though we snoozed quite some time!");
	EXPECT_EQ(CountLines(lines, "## snooze loop for window contents ##"), 0);
	// Each try asks window 1 alone.
	EXPECT_EQ(PathQueries(tracker), std::vector<std::string>(250, PathQuery(1)));
}

TEST_F(TrackerProtocol, WaitEndsWhenTheWindowClosesBetweenTheStages)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	FakeWindow window = WantedWindow();
	window.close_after = 1;
	tracker.Set({ window });
	std::vector<std::string> lines = Lines(CaptureDebug([&] {
		probe->WaitForOpeningFolder(&folder_ref);
	}));
	EXPECT_EQ(CountLines(lines, "Tracker window is open."), 1);
	std::vector<std::string> missing = LinesStarting(lines, "(");
	// 999 lines are a single walk over all window numbers. The contents stage gives up after it,
	// where a repeated try would have written the lines again.
	ASSERT_EQ(missing.size(), 999u);
	EXPECT_EQ(missing.front(), "(1) Error -- no windowRef: Name not found)");
	EXPECT_EQ(missing.back(), "(999) Error -- no windowRef: Name not found)");
	EXPECT_EQ(lines.back(), "Error: BDir entries and BWindow poses did not match up.");
	EXPECT_TRUE(LinesStarting(tracker.Journal(), "PCNT").empty());
}

// The Tracker dies while the product waits for its answer: the send fails
// instead of waiting for ever.
TEST_F(TrackerProtocol, TrackerKilledInTheMiddleOfARequest)
{
	const struct {
		const char* what;
		const char* trash;
		const char* paths;
		// Serves twice: as the journal entry to wait for and as the choice of the probe call that
		// sends it.
		const char* request;
	} cases[] = {
		{ "trash request", "hang", "answer", "PDEL" },
		{ "window path query", "move", "hang", "PGET" },
	};
	for (const auto& c : cases) {
		// Each case needs a new tracker because it kills its own.
		FakeTracker tracker;
		ASSERT_TRUE(tracker.Running());
		tracker.Set({ WantedWindow() }, c.trash, c.paths);
		// On a thread of its own, left behind if it never returns.
		auto debug = std::make_shared<std::string>();
		// The promise and the debug text are shared and captured by value, as the detached thread
		// may outlive this scope. A future from std::async would not do: its destructor waits for
		// the call to end.
		auto done = std::make_shared<std::promise<status_t>>();
		std::future<status_t> result = done->get_future();
		std::string request = c.request;
		std::thread([this, debug, done, request] {
			status_t status = B_OK;
			*debug = CaptureDebug([&] {
				if (request == "PDEL")
					status = probe->MoveRefToTrash(&folder_ref);
				else
					status = probe->IsFolderOpen(&folder_ref) ? B_OK : B_ERROR;
			});
			// Set only after the debug text is complete, so whoever has got the result may read
			// the text without a lock.
			done->set_value(status);
		}).detach();
		// The kill must come after the request has arrived; earlier, the case would test sending
		// to a Tracker that is already gone.
		ASSERT_TRUE(tracker.WaitForRequest(c.request)) << c.what;
		tracker.Kill();
		ASSERT_EQ(result.wait_for(10s), std::future_status::ready)
			<< c.what << ": the send still waits for a Tracker that died";
		EXPECT_NE(result.get(), B_OK) << c.what;
		if (request == "PGET") {
			EXPECT_EQ(debug->rfind("Error sending message to Tracker: : ", 0), 0u) << *debug;
		}
		EXPECT_TRUE(fs::exists(folder)) << c.what;
	}
}

} // namespace
