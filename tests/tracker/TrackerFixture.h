// Shared by the Tracker tests: a private Xvfb, the real Tracker started
// with its command line (as the product starts it), scripting requests in
// the form the product sends them, and bounded waits.
#ifndef TESTS_TRACKER_TRACKER_FIXTURE_H
#define TESTS_TRACKER_TRACKER_FIXTURE_H

#include <gtest/gtest.h>

#include <Entry.h>
#include <Message.h>
#include <OS.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace tracker_test {

inline constexpr char kTrackerSignature[] = "application/x-vnd.Be-TRAK";

// True once done() says so, polling, within the time allowed.
bool Eventually(const std::function<bool()>& done,
	std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

struct CommandResult {
	int status = -1;        // exit status, -1 when it did not end in time
	double seconds = 0;     // how long it took to return
	std::string errors;     // what it wrote on standard error
};

class TrackerTest : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// Runs the Tracker command with the arguments, in cwd when given.
	CommandResult RunTracker(const std::vector<std::string>& arguments,
		const std::string& cwd = "");
	// Runs it on the folder and waits until a window shows the folder; its
	// index, or -1.
	int32 Open(const std::string& folder);

	// A request built as the product builds it: the direct specifiers in
	// the order given, then "Window" with the index; the Tracker's reply.
	BMessage Ask(uint32 what, std::initializer_list<const char*> properties, int32 window);
	BMessage Send(BMessage& request);
	// Chooses the item of a menu of the window's menu bar, by scripting
	// (as `hey` does); the reply's error.
	int32 Choose(int32 window, const char* menu, const char* item);
	// Makes the entries the window's selection; the reply's error.
	int32 Select(int32 window, const std::vector<std::string>& paths);
	// Where the icon view of a window whose content frame is frame stands
	// on screen: the content below the menu bar.
	BRect PosesFrame(int32 window, BRect frame);

	// The index of the window that shows the folder (the product's walk
	// from 1), or -1.
	int32 WindowShowing(const entry_ref& folder, int32 highest = 50);
	int32 PoseCount(int32 window);
	bool WaitForPoseCount(int32 window, int32 count);
	// Quits the window with that index.
	void CloseWindow(int32 window);

	team_id TrackerTeam() const;
	bool TrackerRuns() const;

	// A new folder in the scratch home.
	std::string MakeFolder(const std::string& name);
	static entry_ref RefFor(const std::string& path);

	std::string fSkip;
};

// The names of the refs in a reply's "result".
std::set<std::string> NamesIn(const BMessage& reply);
// Fields of a reply, with a value that says they were missing.
int32 ErrorOf(const BMessage& reply);
bool HasResult(const BMessage& reply);

} // namespace tracker_test

#endif
