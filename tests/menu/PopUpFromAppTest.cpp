// The product's use of BPopUpMenu::Go: from the running application's
// thread, while another window of the team is on screen, with no mouse
// button held; here the choice is in a sub-menu, whose window the pop-up's
// own thread opens while the application's thread waits.
#include "MenuTestSupport.h"

#include <Menu.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <Window.h>

#include <math.h>

using namespace menu_test;

namespace {

const BPoint kWhere(400, 300);

class GoApp : public BApplication {
public:
	GoApp() : BApplication("application/x-vnd.test-menu-from-app") {}

	void ReadyToRun() override
	{
		BWindow* other = new BWindow(BRect(50, 50, 250, 250), "Other", B_TITLED_WINDOW, 0);
		other->Show();
		PostMessage('go!!');
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'go!!') {
			BApplication::MessageReceived(message);
			return;
		}
		BPopUpMenu menu("templates");
		menu.AddItem(new BMenuItem("Plain", nullptr));
		BMenu* more = new BMenu("More");
		deep = new BMenuItem("Deep", nullptr);
		more->AddItem(deep);
		menu.AddItem(more);
		float width, height;
		menu.GetPreferredSize(&width, &height);
		more->GetPreferredSize(nullptr, nullptr);
		BRect moreFrame = menu.ItemAt(1)->Frame().OffsetByCopy(kWhere.x, kWhere.y);
		BRect deepFrame = deep->Frame().OffsetByCopy(kWhere.x + width + 1, moreFrame.top - 2);
		chosen = RunDriven<BMenuItem*>(
			[&] {
				BRect spare(moreFrame.right - 4, moreFrame.top + 2, moreFrame.right - 1,
					moreFrame.bottom - 2);
				ASSERT_TRUE(WaitForArea(spare, Rgb(ui_color(B_MENU_BACKGROUND_COLOR))));
				MoveTo(Center(moreFrame));
				ASSERT_TRUE(WaitForArea(BRect(deepFrame.right - 3, deepFrame.top + 2,
					deepFrame.right - 2, deepFrame.bottom - 2),
					Rgb(ui_color(B_MENU_BACKGROUND_COLOR)))) << "no sub-menu to the right";
				MoveTo(BPoint(moreFrame.right - 2, Center(deepFrame).y));
				Click(Center(deepFrame));
			},
			[&] { return menu.Go(kWhere, false, true); });
		returned = true;
		PostMessage(B_QUIT_REQUESTED);
	}

	BMenuItem* deep = nullptr;
	BMenuItem* chosen = nullptr;
	bool returned = false;
};

} // namespace

TEST(PopUpFromApplication, SubMenuChoiceReturnsToTheApplicationThread)
{
	std::string error;
	if (!testlib::StartXvfb(&error))
		TESTLIB_MISSING_TOOL("no X server: " + error);
	MoveTo(BPoint(1020, 5));
	GoApp* app = new GoApp;
	app->Run();
	EXPECT_TRUE(app->returned);
	EXPECT_NE(app->chosen, nullptr);
	EXPECT_EQ(app->chosen, app->deep);
	delete app;
}
