// BMenuBar in a window: its height, items invoked by the pointer, the keys
// and Alt shortcuts posting to the window, sub-menus, scripting; and the
// item and menu rules that need no display.
#include "MenuTestSupport.h"

#include <AppDefs.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <Window.h>

#include <math.h>

#include <mutex>
#include <vector>

using namespace menu_test;

namespace {

// Puts a real menu bar on the X display and checks what clicks, drags, keys, shortcuts and
// scripting make of it; the last tests exercise menu rules on objects alone. Chosen items post
// their messages to this window, whose thread queues them and releases a semaphore, while the
// test's thread waits for the code in NextCommand(). Item frames are worked out before a drop-down
// opens, and input is sent only once a screenshot or a short pause has given the screen time to
// follow. Direct calls on a shown window's menus need its lock; scripting messages must be sent
// without it.
class BarWindow : public BWindow {
public:
	BarWindow()
		:
		BWindow(BRect(300, 200, 495, 435), "Bar window", B_TITLED_WINDOW,
			B_NOT_RESIZABLE | B_NOT_ZOOMABLE)
	{
		bar = new BMenuBar(BRect(0, 0, 195, 20), "menubar");
		file = new BMenu("File");
		// The order matters to the tests: Open is 0, the separator 1, Close 2 and More 3, so File
		// counts four items.
		file->AddItem(open = new BMenuItem("Open", new BMessage('open'), 'O'));
		file->AddSeparatorItem();
		file->AddItem(new BMenuItem("Close", new BMessage('clos'), 'K', B_SHIFT_KEY));
		more = new BMenu("More");
		more->AddItem(deep = new BMenuItem("Deep", new BMessage('deep')));
		file->AddItem(more);
		settings = new BMenu("Settings");
		settings->AddItem(keepOpen = new BMenuItem("Keep open", new BMessage('keep')));
		// Same label as the item in File but another code, so a test can tell which menu the
		// choice came from.
		settings->AddItem(new BMenuItem("Close", new BMessage('neve')));
		keepOpen->SetMarked(true);
		bar->AddItem(file);
		bar->AddItem(settings);
		AddChild(bar);
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case 'open': case 'clos': case 'deep': case 'keep': case 'neve': {
				// The window's thread adds here while the test's thread removes in NextCommand().
				std::lock_guard<std::mutex> lock(fMutex);
				fReceived.push_back(*message);
				// Released once per queued message and after the push, so whoever acquires it
				// finds the queue filled.
				release_sem(fArrived);
				return;
			}
			default:
				BWindow::MessageReceived(message);
		}
	}

	// The code of the next message an item posted, 0 after a while.
	uint32 NextCommand(int32* index = nullptr)
	{
		// The timeout is in microseconds, so 3 seconds. On failure the result is 0, which matches
		// none of the item codes, and *index keeps the caller's value.
		if (acquire_sem_etc(fArrived, 1, B_RELATIVE_TIMEOUT, 3000000) != B_OK)
			return 0;
		std::lock_guard<std::mutex> lock(fMutex);
		BMessage message = fReceived.front();
		fReceived.erase(fReceived.begin());
		if (index != nullptr)
			message.FindInt32("index", index);
		return message.what;
	}

	// An item's frame on screen.
	BRect ScreenFrame(BMenuItem* item)
	{
		// Works for items directly in the bar, since the frame is converted from the bar's
		// coordinates. The lock nests, so DropDownFrame() may call this while holding it.
		Lock();
		BRect frame = bar->ConvertToScreen(item->Frame());
		Unlock();
		return frame;
	}

	BMenuBar* bar;
	BMenu* file;
	BMenu* more;
	BMenu* settings;
	BMenuItem* open;
	BMenuItem* deep;
	BMenuItem* keepOpen;

private:
	std::mutex fMutex;
	std::vector<BMessage> fReceived;
	sem_id fArrived = create_sem(0, "items");
};

class MenuBarTest : public DisplayTest {
protected:
	void SetUp() override
	{
		DisplayTest::SetUp();
		// A return from the base SetUp() leaves only that method; without this check a window
		// would be created with no display.
		if (IsSkipped())
			return;
		window = new BarWindow;
		window->Show();
		BRect barFrame = window->ScreenFrame(window->file->Superitem());
		// A narrow strip just right of the File title in the menu background colour shows that the
		// bar has been drawn; input sent earlier could miss it.
		ASSERT_TRUE(WaitForArea(BRect(barFrame.right + 3, barFrame.top + 2, barFrame.right + 6,
			barFrame.bottom - 2), Rgb(ui_color(B_MENU_BACKGROUND_COLOR))));
	}

	void TearDown() override
	{
		// The window is null if SetUp() stopped early. Quit() must be called locked and takes the
		// window and its lock with it, so no Unlock() follows.
		if (window != nullptr && window->Lock())
			window->Quit();
		MoveTo(BPoint(1020, 5));
	}

	// Where an item of a drop-down of the bar appears: below its title,
	// sub-menus to the right of their superitem's menu. Asked before the
	// drop-down opens: an open one is laid out by its own window's thread.
	BRect DropDownFrame(BMenu* menu, BMenuItem* item)
	{
		float width, height;
		window->Lock();
		BRect title = window->ScreenFrame(menu->Superitem());
		// Called for its layout, which gives the items their frames; the size itself is not used.
		// With a title at left 301 and bottom 220, an item at (1, 1) in its menu comes out at
		// (302, 223).
		menu->GetPreferredSize(&width, &height);
		BRect frame = item->Frame().OffsetByCopy(title.left, title.bottom + 2);
		window->Unlock();
		return frame;
	}

	BarWindow* window = nullptr;
};

// Specifiers are resolved from the last one added, so the property goes in first and the path runs
// from the innermost object out to the menu bar. A null value adds the bare name, as for
// "MenuBar". The call waits for the window's thread to reply, so the caller must not hold the
// window's lock.
BMessage Ask(BWindow* window, uint32 command, std::vector<std::pair<const char*, const char*>> path,
	const char* property)
{
	BMessage request(command);
	request.AddSpecifier(property);
	for (auto& [name, value] : path) {
		if (value != nullptr)
			request.AddSpecifier(name, value);
		else
			request.AddSpecifier(name);
	}
	BMessage reply;
	EXPECT_EQ(BMessenger(window).SendMessage(&request, &reply), B_OK);
	return reply;
}

// An item taller than the font, like the product's icon title.
class TallItem : public BMenuItem {
public:
	TallItem(BMenu* menu) : BMenuItem(menu) {}

protected:
	// Ignores the label and asks for a height of 30, well above the 18 to 22 the bar is expected
	// to have.
	void GetContentSize(float* width, float* height) override
	{
		if (width != nullptr)
			*width = 15;
		if (height != nullptr)
			*height = 30;
	}
};

} // namespace

TEST_F(MenuBarTest, PreferredHeightComesFromTheFontAlone)
{
	ASSERT_TRUE(window->Lock());
	float width, height;
	window->bar->GetPreferredSize(&width, &height);
	EXPECT_GE(height, 18);
	EXPECT_LE(height, 22);
	EXPECT_EQ(window->bar->Bounds().Height(), height) << "resize to fit";
	// Goes in ahead of File, so File becomes item 1. The bar's preferred height must not follow
	// it.
	window->bar->AddItem(new TallItem(new BMenu("tall")), 0);
	float tallHeight;
	window->bar->GetPreferredSize(&width, &tallHeight);
	EXPECT_EQ(tallHeight, height);
	EXPECT_EQ(window->bar->ItemAt(0)->Frame().left, 1);
	// Frames include their right and bottom edges, so right + 1 means neighbours touch without a
	// gap.
	EXPECT_EQ(window->bar->ItemAt(1)->Frame().left, window->bar->ItemAt(0)->Frame().right + 1);
	window->Unlock();
}

TEST_F(MenuBarTest, ClickTitleThenItemPostsToTheWindow)
{
	BRect open = DropDownFrame(window->file, window->open);
	Click(Center(window->ScreenFrame(window->file->Superitem())));
	// The strip near the item's right edge avoids its label. Waiting for it keeps the second click
	// from landing before the menu is there.
	ASSERT_TRUE(WaitForArea(BRect(open.right - 3, open.top + 2, open.right - 2, open.bottom - 2),
		Rgb(ui_color(B_MENU_BACKGROUND_COLOR)))) << "the menu did not stay open";
	Click(Center(open));
	// Starts at -1 so that the 0 expected below can only come from the message.
	int32 index = -1;
	EXPECT_EQ(window->NextCommand(&index), uint32('open'));
	EXPECT_EQ(index, 0);
}

TEST_F(MenuBarTest, PressDragReleaseInvokes)
{
	BPoint title = Center(window->ScreenFrame(window->file->Superitem()));
	BPoint open = Center(DropDownFrame(window->file, window->open));
	// One command holds the whole gesture; its pauses give the menu time to open under the held
	// button before the pointer moves on, and to see the pointer before the release.
	testlib::Xdotool("mousemove " + std::to_string(int(title.x)) + " " + std::to_string(int(title.y))
		+ " mousedown 1 sleep 0.1 mousemove " + std::to_string(int(open.x)) + " "
		+ std::to_string(int(open.y)) + " sleep 0.1 mouseup 1");
	EXPECT_EQ(window->NextCommand(), uint32('open'));
}

TEST_F(MenuBarTest, SubMenuOpensToTheRight)
{
	BMenuItem* moreItem = window->more->Superitem();
	BRect more = DropDownFrame(window->file, moreItem);
	BRect open = DropDownFrame(window->file, window->open);
	// The sub-menu's items, laid out as they will be when it opens: once
	// open, it belongs to its own window's thread.
	float width, height;
	window->Lock();
	window->file->GetPreferredSize(&width, &height);
	// Lays out the sub-menu so that Deep has a frame; no size is wanted.
	window->deep->Menu()->GetPreferredSize(nullptr, nullptr);
	BRect deep = window->deep->Frame();
	window->Unlock();
	Click(Center(window->ScreenFrame(window->file->Superitem())));
	ASSERT_TRUE(WaitForArea(BRect(open.right - 3, open.top + 2, open.right - 2, open.bottom - 2),
		Rgb(ui_color(B_MENU_BACKGROUND_COLOR))));
	MoveTo(Center(more));
	// One step back from the item to the menu's left edge, then across the menu and one pixel past
	// it: with more.left 302 and width 100, the sub-menu starts at 402.
	float left = more.left - 1 + width + 1;
	BRect deepOnScreen = deep.OffsetByCopy(left, more.top - 2);
	ASSERT_TRUE(WaitForArea(BRect(deepOnScreen.right - 3, deepOnScreen.top + 2,
		deepOnScreen.right - 2, deepOnScreen.bottom - 2), Rgb(ui_color(B_MENU_BACKGROUND_COLOR))));
	// Stays on More's row up to its right edge, so the step into the sub-menu starts beside it and
	// touches no other item of File.
	MoveTo(BPoint(more.right - 2, Center(more).y));
	Click(Center(deepOnScreen));
	EXPECT_EQ(window->NextCommand(), uint32('deep'));
}

TEST_F(MenuBarTest, KeysWalkTheMenus)
{
	BRect open = DropDownFrame(window->file, window->open);
	Click(Center(window->ScreenFrame(window->file->Superitem())));
	ASSERT_TRUE(WaitForArea(BRect(open.right - 3, open.top + 2, open.right - 2, open.bottom - 2),
		Rgb(ui_color(B_MENU_BACKGROUND_COLOR))));
	// Takes the pointer off the menu so that the keys alone decide the selection.
	MoveTo(BPoint(1020, 5));
	// Open, Close (past the separator), More, into More: Deep.
	Key("Down Down Down Right Return");
	EXPECT_EQ(window->NextCommand(), uint32('deep'));
	// The choice closed the menus, so File has to be opened again.
	Click(Center(window->ScreenFrame(window->file->Superitem())));
	ASSERT_TRUE(WaitForArea(BRect(open.right - 3, open.top + 2, open.right - 2, open.bottom - 2),
		Rgb(ui_color(B_MENU_BACKGROUND_COLOR))));
	MoveTo(BPoint(1020, 5));
	// Right moves on to the next title, Settings, and into its first item.
	Key("Right Down Return");
	// Right lands on "Keep open" and Down on the second item, whose code differs from that of
	// File's Close.
	EXPECT_EQ(window->NextCommand(), uint32('neve'));
}

TEST_F(MenuBarTest, AltShortcutsInvokeItems)
{
	BRect frame = window->Frame();
	// Over the window's body, below the bar: under X's default focus, keys go to the window
	// beneath the pointer.
	MoveTo(BPoint(frame.left + 50, frame.top + 100));
	std::this_thread::sleep_for(std::chrono::milliseconds(100));
	Key("alt+o");
	EXPECT_EQ(window->NextCommand(), uint32('open'));
	Key("shift+alt+k");
	EXPECT_EQ(window->NextCommand(), uint32('clos'));
	ASSERT_TRUE(window->Lock());
	window->open->SetEnabled(false);
	window->Unlock();
	// Both shortcuts go out in order, so finding 'clos' first in the queue proves that Alt+O
	// posted nothing, without waiting for a timeout.
	Key("alt+o alt+shift+k");
	EXPECT_EQ(window->NextCommand(), uint32('clos')) << "a disabled item takes no shortcut";
}

TEST_F(MenuBarTest, ScriptingReadsAndChangesItems)
{
	BMessage reply = Ask(window, B_GET_PROPERTY,
		{{"MenuItem", "Keep open"}, {"Menu", "Settings"}, {"MenuBar", nullptr}}, "Mark");
	EXPECT_EQ(reply.what, uint32(B_REPLY));
	bool marked = false;
	EXPECT_EQ(reply.FindBool("result", &marked), B_OK);
	EXPECT_TRUE(marked);

	// Built by hand because Ask() has no way to add the "data" field that carries the new value.
	BMessage set(B_SET_PROPERTY);
	set.AddBool("data", false);
	set.AddSpecifier("Mark");
	set.AddSpecifier("MenuItem", "Keep open");
	set.AddSpecifier("Menu", "Settings");
	set.AddSpecifier("MenuBar");
	ASSERT_EQ(BMessenger(window).SendMessage(&set, &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_REPLY));
	ASSERT_TRUE(window->Lock());
	EXPECT_FALSE(window->keepOpen->IsMarked());
	window->Unlock();

	BMessage count(B_COUNT_PROPERTIES);
	count.AddSpecifier("MenuItem");
	count.AddSpecifier("Menu", "File");
	count.AddSpecifier("MenuBar");
	ASSERT_EQ(BMessenger(window).SendMessage(&count, &reply), B_OK);
	int32 items = 0;
	EXPECT_EQ(reply.FindInt32("result", &items), B_OK);
	// Open, the separator, Close and More; the items inside More are not counted.
	EXPECT_EQ(items, 4);

	BMessage label(B_GET_PROPERTY);
	label.AddSpecifier("Label");
	// An index instead of a name. The separator takes index 1, so 2 is Close.
	label.AddSpecifier("MenuItem", int32(2));
	label.AddSpecifier("Menu", "File");
	label.AddSpecifier("MenuBar");
	ASSERT_EQ(BMessenger(window).SendMessage(&label, &reply), B_OK);
	// Points into the reply's own data, so it is read before the reply is used again.
	const char* text = nullptr;
	ASSERT_EQ(reply.FindString("result", &text), B_OK);
	EXPECT_STREQ(text, "Close");

	BMessage execute(B_EXECUTE_PROPERTY);
	execute.AddSpecifier("MenuItem", "Open");
	execute.AddSpecifier("Menu", "File");
	execute.AddSpecifier("MenuBar");
	ASSERT_EQ(BMessenger(window).SendMessage(&execute, &reply), B_OK);
	// Executing by script posts the item's message just as a click does.
	EXPECT_EQ(window->NextCommand(), uint32('open'));

	reply = Ask(window, B_GET_PROPERTY, {{"MenuItem", "Nope"}, {"Menu", "File"},
		{"MenuBar", nullptr}}, "Enabled");
	EXPECT_EQ(reply.what, uint32(B_MESSAGE_NOT_UNDERSTOOD));
	int32 error = B_OK;
	EXPECT_EQ(reply.FindInt32("error", &error), B_OK);
	EXPECT_EQ(error, B_BAD_INDEX);
}

// #pragma mark - without a display

TEST(MenuRules, RadioModeAndLabelFromMarked)
{
	BMenu parent("parent");
	BMenu* sizes = new BMenu("Size");
	sizes->AddItem(new BMenuItem("Small", nullptr));
	sizes->AddItem(new BMenuItem("Large", nullptr));
	sizes->AddItem(new BMenuItem("Huge", nullptr));
	// Adding a menu creates the item that stands for it, labelled with the menu's name; the parent
	// then owns both.
	ASSERT_TRUE(parent.AddItem(sizes));
	BMenuItem* super = sizes->Superitem();
	ASSERT_NE(super, nullptr);
	EXPECT_STREQ(super->Label(), "Size");
	EXPECT_EQ(sizes->Supermenu(), &parent);

	sizes->SetLabelFromMarked(true);
	EXPECT_TRUE(sizes->IsRadioMode()) << "label from marked implies radio mode";
	sizes->ItemAt(1)->SetMarked(true);
	EXPECT_STREQ(super->Label(), "Large");
	// Marking Huge unmarks Large and carries the new label up to the superitem.
	sizes->ItemAt(2)->SetMarked(true);
	EXPECT_STREQ(super->Label(), "Huge");
	EXPECT_FALSE(sizes->ItemAt(1)->IsMarked());
	EXPECT_EQ(sizes->FindMarked(), sizes->ItemAt(2));

	// Outside radio mode marks are independent.
	BMenu checks("checks");
	checks.AddItem(new BMenuItem("A", nullptr));
	checks.AddItem(new BMenuItem("B", nullptr));
	checks.ItemAt(0)->SetMarked(true);
	checks.ItemAt(1)->SetMarked(true);
	EXPECT_TRUE(checks.ItemAt(0)->IsMarked());
	EXPECT_TRUE(checks.ItemAt(1)->IsMarked());
}

TEST(MenuRules, EnabledFollowsTheMenusAbove)
{
	BMenu top("top");
	BMenu* sub = new BMenu("sub");
	BMenuItem* leaf = new BMenuItem("leaf", nullptr);
	sub->AddItem(leaf);
	top.AddItem(sub);
	EXPECT_TRUE(leaf->IsEnabled());
	// The leaf's own flag is not touched in this test; its answer changes with the menus and
	// superitems above it.
	top.SetEnabled(false);
	EXPECT_FALSE(leaf->IsEnabled());
	EXPECT_FALSE(sub->Superitem()->IsEnabled());
	top.SetEnabled(true);
	sub->Superitem()->SetEnabled(false);
	EXPECT_FALSE(sub->IsEnabled());
	EXPECT_FALSE(leaf->IsEnabled());
	EXPECT_TRUE(top.IsEnabled());
	BSeparatorItem separator;
	// A separator stays disabled even when asked otherwise.
	separator.SetEnabled(true);
	EXPECT_FALSE(separator.IsEnabled());
}

TEST(MenuRules, ItemsOwnershipAndSearch)
{
	BMenu menu("menu");
	BMenuItem* first = new BMenuItem("First", new BMessage('frst'), 'F');
	BMenuItem* second = new BMenuItem("Second", new BMessage('scnd'));
	EXPECT_TRUE(menu.AddItem(second));
	// Inserting at 0 moves Second to 1, so index 2 in the next call equals the count and still
	// appends.
	EXPECT_TRUE(menu.AddItem(first, 0));
	EXPECT_TRUE(menu.AddItem(new BMenuItem("Far", nullptr), 2)) << "an index at the end";
	BMenuItem* stray = new BMenuItem("Stray", nullptr);
	EXPECT_FALSE(menu.AddItem(stray, 7)) << "an index past the end";
	// A refused item stays with the caller, who has to delete it.
	delete stray;
	EXPECT_FALSE(menu.AddItem(first)) << "an item belongs to one menu";
	BMenu* sub = new BMenu("Sub");
	BMenuItem* nested = new BMenuItem("Nested", new BMessage('nest'));
	sub->AddItem(nested);
	menu.AddItem(sub);

	EXPECT_EQ(menu.IndexOf(first), 0);
	EXPECT_EQ(menu.IndexOf(sub), menu.CountItems() - 1);
	EXPECT_EQ(menu.FindItem("Second"), second);
	EXPECT_EQ(menu.FindItem("Nested"), nested) << "sub-menus are searched";
	EXPECT_EQ(menu.FindItem(uint32('nest')), nested);
	EXPECT_EQ(menu.FindItem("None"), nullptr);
	EXPECT_EQ(first->Menu(), &menu);
	EXPECT_EQ(first->Command(), uint32('frst'));
	// Starts at 1 so that the 0 below shows the call wrote it: Alt is implied and not reported.
	uint32 modifiers = 1;
	EXPECT_EQ(first->Shortcut(&modifiers), 'F');
	EXPECT_EQ(modifiers, 0u);

	EXPECT_TRUE(menu.RemoveItem(second));
	EXPECT_EQ(second->Menu(), nullptr);
	EXPECT_EQ(menu.FindItem("Second"), nullptr);
	// Removal hands the item back to the caller; the menu no longer deletes it.
	delete second;
	// Deleting an item takes it out of its menu first.
	delete first;
	EXPECT_EQ(menu.IndexOf(first), -1);
	// Far has moved up from index 2 to 0. The std::string makes this compare the text and not the
	// pointers.
	EXPECT_EQ(menu.ItemAt(0)->Label(), std::string("Far"));
}
