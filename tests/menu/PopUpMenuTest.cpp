// BPopUpMenu::Go on a real X server: chosen by pointer and by keys,
// dismissed, open-anyway, delivered messages, radio marks.
#include "MenuTestSupport.h"

#include <Looper.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <Screen.h>

#include <OS.h>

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

// An item's frame on screen, for a menu opened at `where`.
BRect ScreenFrame(BMenu* menu, int32 index, BPoint where = kWhere)
{
	float width, height;
	menu->GetPreferredSize(&width, &height);
	return menu->ItemAt(index)->Frame().OffsetByCopy(where.x, where.y);
}

// Waits until the menu's last item is drawn (its empty right end).
bool WaitForMenu(BMenu* menu, BPoint where = kWhere)
{
	BRect last = ScreenFrame(menu, menu->CountItems() - 1, where);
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

class PopUpMenuTest : public DisplayTest {};

} // namespace

TEST_F(PopUpMenuTest, ClickChoosesTheItemUnderThePointer)
{
	auto menu = MakeMenu();
	BMenu* raw = menu.get();
	BMenuItem* chosen = RunDriven<BMenuItem*>(
		[raw] {
			ASSERT_TRUE(WaitForMenu(raw));
			Click(Center(ScreenFrame(raw, 2)));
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
		BMenuItem* chosen = RunDriven<BMenuItem*>(
			[raw, &test] {
				ASSERT_TRUE(WaitForMenu(raw));
				Key(test.keys);
			},
			[raw] { return static_cast<BPopUpMenu*>(raw)->Go(kWhere, false, true); });
		EXPECT_EQ(chosen, menu->ItemAt(test.expected)) << test.keys;
	}
}

TEST_F(PopUpMenuTest, EscapeAndAClickOutsideDismiss)
{
	std::function<void(BMenu*)> dismissals[] = {
		[](BMenu*) { Key("Escape"); },
		[](BMenu*) { Click(BPoint(600, 500)); },
		// Moving onto an item and away again chooses nothing either.
		[](BMenu* menu) {
			MoveTo(Center(ScreenFrame(menu, 1)));
			Key("Escape");
		},
	};
	for (auto& dismiss : dismissals) {
		auto menu = MakeMenu();
		BMenu* raw = menu.get();
		BMenuItem* chosen = RunDriven<BMenuItem*>(
			[raw, &dismiss] {
				ASSERT_TRUE(WaitForMenu(raw));
				dismiss(raw);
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
		testlib::Xdotool("mousemove 90 90 mousedown 1");
		BMenuItem* chosen = RunDriven<BMenuItem*>(
			[raw] {
				EXPECT_TRUE(WaitForMenu(raw));
				testlib::Xdotool("mouseup 1");
				std::this_thread::sleep_for(std::chrono::milliseconds(200));
				Click(Center(ScreenFrame(raw, 1)));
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
	menu->SetTargetForItems(recorder);
	menu->ItemAt(1)->SetMarked(true);
	BMenuItem* chosen = RunDriven<BMenuItem*>(
		[raw] {
			ASSERT_TRUE(WaitForMenu(raw));
			Click(Center(ScreenFrame(raw, 4)));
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
	BPoint expected(screen.right - width, screen.bottom - height);
	bool shown = false;
	RunDriven<BMenuItem*>(
		[raw, expected, &shown] {
			shown = WaitForMenu(raw, expected);
			Key("Escape");
		},
		[raw, screen] {
			return static_cast<BPopUpMenu*>(raw)->Go(screen.RightBottom() - BPoint(5, 5), false, true);
		});
	EXPECT_TRUE(shown) << "the menu was not moved to fit the screen";
}
