/*
 * Edits a name in place and reports to its parent view by messages posted through the window:
 * Enter finishes, Escape cancels, and a double click cancels and opens the selection.
 */
#include "RenameView.h"

#include "TrackerDefs.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <StorageDefs.h>
#include <Window.h>

namespace tracker {

RenameView::RenameView(BRect frame, const char* name)
	:
	BTextView(frame, "Rename", BRect(2, 1, frame.Width() - 2, frame.Height() - 1),
		B_FOLLOW_NONE, 0)
{
	// B_FILE_NAME_LENGTH counts the terminating null, which leaves one byte less for the text.
	SetMaxBytes(B_FILE_NAME_LENGTH - 1);
	SetText(name);
	SelectAll();
}

void RenameView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes > 0 && (bytes[0] == B_ENTER || bytes[0] == B_ESCAPE)) {
		BMessage done(bytes[0] == B_ENTER ? kRenameDone : kRenameCancelled);
		Window()->PostMessage(&done, Parent());
		return;
	}
	BTextView::KeyDown(bytes, numBytes);
}

void RenameView::MouseDown(BPoint where)
{
	int32 clicks = 1;
	if (Window()->CurrentMessage() != nullptr)
		Window()->CurrentMessage()->FindInt32("clicks", &clicks);
	if (clicks < 2) {
		BTextView::MouseDown(where);
		return;
	}
	BMessage cancel(kRenameCancelled), open(kOpenSelection);
	// Posted messages arrive in order, so the rename is cancelled before the selection opens.
	Window()->PostMessage(&cancel, Parent());
	Window()->PostMessage(&open, Parent());
}

} // namespace tracker
