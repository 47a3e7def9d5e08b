// The application's list of windows, kept for the interface kit.
#include "app/AppPrivate.h"

#include <string.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace be::app {
namespace {

// Position in the vector is the index scripts use, in the order windows were added. The list does
// not own the loopers.
struct WindowList {
	std::mutex lock;
	std::vector<BLooper*> windows;
};

WindowList& window_list()
{
	// Never freed, so a window removed during static destruction still finds the list and its
	// lock.
	static WindowList* list = new WindowList;
	return *list;
}

} // namespace

void application_add_window(BLooper* window)
{
	WindowList& list = window_list();
	std::lock_guard<std::mutex> lock(list.lock);
	list.windows.push_back(window);
}

void application_remove_window(BLooper* window)
{
	WindowList& list = window_list();
	std::lock_guard<std::mutex> lock(list.lock);
	// Drops every entry for this window and does nothing if there is none. Windows added later
	// move down one index.
	list.windows.erase(std::remove(list.windows.begin(), list.windows.end(), window),
		list.windows.end());
}

int32 application_count_windows()
{
	WindowList& list = window_list();
	std::lock_guard<std::mutex> lock(list.lock);
	return int32(list.windows.size());
}

BLooper* application_window_at(int32 index)
{
	WindowList& list = window_list();
	std::lock_guard<std::mutex> lock(list.lock);
	if (index < 0 || size_t(index) >= list.windows.size())
		return nullptr;
	return list.windows[size_t(index)];
}

// A name, when given, takes precedence over the index, and the first window added wins among equal
// names. The messenger is made under the lock, before the window can leave the list.
BMessenger application_window_messenger(int32 index, const char* name)
{
	WindowList& list = window_list();
	std::lock_guard<std::mutex> lock(list.lock);
	if (name != nullptr) {
		for (BLooper* window : list.windows) {
			if (window->Name() != nullptr && strcmp(window->Name(), name) == 0)
				return BMessenger(window);
		}
		return BMessenger();
	}
	if (index < 0 || size_t(index) >= list.windows.size())
		return BMessenger();
	return BMessenger(list.windows[size_t(index)]);
}

} // namespace be::app
