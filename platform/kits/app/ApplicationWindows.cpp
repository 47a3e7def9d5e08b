// The application's list of windows, kept for the interface kit.
#include "app/AppPrivate.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace be::app {
namespace {

struct WindowList {
	std::mutex lock;
	std::vector<BLooper*> windows;
};

WindowList& window_list()
{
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

} // namespace be::app
