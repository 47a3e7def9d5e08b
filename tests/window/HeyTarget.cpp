// An application with one window for hey to ask, from another team. Says
// "ready" on standard output once the window is up.
#include <Application.h>
#include <View.h>
#include <Window.h>

#include <stdio.h>

class HeyTarget : public BApplication {
public:
	HeyTarget() : BApplication("application/x-vnd.test-hey-target") {}
	void ReadyToRun() override
	{
		BWindow* window = new BWindow(BRect(50, 50, 249, 149), "Remote", B_TITLED_WINDOW, 0);
		window->AddChild(new BView(BRect(0, 0, 99, 49), "only", B_FOLLOW_NONE, 0));
		window->Show();
		printf("ready\n");
		fflush(stdout);
	}
};

int main()
{
	HeyTarget application;
	application.Run();
	return 0;
}
