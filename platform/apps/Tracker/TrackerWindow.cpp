#include "TrackerWindow.h"

#include "WindowList.h"

namespace tracker {

TrackerWindow::TrackerWindow(BRect frame, const char* title, window_type type, uint32 flags,
	const node_ref* folder)
	:
	BWindow(frame, title, type, flags)
{
	WindowList::Default().Add(this, folder);
}

TrackerWindow::~TrackerWindow()
{
	WindowList::Default().Remove(this);
}

void TrackerWindow::Quit()
{
	// Out of the list before the window goes, so that the indices after it
	// shift down at once.
	WindowList::Default().Remove(this);
	BWindow::Quit();
}

void TrackerWindow::RunHidden()
{
	// A hidden window's Show only starts its thread.
	Hide();
	Show();
}

} // namespace tracker
