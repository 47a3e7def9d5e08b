#include "DisplayFixture.h"
#include "Wait.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>

extern char** environ;

namespace display_test {
namespace {

using Paths = std::vector<std::string>;

class Drop : public DisplayTest {
protected:
	// The drop target: a window at (300, 300) that takes drops on its left half.
	void SetUp() override
	{
		DisplayTest::SetUp();
		if (IsSkipped())
			return;
		WindowSpec spec;
		spec.frame = BRect(300, 300, 499, 399);
		fTarget = MakeWindow(spec);
		ShowAndWait(fTarget);
		fConnection->SetDropAcceptor([this](WindowId window, BPoint where) {
			fAsked++;
			fLastAsked = where;
			return window == fTarget->Id() && where.x < 100;
		});
	}

	// Runs the foreign drag source while serving this side; its exit status.
	// Each drop of files is finished as done (performed, in the action
	// asked for) unless the test says otherwise.
	int DropFromOutside(const std::vector<std::string>& arguments, std::vector<DisplayEvent>* drops,
		bool performed = true)
	{
		std::vector<char*> argv = { const_cast<char*>(XDND_SOURCE) };
		for (const std::string& argument : arguments)
			argv.push_back(const_cast<char*>(argument.c_str()));
		argv.push_back(nullptr);
		pid_t child;
		if (posix_spawn(&child, XDND_SOURCE, nullptr, nullptr, argv.data(), environ) != 0)
			return -1;
		int status = -1;
		bool exited = false;
		auto collect = [&](DisplayConnection*, const DisplayEvent& event) {
			if (event.type == DisplayEvent::kDrop) {
				drops->push_back(event);
				fConnection->FinishDrop(event.drop, performed, event.dropAction);
			}
			return false;
		};
		Pump({ fConnection.get() }, collect, std::chrono::milliseconds(6000), [&] {
			exited = waitpid(child, &status, WNOHANG) == child;
			return exited;
		});
		if (!exited) {
			EXPECT_TRUE(testlib::ReapWithin(child, &status)) << "the drag source hung";
		}
		// Whatever the source's last words caused.
		Pump({ fConnection.get() }, collect, std::chrono::milliseconds(100));
		return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}

	// A window at (50, 300) on a connection of its own, as another
	// BWindow's thread has, to drag from.
	void OpenSource()
	{
		status_t status;
		fSourceConnection = OpenDisplayConnection(&status);
		ASSERT_NE(fSourceConnection, nullptr);
		WindowSpec spec;
		spec.frame = BRect(50, 300, 149, 399);
		fSource = fSourceConnection->CreateWindow(spec);
		ShowAndWait(fSource.get(), fSourceConnection.get());
	}

	DisplayWindow* fTarget = nullptr;
	std::unique_ptr<DisplayConnection> fSourceConnection;
	std::unique_ptr<DisplayWindow> fSource;
	int fAsked = 0;
	BPoint fLastAsked;
};

TEST_F(Drop, FilesDroppedOnAnAcceptingPointArriveWithThatPoint)
{
	Paths paths = { "/tmp/plain", "/tmp/with space", "/tmp/\xc3\xbc" "ber", "/tmp/100%" };
	std::vector<std::string> arguments = { "350", "320" };
	arguments.insert(arguments.end(), paths.begin(), paths.end());
	std::vector<DisplayEvent> drops;
	EXPECT_EQ(DropFromOutside(arguments, &drops), 0);
	ASSERT_EQ(drops.size(), 1u);
	EXPECT_EQ(drops[0].window, fTarget->Id());
	EXPECT_EQ(drops[0].paths, paths);
	EXPECT_EQ(drops[0].screenWhere, BPoint(350, 320));
	EXPECT_EQ(drops[0].where, BPoint(50, 20));
	EXPECT_TRUE(drops[0].message.empty());
	EXPECT_GE(fAsked, 1);
}

// The action asked for comes with the drop; the source hears only once
// the drop is finished, whether it was done (exit status 0, else 3).
TEST_F(Drop, TheSourcesActionComesWithTheDropAndItHearsWhatWasDone)
{
	const struct {
		const char* flag;
		int32 action;
		bool performed;
		int status;
	} cases[] = {
		{"--incr", BE_DISPLAY_DROP_COPY, true, 0},
		{"--move", BE_DISPLAY_DROP_MOVE, true, 0},
		{"--move", BE_DISPLAY_DROP_MOVE, false, 3},
	};
	for (const auto& c : cases) {
		std::vector<DisplayEvent> drops;
		EXPECT_EQ(DropFromOutside({c.flag, "350", "320", "/tmp/a"}, &drops, c.performed),
			c.status) << c.flag;
		ASSERT_EQ(drops.size(), 1u) << c.flag;
		EXPECT_EQ(drops[0].dropAction, c.action) << c.flag;
		EXPECT_NE(drops[0].drop, 0u) << c.flag;
	}
}

TEST_F(Drop, ARefusedPointGetsNothing)
{
	std::vector<DisplayEvent> drops;
	EXPECT_EQ(DropFromOutside({ "450", "320", "/tmp/a" }, &drops), 2);
	EXPECT_TRUE(drops.empty());
	EXPECT_GE(fAsked, 1);
}

TEST_F(Drop, LargeListsComeInPieces)
{
	Paths paths;
	std::vector<std::string> arguments = { "--incr", "310", "390" };
	for (int i = 0; i < 40; i++) {
		paths.push_back("/tmp/a rather long folder name to make the list big/file " + std::to_string(i));
		arguments.push_back(paths.back());
	}
	// And a URI for another machine, which is left out.
	arguments.push_back("file://elsewhere.example/tmp/x");
	std::vector<DisplayEvent> drops;
	EXPECT_EQ(DropFromOutside(arguments, &drops), 0);
	ASSERT_EQ(drops.size(), 1u);
	EXPECT_EQ(drops[0].paths, paths);
	EXPECT_EQ(drops[0].where, BPoint(10, 90));
}

// The platform's own windows: one drags, the other (on its own connection,
// as in another BWindow's thread) receives.
TEST_F(Drop, OwnWindowsPreferTheMessageAndFallBackToFiles)
{
	OpenSource();
	if (HasFatalFailure())
		return;
	DisplayConnection* sourceConnection = fSourceConnection.get();
	std::vector<DisplayConnection*> both = { sourceConnection, fConnection.get() };

	struct Case {
		DragData data;
		const char* name;
	} cases[] = {
		{ { { "/tmp/one", "/tmp/two words" }, std::string("flattened\0message", 17) }, "with a message" },
		{ { { "/tmp/one", "/tmp/two words" }, "" }, "files only" },
	};
	for (const Case& c : cases) {
		ASSERT_EQ(testlib::Xdotool("mousemove 100 350 mousedown 1"), 0);
		ASSERT_TRUE(Pump(both, [](DisplayConnection*, const DisplayEvent& e) {
			return e.type == DisplayEvent::kMouseDown; })) << c.name;
		ASSERT_EQ(sourceConnection->StartDrag(fSource->Id(), c.data), B_OK);
		EXPECT_TRUE(sourceConnection->IsDragging());

		fAsked = 0;
		ASSERT_EQ(testlib::Xdotool("mousemove 320 330 sleep 0.05 mousemove 330 340"), 0);
		Pump(both, [](DisplayConnection*, const DisplayEvent&) { return false; },
			std::chrono::milliseconds(2000), [&] { return fLastAsked == BPoint(30, 40); });
		ASSERT_EQ(fLastAsked, BPoint(30, 40)) << c.name;
		// Lets the status answering that point reach the source.
		Pump(both, [](DisplayConnection*, const DisplayEvent&) { return false; },
			std::chrono::milliseconds(50));
		ASSERT_EQ(testlib::Xdotool("mouseup 1"), 0);

		DisplayEvent drop;
		ASSERT_TRUE(Pump(both, [&](DisplayConnection* connection, const DisplayEvent& e) {
			if (e.type != DisplayEvent::kDrop)
				return false;
			EXPECT_EQ(connection, fConnection.get());
			drop = e;
			return true;
		})) << c.name;
		EXPECT_EQ(drop.screenWhere, BPoint(330, 340)) << c.name;
		if (c.data.message.empty()) {
			EXPECT_EQ(drop.paths, c.data.paths) << c.name;
		} else {
			EXPECT_EQ(drop.message, c.data.message) << c.name;
		}
		// The source finishes once the target says it is done (a message at
		// once, files when their receiver says so).
		EXPECT_EQ(drop.drop == 0, !c.data.message.empty()) << c.name;
		if (drop.drop != 0)
			fConnection->FinishDrop(drop.drop, true, drop.dropAction);
		Pump(both, [](DisplayConnection*, const DisplayEvent&) { return false; },
			std::chrono::milliseconds(1000), [&] { return !sourceConnection->IsDragging(); });
		EXPECT_FALSE(sourceConnection->IsDragging()) << c.name;
	}
	fSource.reset();
}

// A program may start its drag only after the pointer went on and the
// button came up (a slow program, a quick hand): the drag starts from
// where the pointer is then, and drops there at once.
TEST_F(Drop, ADragStartedAfterTheButtonCameUpDropsWhereThePointerIs)
{
	OpenSource();
	if (HasFatalFailure())
		return;
	DisplayConnection* sourceConnection = fSourceConnection.get();
	std::vector<DisplayConnection*> both = { sourceConnection, fConnection.get() };

	ASSERT_EQ(testlib::Xdotool("mousemove 100 350 mousedown 1 mousemove 320 330 sleep 0.05 "
		"mousemove 330 340 mouseup 1"), 0);
	ASSERT_TRUE(Pump(both, [](DisplayConnection*, const DisplayEvent& e) {
		return e.type == DisplayEvent::kMouseUp; })) << "the release was not read";
	ASSERT_EQ(sourceConnection->StartDrag(fSource->Id(), DragData{{"/tmp/late"}, ""}), B_OK);

	DisplayEvent drop;
	ASSERT_TRUE(Pump(both, [&](DisplayConnection* connection, const DisplayEvent& e) {
		if (e.type != DisplayEvent::kDrop)
			return false;
		drop = e;
		return true;
	})) << "nothing was dropped";
	EXPECT_EQ(drop.screenWhere, BPoint(330, 340));
	EXPECT_EQ(drop.paths, std::vector<std::string>{"/tmp/late"});
	fConnection->FinishDrop(drop.drop, true, drop.dropAction);
	Pump(both, [](DisplayConnection*, const DisplayEvent&) { return false; },
		std::chrono::milliseconds(1000), [&] { return !sourceConnection->IsDragging(); });
	EXPECT_FALSE(sourceConnection->IsDragging());
	fSource.reset();
}

} // namespace
} // namespace display_test
