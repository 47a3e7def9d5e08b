// The Tracker's own windows in scripting order: 0 the status window, 1 the
// Desktop window, then the folder windows in the order they opened. Alerts
// and menus are not in it, so they never shift an index.
//
// Windows add themselves when made and remove themselves when they quit,
// from their own threads; the list's lock is taken by nothing else, so it
// can be held by any thread without fear of waiting on a window.
#ifndef TRACKER_WINDOW_LIST_H
#define TRACKER_WINDOW_LIST_H

#include <Messenger.h>
#include <Node.h>

#include <mutex>
#include <string>
#include <vector>

class BWindow;

namespace tracker {

class WindowList {
public:
	static WindowList& Default();

	// folder is the node a folder window follows: NULL for the status
	// window, and for the Desktop window, which never stands for its
	// folder when a folder window is asked for.
	void Add(BWindow* window, const node_ref* folder);
	void Remove(BWindow* window);
	void SetTitle(BWindow* window, const char* title);

	int32 Count();
	// Invalid when there is no such window.
	BMessenger At(int32 index);
	BMessenger Named(const char* title);
	// The window that shows the folder, if one does.
	BMessenger Showing(const node_ref& folder);

private:
	struct Item {
		BWindow* window;
		BMessenger messenger;
		bool hasFolder;
		node_ref folder;
		std::string title;
	};

	std::mutex fLock;
	std::vector<Item> fItems;
};

} // namespace tracker

#endif
