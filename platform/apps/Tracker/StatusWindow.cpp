#include "StatusWindow.h"

namespace tracker {

StatusWindow::StatusWindow()
	:
	TrackerWindow(BRect(100, 100, 400, 160), "Tracker Status", B_TITLED_WINDOW,
		B_NOT_CLOSABLE | B_NOT_ZOOMABLE, nullptr)
{
}

bool StatusWindow::QuitRequested()
{
	// It lives as long as the Tracker: its index must stay taken.
	return false;
}

} // namespace tracker
