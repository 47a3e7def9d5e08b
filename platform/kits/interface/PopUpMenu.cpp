// BPopUpMenu: a menu in a window of its own, opened where asked.
#include <PopUpMenu.h>

#include <MenuItem.h>
#include <OS.h>
#include <Screen.h>

#include "interface/MenuPrivate.h"
#include "interface/MenuTracker.h"
#include "interface/MenuWindow.h"
#include "interface/WindowPrivate.h"

#include <algorithm>
#include <memory>

using namespace be::interface;

namespace {

// What a synchronous Go() waits for.
struct GoResult {
	// Released by the window's thread after the two fields below are filled in; _Go reads them
	// after acquiring it.
	sem_id done = -1;
	BMenuItem* chosen = nullptr;
	thread_id windowThread = -1;
};

} // namespace

BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked,
	menu_layout layout)
	:
	BMenu(name, layout),
	fAutoDestruct(false)
{
	SetRadioMode(radioMode);
	SetLabelFromMarked(labelFromMarked);
	// Taking the label from the marked item is kept just for radio mode, whatever labelFromMarked
	// says.
	if (!radioMode)
		SetLabelFromMarked(false);
}

BPopUpMenu::~BPopUpMenu()
{
}

BMenuItem* BPopUpMenu::Go(BPoint screenPoint, bool deliversMessage, bool openAnyway,
	bool asynchronous)
{
	return _Go(screenPoint, deliversMessage, openAnyway, nullptr, asynchronous);
}

BMenuItem* BPopUpMenu::Go(BPoint screenPoint, bool deliversMessage, bool openAnyway,
	BRect clickToOpen, bool asynchronous)
{
	return _Go(screenPoint, deliversMessage, openAnyway, &clickToOpen, asynchronous);
}

void BPopUpMenu::SetAsyncAutoDestruct(bool on)
{
	fAutoDestruct = on;
}

bool BPopUpMenu::AsyncAutoDestruct() const
{
	return fAutoDestruct;
}

BPoint BPopUpMenu::ScreenLocation()
{
	return fWhere;
}

BMenuItem* BPopUpMenu::_Go(BPoint screenPoint, bool deliversMessage, bool openAnyway,
	const BRect* clickToOpen, bool asynchronous)
{
	// A menu that already sits in a window can't be opened a second time.
	if (Window() != nullptr)
		return nullptr;
	float width, height;
	// The items are laid out first because the preferred size is read from the menu right after.
	MenuAccess::Layout(this);
	GetPreferredSize(&width, &height);
	BRect screen = BScreen().Frame();
	if (screen.IsValid()) {
		// Shifts the menu back onto the screen. With a screen of 0..1023 and a width of 200, x =
		// 900 becomes 823. The left and top limits are applied last, so the start of an oversized
		// menu stays visible.
		screenPoint.x = std::max(screen.left, std::min(screenPoint.x, screen.right - width));
		screenPoint.y = std::max(screen.top, std::min(screenPoint.y, screen.bottom - height));
	}
	fWhere = screenPoint;

	MenuTracker::Options options;
	options.openAnyway = openAnyway;
	if (clickToOpen != nullptr) {
		options.hasClickToOpen = true;
		options.clickToOpen = *clickToOpen;
	}
	// Shared with the closing task, so the result lives until both sides are done with it. It
	// stays null for an asynchronous call, which is how that task tells the two cases apart.
	std::shared_ptr<GoResult> result;
	if (!asynchronous) {
		result = std::make_shared<GoResult>();
		result->done = create_sem(0, "pop-up menu");
	}

	MenuWindow* window = new MenuWindow(BRect(screenPoint.x, screenPoint.y,
		screenPoint.x + width, screenPoint.y + height), this);
	// Closing happens in a message of its own, outside the menu's hooks, so
	// that nothing of the menu is touched once the caller has it back.
	auto finish = [this, window, result, deliversMessage](BMenuItem* chosen) {
		window->Post([this, window, result, deliversMessage, chosen] {
			// The menu leaves the window first, so that Invoke may open it again and deleting it
			// below doesn't delete a view still attached.
			window->CloseFromInside();
			if (chosen != nullptr && deliversMessage)
				chosen->Invoke();
			if (result != nullptr) {
				// These must be stored before the semaphore is released, since the waiting thread
				// reads them straight afterwards.
				result->chosen = chosen;
				result->windowThread = find_thread(nullptr);
				release_sem(result->done);
			} else if (fAutoDestruct) {
				// Reached in the asynchronous case alone, when no caller is waiting on the menu.
				// Nothing may touch the menu after this.
				delete this;
			}
		});
	};
	// Tracking starts on the window's thread. If it can't start, finishing with no item still
	// closes the window and wakes a synchronous caller.
	window->Post([this, options, finish] {
		if (!MenuTracker::Start(this, options, finish))
			finish(nullptr);
	});
	window->Show();
	if (asynchronous)
		return nullptr;
	window_wait_updating(result->done);
	delete_sem(result->done);
	// Go returns once the menu's window is gone.
	status_t status;
	wait_for_thread(result->windowThread, &status);
	return result->chosen;
}
