// Shaping that takes long shows a progress window naming the folder and
// counting the entries moved, on a thread of its own, and it goes when the
// folder is done. The fake Tracker refuses the trash request, so the
// shaping waits out its trash polls (five seconds).
#include "FakeTrackerControl.h"
#include "ProductProbe.h"
#include "ScratchHome.h"
#include "ShapeFixtures.h"

#include <gtest/gtest.h>

#include <Application.h>
#include <StatusBar.h>
#include <View.h>
#include <Window.h>

#include <string.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct SeenProgress {
	bool seen = false;
	std::chrono::steady_clock::duration after{};
	std::string title;
	std::string label;
	std::string trailing;
	float value = 0;
	float max = 0;
};

// The shown window of that title and its status bar.
bool ReadProgress(const std::string& title, SeenProgress* seen)
{
	for (int32 i = 0; i < be_app->CountWindows(); i++) {
		BWindow* window = be_app->WindowAt(i);
		if (window == nullptr || window->Thread() <= 0 || !window->Lock())
			continue;
		BStatusBar* bar = dynamic_cast<BStatusBar*>(window->FindView("progress"));
		const bool match = window->Title() != nullptr && title == window->Title() && bar != nullptr;
		if (match) {
			seen->title = window->Title();
			seen->label = bar->Label();
			seen->trailing = bar->TrailingText();
			seen->value = bar->CurrentValue();
			seen->max = bar->MaxValue();
		}
		window->Unlock();
		if (match)
			return true;
	}
	return false;
}

class ShapingProgressTest : public testing::Test {
protected:
	void SetUp() override
	{
		std::string error;
		if (!StartDisplay(&error))
			GTEST_FAIL() << error;
		UseNewSettingsFolder("progress");
		templates = PrepareProductFolder() + "/Templates";
		fs::create_directories(templates + "/Look");
		probe.reset(new ProductProbe());
		probe->do_open = 2;
		place = testlib::MakeScratchDir("place");
	}

	std::unique_ptr<ProductProbe> probe;
	std::string templates;
	std::string place;
};

TEST_F(ShapingProgressTest, LongShapingShowsTheFolderAndTheEntriesMoved)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());
	tracker.Set({}, "refuse");
	const std::string folder = place + "/Many";
	fs::create_directories(folder);
	for (int i = 0; i < 300; i++)
		WriteFile(folder + "/entry " + std::to_string(i), "x");

	std::atomic<bool> done(false);
	SeenProgress last;
	bool gone_before_return = true;
	const auto start = std::chrono::steady_clock::now();
	std::thread watcher([&] {
		while (!done) {
			SeenProgress now;
			if (ReadProgress("Shaping Many", &now)) {
				if (!last.seen)
					now.after = std::chrono::steady_clock::now() - start;
				else
					now.after = last.after;
				now.seen = true;
				last = now;
			}
			std::this_thread::sleep_for(20ms);
		}
	});
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(folder.c_str(), &ref), B_OK);
	std::string debug;
	AnswerAlerts([&] { debug = CaptureDebug([&] { probe->ShapeRef(&ref, "Look"); }); });
	SeenProgress after;
	gone_before_return = !ReadProgress("Shaping Many", &after);
	done = true;
	watcher.join();

	ASSERT_TRUE(last.seen) << "no progress window\n" << debug;
	EXPECT_GE(last.after, 500ms) << "short work shows nothing";
	EXPECT_EQ(last.label, "'Many'");
	EXPECT_EQ(last.trailing, "300 of 300 entries moved");
	EXPECT_EQ(last.value, 300);
	EXPECT_EQ(last.max, 300);
	EXPECT_TRUE(gone_before_return) << "the window goes with the folder";
	// The steps kept their order: the entries are in the copy, whose
	// rename waited for the Trash that never came.
	EXPECT_EQ(Listing(place + "/New Many").size(), 300u);
}

} // namespace
