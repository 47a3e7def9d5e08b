// The least a program of the kits does to show a window: a BApplication,
// a BWindow and one view that fills the red rectangle of the reference
// windows. What the first-frame benchmark of the Interface Kit times.
//
//   kit_window TITLE
#include <Application.h>
#include <View.h>
#include <Window.h>

class RedRectangle : public BView {
public:
	RedRectangle(BRect frame) : BView(frame, "red", B_FOLLOW_ALL_SIDES, B_WILL_DRAW) {}

	void Draw(BRect) override
	{
		SetHighColor(255, 0, 0);
		FillRect(BRect(10, 10, 59, 39));
	}
};

class KitApplication : public BApplication {
public:
	KitApplication(const char* title)
		: BApplication("application/x-vnd.bench-kit-window"), fTitle(title) {}

	void ReadyToRun() override
	{
		BWindow* window = new BWindow(BRect(100, 100, 299, 199), fTitle, B_TITLED_WINDOW, 0);
		window->AddChild(new RedRectangle(window->Bounds()));
		window->Show();
	}

private:
	const char* fTitle;
};

int main(int argc, char** argv)
{
	KitApplication application(argc > 1 ? argv[1] : "kit window");
	application.Run();
	return 0;
}
