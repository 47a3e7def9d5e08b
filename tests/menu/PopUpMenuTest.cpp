// BPopUpMenu::Go on a real X server: chosen by pointer and by keys,
// dismissed, open-anyway, delivered messages, radio marks.
#include "MenuTestSupport.h"

#include <Alert.h>
#include <Looper.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <Screen.h>

#include <OS.h>

#include <X11/Xlib.h>

#include <memory>
#include <mutex>
#include <vector>

using namespace menu_test;

namespace {

const BPoint kWhere(100, 100);

// The product's shape of menu: a disabled heading, choices, a separator.
std::unique_ptr<BPopUpMenu> MakeMenu()
{
	auto menu = std::make_unique<BPopUpMenu>("choices");
	BMenuItem* heading = new BMenuItem("Heading", nullptr);
	heading->SetEnabled(false);
	menu->AddItem(heading);
	menu->AddItem(new BMenuItem("Alpha", new BMessage('alph')));
	menu->AddItem(new BMenuItem("Beta", new BMessage('beta')));
	menu->AddSeparatorItem();
	menu->AddItem(new BMenuItem("Gamma", new BMessage('gamm')));
	return menu;
}

// The items' frames on screen, for a menu opened at `where`. Taken before
// Go(): once open, the menu belongs to its window's thread, which lays it
// out, and the threads that drive it must not read it.
typedef std::vector<BRect> ItemFrames;
ItemFrames ScreenFrames(BMenu* menu, BPoint where = kWhere)
{
	float width, height;
	menu->GetPreferredSize(&width, &height);
	ItemFrames frames;
	for (int32 i = 0; BMenuItem* item = menu->ItemAt(i); i++)
		frames.push_back(item->Frame().OffsetByCopy(where.x, where.y));
	return frames;
}

// Waits until the menu's last item is drawn (its empty right end).
bool WaitForMenu(const ItemFrames& frames)
{
	BRect last = frames.back();
	BRect spare(last.right - 4, last.top + 1, last.right - 1, last.bottom - 1);
	return WaitForArea(spare, Rgb(ui_color(B_MENU_BACKGROUND_COLOR)));
}

class Recorder : public BLooper {
public:
	Recorder() : BLooper("recorder") {}
	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fMessages.push_back(*message);
		release_sem(fArrived);
	}
	bool WaitForMessage(BMessage* message)
	{
		if (acquire_sem_etc(fArrived, 1, B_RELATIVE_TIMEOUT, 3000000) != B_OK)
			return false;
		std::lock_guard<std::mutex> lock(fMutex);
		*message = fMessages.back();
		return true;
	}

private:
	std::mutex fMutex;
	std::vector<BMessage> fMessages;
	sem_id fArrived = create_sem(0, "recorded");
};

// True once the item (index) shows the selection's colour at its right end.
bool WaitForSelection(const ItemFrames& frames, int32 index)
{
	BRect frame = frames[index];
	return WaitForArea(BRect(frame.right - 4, frame.top + 2, frame.right - 2, frame.bottom - 2),
		Rgb(ui_color(B_MENU_SELECTION_BACKGROUND_COLOR)));
}

// True when the item still shows selected after `milliseconds` of screenshots
// in a row: the menu stayed open with it.
bool StaysSelected(const ItemFrames& frames, int32 index, int milliseconds)
{
	BRect frame = frames[index];
	uint32_t selection = Rgb(ui_color(B_MENU_SELECTION_BACKGROUND_COLOR));
	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
	while (std::chrono::steady_clock::now() < deadline) {
		testlib::Image image = testlib::Screenshot();
		if (image.Empty() || image.At(int(frame.right) - 3, int(frame.top) + 3) != selection)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	return true;
}

// Answers an alert as scripts and remote tools do: focus set by hand, the
// key sent to that window. xdotool presses the key through XTEST while the
// window has the focus, then sends the release to the window, which is gone
// by then: the server holds the key down and repeats it.
void AnswerWithSentReturn(const char* title)
{
	std::string window;
	for (int attempt = 0; attempt < 100 && window.empty(); attempt++) {
		window = testlib::CommandOutput("xdotool search --name '^" + std::string(title)
			+ "$' 2>/dev/null | head -n 1");
		while (!window.empty() && (window.back() == '\n' || window.back() == ' '))
			window.pop_back();
		if (window.empty())
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	ASSERT_FALSE(window.empty()) << "no window named " << title;
	ASSERT_EQ(testlib::Xdotool("windowfocus --sync " + window), 0);
	// The window goes at the press, so sending the release fails.
	testlib::Xdotool("key --window " + window + " Return");
}

// Sends the top-level window under the pointer a button release that no
// press came before, as any program on the display may (XSendEvent).
void SendLoneRelease()
{
	Display* display = XOpenDisplay(nullptr);
	ASSERT_NE(display, nullptr);
	Window root = DefaultRootWindow(display), pointerRoot, window = 0;
	int rootX, rootY, x, y;
	unsigned int mask;
	XQueryPointer(display, root, &pointerRoot, &window, &rootX, &rootY, &x, &y, &mask);
	ASSERT_NE(window, 0u) << "no window under the pointer";
	Window child;
	XTranslateCoordinates(display, root, window, rootX, rootY, &x, &y, &child);
	XEvent event = {};
	event.xbutton.type = ButtonRelease;
	event.xbutton.window = window;
	event.xbutton.root = root;
	event.xbutton.x = x;
	event.xbutton.y = y;
	event.xbutton.x_root = rootX;
	event.xbutton.y_root = rootY;
	event.xbutton.button = Button1;
	event.xbutton.state = Button1Mask;
	event.xbutton.same_screen = True;
	XSendEvent(display, window, True, ButtonReleaseMask, &event);
	XCloseDisplay(display);
}

class PopUpMenuTest : public DisplayTest {};

} // namespace

TEST_F(PopUpMenuTest, ClickChoosesTheItemUnderThePointer)
{
	auto menu = MakeMenu();
	BMenu* raw = menu.get();
	ItemFrames frames = ScreenFrames(raw);
	BMenuItem* chosen = RunDriven<BMenuItem*>(
		[&frames] {
			ASSERT_TRUE(WaitForMenu(frames));
			Click(Center(frames[2]));
		},
		[raw] { return static_cast<BPopUpMenu*>(raw)->Go(kWhere, false, true); });
	EXPECT_EQ(chosen, menu->ItemAt(2));
	EXPECT_FALSE(chosen->IsMarked()) << "without delivery nothing is invoked";
}

TEST_F(PopUpMenuTest, KeysSkipTheDisabledHeadingAndSeparators)
{
	struct Case {
		const char* keys;
		int32 expected;
	} cases[] = {
		{"Down Down Return", 2},
		{"Down Down Down Return", 4},
		{"Up Return", 4},
		{"Down Down Down Down Return", 1},
	};
	for (const Case& test : cases) {
		auto menu = MakeMenu();
		BMenu* raw = menu.get();
		ItemFrames frames = ScreenFrames(raw);
		BMenuItem* chosen = RunDriven<BMenuItem*>(
			[&frames, &test] {
				ASSERT_TRUE(WaitForMenu(frames));
				Key(test.keys);
			},
			[raw] { return static_cast<BPopUpMenu*>(raw)->Go(kWhere, false, true); });
		EXPECT_EQ(chosen, menu->ItemAt(test.expected)) << test.keys;
	}
}

// The key left held by the alert's answer repeats into later pop-ups, and no
// press or release of a button is seen: moving over an item chooses nothing,
// twice in a row.
TEST_F(PopUpMenuTest, MotionChoosesNothingAfterAnAlertAnsweredWithSentKeys)
{
	const char* title = "Sent keys";
	BAlert* alert = new BAlert(title, "Answer me.", "OK");
	int32 answer = RunDriven<int32>([title] { AnswerWithSentReturn(title); },
		[alert] { return alert->Go(); });
	ASSERT_EQ(answer, 0);
	for (int round = 0; round < 2; round++) {
		MoveTo(BPoint(1020, 5));
		auto menu = MakeMenu();
		BMenu* raw = menu.get();
		ItemFrames frames = ScreenFrames(raw);
		BMenuItem* chosen = RunDriven<BMenuItem*>(
			[&frames] {
				ASSERT_TRUE(WaitForMenu(frames));
				MoveTo(Center(frames[1]));
				ASSERT_TRUE(WaitForSelection(frames, 1)) << "the item under the pointer is selected";
				// Longer than the server's delay before a held key repeats.
				ASSERT_TRUE(StaysSelected(frames, 1, 1500)) << "the menu closed by itself";
				MoveTo(Center(frames[2]));
				ASSERT_TRUE(WaitForSelection(frames, 2));
				Click(Center(frames[4]));
			},
			[raw] { return static_cast<BPopUpMenu*>(raw)->Go(kWhere, false, true, false); });
		EXPECT_EQ(chosen, menu->ItemAt(4)) << "round " << round;
	}
	testlib::Xdotool("keyup Return");
}

// Only a release that follows a press chooses: one sent alone over an item
// leaves the menu open for the click that does.
TEST_F(PopUpMenuTest, AReleaseWithoutAPressChoosesNothing)
{
	auto menu = MakeMenu();
	BMenu* raw = menu.get();
	ItemFrames frames = ScreenFrames(raw);
	BMenuItem* chosen = RunDriven<BMenuItem*>(
		[&frames] {
			ASSERT_TRUE(WaitForMenu(frames));
			MoveTo(Center(frames[2]));
			ASSERT_TRUE(WaitForSelection(frames, 2));
			SendLoneRelease();
			// Beyond the release: the menu moves the selection on, open.
			MoveTo(Center(frames[1]));
			ASSERT_TRUE(WaitForSelection(frames, 1)) << "the menu closed at the release";
			Click(Center(frames[4]));
		},
		[raw] { return static_cast<BPopUpMenu*>(raw)->Go(kWhere, false, true, false); });
	EXPECT_EQ(chosen, menu->ItemAt(4));
}

TEST_F(PopUpMenuTest, EscapeAndAClickOutsideDismiss)
{
	std::function<void(const ItemFrames&)> dismissals[] = {
		[](const ItemFrames&) { Key("Escape"); },
		[](const ItemFrames&) { Click(BPoint(600, 500)); },
		// Moving onto an item and away again chooses nothing either.
		[](const ItemFrames& frames) {
			MoveTo(Center(frames[1]));
			Key("Escape");
		},
	};
	for (auto& dismiss : dismissals) {
		auto menu = MakeMenu();
		BMenu* raw = menu.get();
		ItemFrames frames = ScreenFrames(raw);
		BMenuItem* chosen = RunDriven<BMenuItem*>(
			[&frames, &dismiss] {
				ASSERT_TRUE(WaitForMenu(frames));
				dismiss(frames);
			},
			[raw] { return static_cast<BPopUpMenu*>(raw)->Go(kWhere, false, true); });
		EXPECT_EQ(chosen, nullptr);
	}
}

// The button goes down before the menu opens and comes up at once, away
// from any item: only open-anyway keeps the menu for a later click.
TEST_F(PopUpMenuTest, ReleaseAtOnceClosesUnlessOpenAnyway)
{
	for (bool openAnyway : {true, false}) {
		auto menu = MakeMenu();
		BMenu* raw = menu.get();
		ItemFrames frames = ScreenFrames(raw);
		testlib::Xdotool("mousemove 90 90 mousedown 1");
		BMenuItem* chosen = RunDriven<BMenuItem*>(
			[&frames] {
				EXPECT_TRUE(WaitForMenu(frames));
				testlib::Xdotool("mouseup 1");
				std::this_thread::sleep_for(std::chrono::milliseconds(200));
				Click(Center(frames[1]));
			},
			[raw, openAnyway] {
				return static_cast<BPopUpMenu*>(raw)->Go(kWhere, false, openAnyway);
			});
		EXPECT_EQ(chosen, openAnyway ? menu->ItemAt(1) : nullptr) << openAnyway;
	}
}

TEST_F(PopUpMenuTest, DeliveredMessageReachesTheTargetAndMarksInRadioMode)
{
	Recorder* recorder = new Recorder;
	recorder->Run();
	auto menu = MakeMenu();
	BMenu* raw = menu.get();
	ItemFrames frames = ScreenFrames(raw);
	menu->SetTargetForItems(recorder);
	menu->ItemAt(1)->SetMarked(true);
	BMenuItem* chosen = RunDriven<BMenuItem*>(
		[&frames] {
			ASSERT_TRUE(WaitForMenu(frames));
			Click(Center(frames[4]));
		},
		[raw] { return static_cast<BPopUpMenu*>(raw)->Go(kWhere, true, true); });
	ASSERT_EQ(chosen, menu->ItemAt(4));
	BMessage message;
	ASSERT_TRUE(recorder->WaitForMessage(&message));
	EXPECT_EQ(message.what, uint32('gamm'));
	int32 index = -1;
	EXPECT_EQ(message.FindInt32("index", &index), B_OK);
	EXPECT_EQ(index, 4);
	void* source = nullptr;
	EXPECT_EQ(message.FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, chosen);
	EXPECT_TRUE(menu->ItemAt(4)->IsMarked());
	EXPECT_FALSE(menu->ItemAt(1)->IsMarked()) << "radio mode keeps one mark";
	EXPECT_EQ(menu->FindMarked(), menu->ItemAt(4));
	recorder->Lock();
	recorder->Quit();
}

TEST_F(PopUpMenuTest, StaysOnScreenNearTheCorner)
{
	BRect screen = BScreen().Frame();
	ASSERT_TRUE(screen.IsValid());
	auto menu = MakeMenu();
	BMenu* raw = menu.get();
	float width, height;
	menu->GetPreferredSize(&width, &height);
	ItemFrames frames = ScreenFrames(raw, BPoint(screen.right - width, screen.bottom - height));
	bool shown = false;
	RunDriven<BMenuItem*>(
		[&frames, &shown] {
			shown = WaitForMenu(frames);
			Key("Escape");
		},
		[raw, screen] {
			return static_cast<BPopUpMenu*>(raw)->Go(screen.RightBottom() - BPoint(5, 5), false, true);
		});
	EXPECT_TRUE(shown) << "the menu was not moved to fit the screen";
}
