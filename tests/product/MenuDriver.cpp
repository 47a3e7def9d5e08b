#include "MenuDriver.h"

#include "QMenuItem.h"
#include "Xvfb.h"

#include <Application.h>
#include <Menu.h>
#include <MenuItem.h>
#include <OS.h>
#include <Window.h>

#include <string.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The shown menu window of the template pop-up, with its thread.
BWindow* ShownMenuWindow(thread_id* thread)
{
	for (int32 i = 0; i < be_app->CountWindows(); i++) {
		BWindow* window = be_app->WindowAt(i);
		if (window == nullptr || window->Thread() <= 0 || !window->Lock())
			continue;
		const bool menu = window->Title() != nullptr && strcmp(window->Title(), "templates") == 0
			&& dynamic_cast<BMenu*>(window->ChildAt(0)) != nullptr;
		*thread = window->Thread();
		window->Unlock();
		if (menu)
			return window;
	}
	return nullptr;
}

// Until its thread has ended, which is after the window was deleted: the
// window itself is not looked at, as it quits (and goes) on that thread.
bool StillShown(thread_id thread)
{
	thread_info info;
	return get_thread_info(thread, &info) == B_OK;
}

// The items and their screen frames; false when the menu has no items laid
// out yet.
bool Read(BWindow* window, SeenMenu* seen, std::vector<BRect>* frames)
{
	if (!window->Lock())
		return false;
	BMenu* menu = dynamic_cast<BMenu*>(window->ChildAt(0));
	bool laid_out = menu != nullptr && menu->CountItems() > 0;
	for (int32 i = 0; laid_out && i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		const bool separator = dynamic_cast<BSeparatorItem*>(item) != nullptr;
		seen->labels.push_back(separator ? "-" : item->Label());
		seen->enabled.push_back(item->IsEnabled());
		seen->icon_items.push_back(dynamic_cast<QMenuItem*>(item) != nullptr);
		frames->push_back(menu->ConvertToScreen(item->Frame()));
		laid_out = item->Frame().IsValid();
	}
	seen->where = window->Frame().LeftTop();
	seen->frames = *frames;
	window->Unlock();
	return laid_out;
}

void Answer(thread_id thread, const std::vector<BRect>& frames, int index)
{
	// Input that came before the window was mapped is lost: again until
	// the menu has gone.
	for (int attempt = 0; attempt < 40 && StillShown(thread); attempt++) {
		if (index == kEscape) {
			const BRect frame = frames.front();
			testlib::Xdotool("mousemove " + std::to_string(int(frame.left) + 4) + " "
				+ std::to_string(int(frame.top) + 4) + " key Escape");
		} else {
			const BRect frame = frames[size_t(index)];
			testlib::Xdotool("mousemove " + std::to_string(int((frame.left + frame.right) / 2))
				+ " " + std::to_string(int((frame.top + frame.bottom) / 2)) + " click 1");
		}
		for (int wait = 0; wait < 10 && StillShown(thread); wait++)
			std::this_thread::sleep_for(20ms);
	}
}

} // namespace

std::vector<SeenMenu> AnswerMenus(const std::function<void()>& work, const MenuChoice& choose)
{
	std::vector<SeenMenu> seen;
	std::atomic<bool> done(false);
	std::thread driver([&] {
		while (!done) {
			thread_id thread = -1;
			BWindow* window = ShownMenuWindow(&thread);
			SeenMenu menu;
			std::vector<BRect> frames;
			if (window == nullptr || !Read(window, &menu, &frames)) {
				std::this_thread::sleep_for(20ms);
				continue;
			}
			seen.push_back(menu);
			Answer(thread, frames, choose(menu));
		}
	});
	work();
	done = true;
	driver.join();
	return seen;
}

int ItemIndex(const SeenMenu& menu, const std::string& label)
{
	for (size_t i = 0; i < menu.labels.size(); i++) {
		if (menu.labels[i] == label)
			return int(i);
	}
	return -2;
}
