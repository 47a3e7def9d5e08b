#include "ProductProbe.h"

#include "ScratchHome.h"
#include "Xvfb.h"

// The application's list of windows: the platform has no public way yet
// to walk another thread's windows (BeOS's BApplication::WindowAt).

#include <Alert.h>
#include <Application.h>
#include <Message.h>
#include <Messenger.h>
#include <View.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace std::chrono_literals;

bool StartDisplay(std::string* error)
{
	return testlib::StartXvfb(error);
}

std::string UseNewSettingsFolder(const std::string& tag)
{
	std::string folder = testlib::MakeScratchDir(tag);
	setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
	return folder;
}

std::string PrepareProductFolder()
{
	std::string product = std::string(getenv("XDG_CONFIG_HOME")) + "/Quorvex/Nookwrangler";
	std::filesystem::create_directories(product + "/Templates/Plain");
	return product;
}

std::string SettingsFilePath()
{
	return std::string(getenv("XDG_CONFIG_HOME")) + "/Quorvex/Nookwrangler/settings";
}

std::string ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

namespace {

// The application is made on the test's thread while the alerts are
// looked for on another: it is read as the kit publishes it.
BApplication* MadeApplication()
{
	return __atomic_load_n(&be_app, __ATOMIC_ACQUIRE);
}

// A shown alert of this team; hidden windows have no thread to answer.
BAlert* ShownAlert()
{
	BApplication* app = MadeApplication();
	for (int32 i = 0; app != nullptr && i < app->CountWindows(); i++) {
		BAlert* alert = dynamic_cast<BAlert*>(app->WindowAt(i));
		if (alert != nullptr && alert->Thread() > 0)
			return alert;
	}
	return nullptr;
}

// The next alert may be made at the address of the last one: its thread
// tells them apart.
bool StillShown(BAlert* alert, thread_id thread)
{
	BApplication* app = MadeApplication();
	for (int32 i = 0; app != nullptr && i < app->CountWindows(); i++) {
		if (app->WindowAt(i) == alert && alert->Thread() == thread)
			return true;
	}
	return false;
}

std::string ScriptedString(BAlert* alert, const char* property, const char* view)
{
	BMessage request(B_GET_PROPERTY);
	request.AddSpecifier(property);
	if (view != nullptr)
		request.AddSpecifier("View", view);
	BMessage reply;
	const char* text = nullptr;
	if (BMessenger(alert).SendMessage(&request, &reply, 2000000, 2000000) != B_OK
		|| reply.FindString("result", &text) != B_OK)
		return "(no answer)";
	return text;
}

SeenAlert Read(BAlert* alert)
{
	SeenAlert seen;
	seen.title = ScriptedString(alert, "Title", nullptr);
	seen.text = ScriptedString(alert, "Text", "_tv_");
	const char* names[] = { "_b0_", "_b1_", "_b2_" };
	for (const char* name : names) {
		std::string label = ScriptedString(alert, "Label", name);
		if (label != "(no answer)")
			seen.buttons.push_back(label);
	}
	return seen;
}

void Click(BAlert* alert, int index)
{
	if (!alert->Lock())
		return;
	BView* button = alert->ButtonAt(index);
	BRect frame = button != nullptr ? alert->ConvertToScreen(button->Frame()) : BRect();
	alert->Unlock();
	testlib::Xdotool("mousemove " + std::to_string(int((frame.left + frame.right) / 2)) + " "
		+ std::to_string(int((frame.top + frame.bottom) / 2)) + " click 1");
}

} // namespace

std::vector<SeenAlert> AnswerAlerts(const std::function<void()>& work,
	const std::vector<int>& press)
{
	std::vector<SeenAlert> seen;
	std::atomic<bool> done(false);
	std::thread driver([&] {
		while (!done) {
			BAlert* alert = ShownAlert();
			if (alert == nullptr) {
				std::this_thread::sleep_for(20ms);
				continue;
			}
			thread_id thread = alert->Thread();
			seen.push_back(Read(alert));
			int count = int(seen.back().buttons.size());
			int index = seen.size() <= press.size() ? press[seen.size() - 1] : count - 1;
			// A click that came before the window was mapped is lost: click
			// again until the alert has gone.
			for (int attempt = 0; attempt < 40 && StillShown(alert, thread); attempt++) {
				Click(alert, index);
				for (int wait = 0; wait < 10 && StillShown(alert, thread); wait++)
					std::this_thread::sleep_for(20ms);
			}
		}
	});
	work();
	done = true;
	driver.join();
	return seen;
}
