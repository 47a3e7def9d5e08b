// Mouse and keyboard from XTEST (xdotool) to the views, and shortcuts.
#include "WindowFixture.h"

#include <InterfaceDefs.h>
#include <Messenger.h>

namespace window_test {
namespace {

// Views nested two deep in a window at (100, 100).
class InputTest : public WindowTest {
protected:
	void SetUp() override
	{
		WindowTest::SetUp();
		if (IsSkipped())
			return;
		fWindow = Open<RecordingWindow>(BRect(100, 100, 299, 299), "Input", &fJournal);
		Locked(fWindow, [&] {
			fOuter = new RecordingView(BRect(20, 20, 179, 179), "outer", &fJournal);
			fInner = new RecordingView(BRect(30, 40, 79, 89), "inner", &fJournal);
			fOuter->AddChild(fInner);
			fWindow->AddChild(fOuter);
		});
		Show(fWindow);
	}

	RecordingWindow* fWindow = nullptr;
	RecordingView* fOuter = nullptr;
	RecordingView* fInner = nullptr;
};

TEST_F(InputTest, ClickReachesTheDeepestViewInItsCoordinates)
{
	ASSERT_EQ(testlib::Xdotool("mousemove 155 167 click 1"), 0);
	BMessage down, up;
	ASSERT_TRUE(fJournal.Wait("inner", B_MOUSE_DOWN, &down));
	ASSERT_TRUE(fJournal.Wait("inner", B_MOUSE_UP, &up));
	EXPECT_EQ(Point(down, "where"), BPoint(5, 7));
	EXPECT_EQ(Int32(down, "buttons", 0), B_PRIMARY_MOUSE_BUTTON);
	EXPECT_EQ(Int32(down, "clicks", 0), 1);
	EXPECT_TRUE(down.HasInt64("when"));
	EXPECT_TRUE(down.HasInt32("modifiers"));
	EXPECT_EQ(Point(up, "where"), BPoint(5, 7));
	EXPECT_EQ(Int32(up, "buttons", -1), 0);
	EXPECT_FALSE(fJournal.Find("outer", B_MOUSE_DOWN)) << "only the deepest view";

	fJournal.Clear();
	ASSERT_EQ(testlib::Xdotool("mousemove 125 126 click 3"), 0);
	ASSERT_TRUE(fJournal.Wait("outer", B_MOUSE_DOWN, &down));
	EXPECT_EQ(Point(down, "where"), BPoint(5, 6));
	EXPECT_EQ(Int32(down, "buttons", 0), B_SECONDARY_MOUSE_BUTTON);
}

// Asks for the pointer's events until the button goes up, as a view
// that tracks a drag from its MouseDown does.
class GrabbingView : public RecordingView {
public:
	using RecordingView::RecordingView;
	void MouseDown(BPoint where) override
	{
		RecordingView::MouseDown(where);
		SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	}
};

// A click is over before its MouseDown runs: the grab that hook asks for
// must not outlast the button, or the next click anywhere in the window
// goes to this view.
TEST_F(InputTest, AGrabAskedForAfterTheReleaseEndsWithIt)
{
	GrabbingView* grabbing = nullptr;
	Locked(fWindow, [&] {
		grabbing = new GrabbingView(BRect(100, 20, 179, 60), "grabbing", &fJournal);
		fOuter->AddChild(grabbing);
	});
	for (int round = 0; round < 5; round++) {
		SCOPED_TRACE(round);
		fJournal.Clear();
		ASSERT_EQ(testlib::Xdotool("mousemove 240 150 click 1 mousemove 155 167 click 1"), 0);
		ASSERT_TRUE(fJournal.Wait("grabbing", B_MOUSE_DOWN));
		ASSERT_TRUE(fJournal.Wait("inner", B_MOUSE_DOWN)) << "the second click went elsewhere";
		EXPECT_EQ(fJournal.WhoGot(B_MOUSE_DOWN), (std::vector<std::string>{ "grabbing", "inner" }));
	}
}

TEST_F(InputTest, MovesSayWhenTheyEnterAndLeaveAView)
{
	ASSERT_EQ(testlib::Xdotool("mousemove 125 125"), 0);
	ASSERT_TRUE(fJournal.Wait("outer", B_MOUSE_MOVED));
	fJournal.Clear();
	ASSERT_EQ(testlib::Xdotool("mousemove 155 167"), 0);
	BMessage moved;
	ASSERT_TRUE(fJournal.Wait("inner", B_MOUSE_MOVED, &moved));
	EXPECT_EQ(Int32(moved, "be:transit", -1), B_ENTERED_VIEW);
	EXPECT_EQ(Point(moved, "where"), BPoint(5, 7));
	// Moves within the outer view from the first position may still come
	// in before the one that leaves it.
	EXPECT_TRUE(fJournal.WaitFor("outer", B_MOUSE_MOVED, [](const BMessage& message) {
		return Int32(message, "be:transit", -1) == B_EXITED_VIEW;
	})) << "the outer view did not hear the pointer leave";
	fJournal.Clear();
	ASSERT_EQ(testlib::Xdotool("mousemove 156 167"), 0);
	ASSERT_TRUE(fJournal.Wait("inner", B_MOUSE_MOVED, &moved));
	EXPECT_EQ(Int32(moved, "be:transit", -1), B_INSIDE_VIEW);
}

TEST_F(InputTest, GetMouseAfterAWarp)
{
	ASSERT_EQ(testlib::Xdotool("mousemove 160 170"), 0);
	ASSERT_TRUE(fJournal.Wait("inner", B_MOUSE_MOVED));
	BPoint where;
	uint32 buttons = 99;
	Locked(fWindow, [&] { fInner->GetMouse(&where, &buttons); });
	EXPECT_EQ(where, BPoint(10, 10));
	EXPECT_EQ(buttons, 0u);
	Locked(fWindow, [&] { fOuter->GetMouse(&where, &buttons, false); });
	EXPECT_EQ(where, BPoint(40, 50));
}

// A window that was never shown (an application launched with folders
// shows none) has seen no pointer event: the display tells where it is.
TEST_F(WindowTest, GetMouseOfAWindowNeverShownAsksTheDisplay)
{
	ASSERT_EQ(testlib::Xdotool("mousemove 321 234 mousedown 1"), 0);
	BWindow* window = Open<BWindow>(BRect(100, 100, 299, 299), "Never shown", B_TITLED_WINDOW, 0);
	BView* view = new BView(BRect(10, 20, 99, 99), "view", B_FOLLOW_NONE, 0);
	BPoint where;
	uint32 buttons = 0;
	Locked(window, [&] {
		window->AddChild(view);
		view->GetMouse(&where, &buttons, false);
	});
	testlib::Xdotool("mouseup 1");
	EXPECT_EQ(where, BPoint(211, 114)) << "screen (321, 234) in the view's coordinates";
	EXPECT_EQ(buttons, uint32(B_PRIMARY_MOUSE_BUTTON));
}

TEST_F(InputTest, KeysGoToTheFocusView)
{
	Locked(fWindow, [&] { fInner->MakeFocus(); });
	Locked(fWindow, [&] {
		EXPECT_TRUE(fInner->IsFocus());
		EXPECT_EQ(fWindow->CurrentFocus(), fInner);
	});
	ASSERT_EQ(testlib::Xdotool("mousemove 150 150 key a"), 0);
	BMessage key;
	ASSERT_TRUE(fJournal.Wait("inner", B_KEY_DOWN, &key));
	EXPECT_EQ(String(key, "bytes"), "a");
	EXPECT_EQ(Int8(key, "byte"), 'a');
	EXPECT_EQ(Int32(key, "raw_char", 0), 'a');
	EXPECT_TRUE(key.HasInt32("key"));
	EXPECT_EQ(Int32(key, "modifiers", -1) & (B_SHIFT_KEY | B_COMMAND_KEY), 0);
	EXPECT_FALSE(fJournal.Find("outer", B_KEY_DOWN));

	Locked(fWindow, [&] { fOuter->MakeFocus(); });
	Locked(fWindow, [&] { EXPECT_FALSE(fInner->IsFocus()); });
	fJournal.Clear();
	ASSERT_EQ(testlib::Xdotool("key shift+b"), 0);
	ASSERT_TRUE(fJournal.Wait("outer", B_KEY_DOWN, &key));
	EXPECT_EQ(String(key, "bytes"), "B");
	EXPECT_TRUE(Int32(key, "modifiers", 0) & B_SHIFT_KEY);
}

TEST_F(InputTest, CommandQAsksTheApplicationToQuit)
{
	ASSERT_EQ(testlib::Xdotool("mousemove 150 150 key alt+q"), 0);
	BMessage quit;
	ASSERT_TRUE(AppJournal().Wait("application", B_QUIT_REQUESTED, &quit));
	EXPECT_TRUE(Flag(quit, "shortcut"));
	EXPECT_FALSE(fJournal.Find("window", B_QUIT_REQUESTED)) << "the window is not asked";
}

TEST_F(InputTest, ShortcutsReachTheirTargetAndCanBeRemoved)
{
	Locked(fWindow, [&] {
		fWindow->AddShortcut('K', B_COMMAND_KEY, new BMessage('kkkk'));
		fWindow->AddShortcut('K', B_COMMAND_KEY | B_SHIFT_KEY, new BMessage('KKKK'), fOuter);
		EXPECT_TRUE(fWindow->HasShortcut('k', B_COMMAND_KEY));
	});
	ASSERT_EQ(testlib::Xdotool("mousemove 150 150 key alt+k alt+shift+k"), 0);
	EXPECT_TRUE(fJournal.Wait("window", 'kkkk')) << "no focus view: to the window";
	EXPECT_TRUE(fJournal.Wait("outer", 'KKKK'));
	EXPECT_FALSE(fJournal.Find("window", B_KEY_DOWN));

	Locked(fWindow, [&] {
		fWindow->RemoveShortcut('k', B_COMMAND_KEY);
		fInner->MakeFocus();
	});
	fJournal.Clear();
	ASSERT_EQ(testlib::Xdotool("key alt+k"), 0);
	BMessage key;
	ASSERT_TRUE(fJournal.Wait("inner", B_KEY_DOWN, &key)) << "no shortcut: a plain key";
	EXPECT_TRUE(Int32(key, "modifiers", 0) & B_COMMAND_KEY);
	EXPECT_FALSE(fJournal.Find("window", 'kkkk'));
}

TEST_F(InputTest, CommandWClosesTheWindow)
{
	// Made with the window locked: the window's thread, which goes away
	// with it, then sees this read before it.
	BMessenger messenger;
	Locked(fWindow, [&] { messenger = BMessenger(fWindow); });
	ASSERT_EQ(testlib::Xdotool("mousemove 150 150 key alt+w"), 0);
	ASSERT_TRUE(fJournal.Wait("window", B_QUIT_REQUESTED));
	EXPECT_TRUE(Eventually([&] { return !messenger.IsValid(); }));
	Forget(fWindow);
}

} // namespace
} // namespace window_test
