// Makes and shows two windows where no display can be reached, draws, and
// quits them: the display's absence is reported once, nothing crashes, and
// the program can tell (its screen is not valid) and says so by its status.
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
	return BScreen().IsValid() ? 0 : 1;
}
