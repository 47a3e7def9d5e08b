// The progress window runs on a thread of its own and the watcher on
// another, so both go on while the application's thread copies and moves.
#include "ShapingProgress.h"

#include <Directory.h>
#include <Message.h>
#include <Path.h>
#include <Screen.h>
#include <StatusBar.h>
#include <View.h>
#include <Window.h>

#include <InterfaceDefs.h>

namespace {

// Work shorter than this shows nothing.
const bigtime_t kShowAfter = 500000;
const bigtime_t kRefreshEvery = 100000;

const float kWidth = 320;
const float kHeight = 56;

BWindow* MakeWindow(const char* name, BStatusBar** bar)
{
	BRect frame(0, 0, kWidth - 1, kHeight - 1);
	BScreen screen;
	if (screen.IsValid()) {
		const BRect screen_frame = screen.Frame();
		frame.OffsetTo((screen_frame.Width() - kWidth) / 2, (screen_frame.Height() - kHeight) / 3);
	}
	BString title("Shaping ");
	title << name;
	BWindow* window = new BWindow(frame, title.String(), B_FLOATING_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_RESIZABLE
			| B_AVOID_FOCUS);
	BView* background = new BView(window->Bounds(), "background", B_FOLLOW_ALL, B_WILL_DRAW);
	background->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	window->AddChild(background);
	BString label("'");
	label << name << "'";
	*bar = new BStatusBar(BRect(10, 10, kWidth - 11, kHeight - 11), "progress", label.String());
	background->AddChild(*bar);
	return window;
}

} // namespace

ShapingProgress::ShapingProgress(const char* folder_path)
	:
	folder_path(folder_path),
	moved(0),
	done(create_sem(0, "shaping done")),
	watcher(-1)
{
	if (done < 0)
		return;
	watcher = spawn_thread(Watch, "shaping progress", B_NORMAL_PRIORITY, this);
	if (watcher < 0 || resume_thread(watcher) != B_OK)
		watcher = -1;
}

ShapingProgress::~ShapingProgress()
{
	if (done >= 0)
		release_sem(done);
	if (watcher >= 0) {
		status_t ignored;
		wait_for_thread(watcher, &ignored);
	}
	if (done >= 0)
		delete_sem(done);
}

status_t ShapingProgress::Watch(void* data)
{
	ShapingProgress* progress = static_cast<ShapingProgress*>(data);
	if (acquire_sem_etc(progress->done, 1, B_RELATIVE_TIMEOUT, kShowAfter) == B_TIMED_OUT)
		progress->ShowUntilDone();
	return B_OK;
}

// The count of the whole is taken only now, for long work: what is still
// in the folder and what has left it.
void ShapingProgress::ShowUntilDone()
{
	BPath path(folder_path.String());
	BStatusBar* bar = NULL;
	BWindow* window = MakeWindow(path.Leaf() != NULL ? path.Leaf() : folder_path.String(), &bar);
	int32 shown = moved;
	const int32 left = BDirectory(folder_path.String()).CountEntries();
	const int32 total = (left > 0 ? left : 0) + shown;
	bar->SetMaxValue(total > 0 ? total : 1);
	bar->Update(float(shown));
	window->Show();
	do {
		const int32 now = moved;
		BString text;
		text << now << " of " << total << " entries moved";
		BMessage update(B_UPDATE_STATUS_BAR);
		update.AddFloat("delta", float(now - shown));
		update.AddString("trailing_text", text.String());
		window->PostMessage(&update, bar);
		shown = now;
	} while (acquire_sem_etc(done, 1, B_RELATIVE_TIMEOUT, kRefreshEvery) == B_TIMED_OUT);
	if (window->Lock())
		window->Quit();
}
