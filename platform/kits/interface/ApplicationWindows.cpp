// BApplication's window walk. The application kit keeps the list of its
// loopers that are windows; it lives here because only the interface kit
// knows that they are BWindows.
#include <Application.h>
#include <Window.h>

#include "app/AppPrivate.h"

int32 BApplication::CountWindows() const
{
	return be::app::application_count_windows();
}

BWindow* BApplication::WindowAt(int32 index) const
{
	return dynamic_cast<BWindow*>(be::app::application_window_at(index));
}
