// The one-line field over an icon's name while it is renamed: Enter keeps
// the new name, Escape the old one; either way the icon view is told.
#ifndef TRACKER_RENAME_VIEW_H
#define TRACKER_RENAME_VIEW_H

#include <TextView.h>

namespace tracker {

class RenameView : public BTextView {
public:
	RenameView(BRect frame, const char* name);

	virtual void KeyDown(const char* bytes, int32 numBytes);
	// A double-click over the name was meant for the icon: it opens.
	virtual void MouseDown(BPoint where);
};

} // namespace tracker

#endif
