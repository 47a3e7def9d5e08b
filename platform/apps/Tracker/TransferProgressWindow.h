// The small window that shows how far a long move or copy has come: a
// status bar counting the entries done, with the one in hand.
#ifndef TRACKER_TRANSFER_PROGRESS_WINDOW_H
#define TRACKER_TRANSFER_PROGRESS_WINDOW_H

#include <Window.h>

class BStatusBar;

namespace tracker {

class TransferProgressWindow : public BWindow {
public:
	// title names the work ("Copying to ..."); total is the count of
	// entries it will report.
	TransferProgressWindow(const char* title, float total);

	// From the working thread: done of the total so far, at name.
	void Report(float done, const char* name);

private:
	BStatusBar* fBar;
	float fTotal;
	float fReported = 0;
};

} // namespace tracker

#endif
