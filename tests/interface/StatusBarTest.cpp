// BStatusBar: the value kept between 0 and the maximum, the texts, the
// messages another thread sends it, and the bar drawn in proportion.
#include <Application.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <StatusBar.h>
#include <View.h>
#include <Window.h>

#include "MissingTool.h"
#include "Wait.h"
#include "Xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(StatusBar, TheValueStaysBetweenZeroAndTheMaximum)
{
	// The bar is in no window here, so its methods are called directly, with no lock.
	BStatusBar bar(BRect(0, 0, 199, 39), "bar", "Label", "Trailing");
	EXPECT_EQ(bar.MaxValue(), 100);
	EXPECT_EQ(bar.CurrentValue(), 0);
	EXPECT_STREQ(bar.Label(), "Label");
	EXPECT_STREQ(bar.TrailingLabel(), "Trailing");
	EXPECT_STREQ(bar.Text(), "");
	bar.Update(30, "thirty", "of 100");
	// Update adds to the value and does not replace it: 30 + 30 gives 60.
	bar.Update(30);
	EXPECT_EQ(bar.CurrentValue(), 60);
	EXPECT_STREQ(bar.Text(), "thirty") << "no text keeps the text";
	EXPECT_STREQ(bar.TrailingText(), "of 100");
	bar.Update(1000);
	EXPECT_EQ(bar.CurrentValue(), 100);
	bar.Update(-1000);
	EXPECT_EQ(bar.CurrentValue(), 0);
	bar.Update(80);
	bar.SetMaxValue(50);
	EXPECT_EQ(bar.CurrentValue(), 50) << "a smaller maximum holds the value";
	// Reset takes value and texts back to their start but leaves the maximum at 50. The trailing
	// label stays because no new one is passed.
	bar.Reset("New label");
	EXPECT_EQ(bar.CurrentValue(), 0);
	EXPECT_STREQ(bar.Text(), "");
	EXPECT_STREQ(bar.TrailingText(), "");
	EXPECT_STREQ(bar.Label(), "New label");
	EXPECT_STREQ(bar.TrailingLabel(), "Trailing");
	EXPECT_EQ(bar.MaxValue(), 50);

	BMessage update(B_UPDATE_STATUS_BAR);
	update.AddFloat("delta", 20);
	update.AddString("text", "by message");
	update.AddString("trailing_text", "20");
	// Called by hand, the handler runs on this thread and its effect can be checked at once. The
	// fields do the work of Update's arguments.
	bar.MessageReceived(&update);
	EXPECT_EQ(bar.CurrentValue(), 20);
	EXPECT_STREQ(bar.Text(), "by message");
	EXPECT_STREQ(bar.TrailingText(), "20");
	BMessage reset(B_RESET_STATUS_BAR);
	bar.MessageReceived(&reset);
	EXPECT_EQ(bar.CurrentValue(), 0);
	EXPECT_STREQ(bar.Text(), "");
}

// Packs the channels as 0xRRGGBB without alpha, to compare with a screenshot's pixels: 200, 30, 40
// becomes 0xc81e28.
uint32_t Rgb(rgb_color color)
{
	return (uint32_t(color.red) << 16) | (uint32_t(color.green) << 8) | color.blue;
}

// Updates posted from another thread fill the bar on screen in proportion.
TEST(StatusBar, TheBarIsFilledInProportionToTheValue)
{
	std::string error;
	if (!testlib::StartXvfb(&error))
		TESTLIB_MISSING_TOOL(error);
	// A process has one BApplication, so one that an earlier test made is used again.
	if (be_app == nullptr)
		new BApplication("application/x-vnd.test-status-bar");
	BWindow* window = new BWindow(BRect(100, 100, 339, 159), "status", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, 0);
	BStatusBar* bar = new BStatusBar(BRect(10, 10, 209, 49), "bar", "Work");
	const rgb_color color = { 200, 30, 40, 255 };
	bar->SetBarColor(color);
	window->AddChild(bar);
	window->Show();
	BMessage update(B_UPDATE_STATUS_BAR);
	update.AddFloat("delta", 25);
	// The same message goes twice, and its deltas add up: 25 + 25 fills half of the default
	// maximum of 100.
	ASSERT_EQ(window->PostMessage(&update, bar), B_OK);
	ASSERT_EQ(window->PostMessage(&update, bar), B_OK);

	// Once shown, the window runs in its own thread, so its views are read under its lock. The
	// lock is given up before the wait below, because that thread needs it to handle the updates
	// and draw.
	ASSERT_TRUE(window->Lock());
	const BRect frame = bar->ConvertToScreen(bar->Bounds());
	float width, height;
	bar->GetPreferredSize(&width, &height);
	window->Unlock();
	// The bar is the preferred height's lower part, below the texts.
	const int y = int(frame.top + height) - 4;
	// At a value of 50 the fill ends midway between the two sample points, so the left one must
	// show the bar colour and the right one must not.
	const int quarter = int(frame.left + frame.Width() / 4);
	const int three_quarters = int(frame.left + frame.Width() * 3 / 4);
	testlib::Image shot;
	// Updating and drawing happen on other threads, so screenshots are taken until both pixels fit
	// or five seconds pass.
	bool filled = testlib::WaitUntil([&] {
		shot = testlib::Screenshot();
		return !shot.Empty() && shot.At(quarter, y) == Rgb(color)
			&& shot.At(three_quarters, y) != Rgb(color);
	}, std::chrono::seconds(5));
	EXPECT_TRUE(filled) << "at a quarter: " << std::hex << shot.At(quarter, y)
		<< ", at three quarters: " << shot.At(three_quarters, y);
	// BRect edges are inclusive: a Height() of 39 covers 40 rows of pixels, hence the + 1.
	EXPECT_LE(height, frame.Height() + 1);
	ASSERT_TRUE(window->Lock());
	// Read before Quit, which must be called with the window locked and destroys the window
	// together with the bar.
	EXPECT_EQ(bar->CurrentValue(), 50);
	window->Quit();
}

} // namespace
