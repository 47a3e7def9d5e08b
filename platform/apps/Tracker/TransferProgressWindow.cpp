/*
 * Shows a small panel with one status bar, which is moved by messages rather than by direct calls.
 * Report takes an absolute count and turns it into the step that the bar's update message carries.
 * The last count is kept in fReported without a lock, so reports must come from one thread at a
 * time.
 */
#include "TransferProgressWindow.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <Screen.h>
#include <StatusBar.h>
#include <View.h>

#include <math.h>
#include <stdio.h>

namespace tracker {

namespace {

constexpr float kWidth = 340;
constexpr float kHeight = 60;

BRect centred_frame()
{
	BRect frame(0, 0, kWidth - 1, kHeight - 1);
	BScreen screen;
	if (screen.IsValid()) {
		BRect whole = screen.Frame();
		// Half of the spare width but a third of the spare height: a frame of width 1023 and
		// height 767 puts the corner at 341, 235.
		frame.OffsetTo(floorf((whole.Width() - kWidth) / 2), floorf((whole.Height() - kHeight) / 3));
	}
	return frame;
}

} // namespace

TransferProgressWindow::TransferProgressWindow(const char* title, float total)
	:
	BWindow(centred_frame(), title, B_FLOATING_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
		B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_RESIZABLE | B_AVOID_FOCUS),
	fTotal(total)
{
	BView* background = new BView(Bounds(), "background", B_FOLLOW_ALL, B_WILL_DRAW);
	background->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	AddChild(background);
	fBar = new BStatusBar(BRect(10, 8, kWidth - 11, kHeight - 9), "progress", title);
	// A total of 0 still gets a range above zero.
	fBar->SetMaxValue(total > 0 ? total : 1);
	background->AddChild(fBar);
}

void TransferProgressWindow::Report(float done, const char* name)
{
	char count[64];
	snprintf(count, sizeof(count), "%.0f of %.0f", done, fTotal);
	BMessage update(B_UPDATE_STATUS_BAR);
	// The bar adds the delta to its value: Report(5) after Report(3) sends 2.
	update.AddFloat("delta", done - fReported);
	update.AddString("text", name);
	update.AddString("trailing_text", count);
	fReported = done;
	BMessenger(fBar, this).SendMessage(&update);
}

} // namespace tracker
