// A window shaped like a small settings window: a menu bar with two menus
// over a background box that holds two labelled drop boxes. What the
// first-frame benchmark times against plain Xlib.
//
//   settings_window TITLE
#include <Application.h>
#include <Box.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Window.h>

class SettingsWindow : public BWindow {
public:
	SettingsWindow(const char* title)
		: BWindow(BRect(100, 100, 295, 335), title, B_TITLED_WINDOW,
			B_NOT_RESIZABLE | B_NOT_ZOOMABLE)
	{
		BMenuBar* bar = new BMenuBar(BRect(0, 0, 195, 20), "menubar");
		BMenu* app = new BMenu("app");
		app->AddItem(new BMenuItem("About…", new BMessage('abou'), 'A'));
		app->AddSeparatorItem();
		app->AddItem(new BMenuItem("Quit", new BMessage(B_QUIT_REQUESTED), 'Q'));
		bar->AddItem(app);
		BMenu* settings = new BMenu("settings");
		settings->AddItem(new BMenuItem("Keep position", new BMessage('kpos')));
		settings->AddItem(new BMenuItem("New position", new BMessage('rpos')));
		bar->AddItem(settings);
		// Asked for only now, since the bar's preferred height depends on the menus added above;
		// it places the box and sizes the window below.
		float width, height;
		bar->GetPreferredSize(&width, &height);
		BBox* background = new BBox(BRect(1, height + 2, Bounds().right, Bounds().bottom),
			"view", B_FOLLOW_ALL_SIDES, B_NAVIGABLE);
		BBox* templates = new BBox(BRect(5, 5, 190, 115), "templates",
			B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
		templates->SetLabel("Drop Template folders here");
		BBox* folders = new BBox(BRect(5, 120, 190, 230), "folders",
			B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
		folders->SetLabel("Drop Folders here");
		background->AddChild(templates);
		background->AddChild(folders);
		// From here the window owns the bar and the box, and the box its two inner boxes.
		AddChild(bar);
		AddChild(background);
		// Must follow AddChild: the background follows all sides, so it grows with the window. Its
		// height was 235 - (height + 2); growing by height + 2 makes it 235, which leaves 5 below
		// the lower inner box, whose bottom is 230.
		ResizeBy(0, height + 2);
	}
};

class SettingsApplication : public BApplication {
public:
	SettingsApplication(const char* title)
		: BApplication("application/x-vnd.bench-settings-window"), fTitle(title) {}
	// Runs once Run has the message loop going.
	void ReadyToRun() override { (new SettingsWindow(fTitle))->Show(); }

private:
	// Not copied: it points into argv or at a literal, and both outlast the application object in
	// main.
	const char* fTitle;
};

int main(int argc, char** argv)
{
	SettingsApplication application(argc > 1 ? argv[1] : "settings");
	application.Run();
	return 0;
}
