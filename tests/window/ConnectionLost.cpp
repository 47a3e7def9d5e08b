// Shows two windows, each on its own thread, then has the X server end the
// first one's connection (as when the server goes away under a running
// application) while the application and the other window go on: the team
// must end at once, saying so, with the status of a failure, and without
// running the static destructors under threads that still use the kit.
#include <Application.h>
#include <Window.h>

#include "interface/WindowPrivate.h"

#include <X11/Xlib.h>
#include <stdio.h>

namespace {

class LosingApplication : public BApplication {
public:
	LosingApplication() : BApplication("application/x-vnd.test-connection-lost") {}

	void ReadyToRun() override
	{
		XID first = DisplayWindowOf(ShowWindow("First", 10));
		BWindow* second = ShowWindow("Second", 200);
		Display* killer = XOpenDisplay(nullptr);
		if (killer == nullptr) {
			fprintf(stderr, "no display to kill the connection from\n");
			Quit();
			return;
		}
		XKillClient(killer, first);
		XSync(killer, False);
		// The application goes on with the other window until the loss
		// ends the team; a team still here later did not notice.
		for (int i = 0; i < 2000; i++) {
			if (second->Lock()) {
				second->SetTitle(i % 2 == 0 ? "Second" : "Still second");
				second->Unlock();
			}
			snooze(10000);
		}
		fprintf(stderr, "the connection's loss went unnoticed\n");
		Quit();
	}

private:
	BWindow* ShowWindow(const char* title, float left)
	{
		BWindow* window = new BWindow(BRect(left, 10, left + 100, 100), title, B_TITLED_WINDOW, 0);
		window->Show();
		return window;
	}

	// Once the server has it.
	XID DisplayWindowOf(BWindow* window)
	{
		window->Lock();
		window->Sync();
		XID id = XID(be::interface::window_display_id(window));
		window->Unlock();
		return id;
	}
};

} // namespace

int main()
{
	LosingApplication application;
	application.Run();
	return 0;
}
