// Makes and shows two windows where no display can be reached, draws, and
// quits them, then runs an alert, which nobody could answer and so returns
// -1 at once: the display's absence is reported once, nothing crashes or
// hangs, and the program can tell (its screen is not valid) and says so by
// its status.
#include <Alert.h>
#include <Screen.h>
#include <View.h>
#include <Window.h>

int main()
{
	for (int i = 0; i < 2; i++) {
		BWindow* window = new BWindow(BRect(10, 10, 100, 100), "Nowhere", B_TITLED_WINDOW, 0);
		BView* view = new BView(window->Bounds(), "view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		window->AddChild(view);
		window->Show();
		window->Lock();
		view->FillRect(view->Bounds());
		window->ResizeBy(10, 10);
		window->Quit();
	}
	BAlert* alert = new BAlert("Nowhere", "Nobody reads this.", "OK");
	if (alert->Go() != -1)
		return 2;
	return BScreen().IsValid() ? 0 : 1;
}
