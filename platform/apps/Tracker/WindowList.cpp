/*
 * Keeps the windows in the order they were added, which is the order that scripting indices count
 * in. Each entry pairs the window's pointer, used only to find the entry again, with a messenger
 * that lookups hand out in its place. Every access to the entries takes the one lock, and lookups
 * return copies, so nothing refers into the vector after the lock is released.
 */
#include "WindowList.h"

#include <Window.h>

#include <algorithm>

namespace tracker {

WindowList& WindowList::Default()
{
	// Never deleted, so a window that goes late while the process exits still finds a list to
	// leave.
	static WindowList* list = new WindowList;
	return *list;
}

void WindowList::Add(BWindow* window, const node_ref* folder)
{
	std::lock_guard<std::mutex> lock(fLock);
	// The title is a copy; a later change reaches Named only through SetTitle.
	fItems.push_back({window, BMessenger(window), folder != nullptr,
		folder != nullptr ? *folder : node_ref(), window->Title()});
}

void WindowList::Remove(BWindow* window)
{
	std::lock_guard<std::mutex> lock(fLock);
	// Quit and the window's destructor both come here; the second call finds no entry and changes
	// nothing.
	fItems.erase(std::remove_if(fItems.begin(), fItems.end(),
		[window](const Item& item) { return item.window == window; }), fItems.end());
}

void WindowList::SetTitle(BWindow* window, const char* title)
{
	std::lock_guard<std::mutex> lock(fLock);
	for (Item& item : fItems) {
		if (item.window == window)
			item.title = title;
	}
}

int32 WindowList::Count()
{
	std::lock_guard<std::mutex> lock(fLock);
	return int32(fItems.size());
}

BMessenger WindowList::At(int32 index)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (index < 0 || size_t(index) >= fItems.size())
		return BMessenger();
	return fItems[size_t(index)].messenger;
}

BMessenger WindowList::Named(const char* title)
{
	std::lock_guard<std::mutex> lock(fLock);
	for (const Item& item : fItems) {
		// Of several windows with the same title, the one added first answers.
		if (item.title == title)
			return item.messenger;
	}
	return BMessenger();
}

BMessenger WindowList::Showing(const node_ref& folder)
{
	std::lock_guard<std::mutex> lock(fLock);
	for (const Item& item : fItems) {
		if (item.hasFolder && item.folder == folder)
			return item.messenger;
	}
	return BMessenger();
}

} // namespace tracker
