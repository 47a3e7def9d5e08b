// The Tracker: opens a window on each folder it is given (argv, refs, the
// folder windows' own requests), one window per folder, and resolves the
// scripting "Window" over its own windows (WindowList) before handing the
// request to the window.
#ifndef TRACKER_TRACKER_APPLICATION_H
#define TRACKER_TRACKER_APPLICATION_H

#include "SessionWatch.h"

#include <Application.h>
#include <Entry.h>

#include <memory>

namespace tracker {

class TrackerApplication : public BApplication {
public:
	// commandLineChecked: whoever started this team has already reported
	// the command line's bad paths, so the team's own argv stays quiet.
	explicit TrackerApplication(bool commandLineChecked);
	virtual ~TrackerApplication();

	virtual void ArgvReceived(int32 argc, char** argv);
	virtual void RefsReceived(BMessage* message);
	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
		int32 what, const char* property);

	// Opens a window on the folder, or brings the one that shows it to the
	// front. B_NOT_A_DIRECTORY or B_ENTRY_NOT_FOUND when it is no folder.
	status_t OpenFolder(const entry_ref& folder);
	// Opens the Trash window (the home trash, made when missing).
	status_t OpenTrash();

private:
	void _OpenRefs(BMessage* message);
	void _Forward(BMessage* message, BMessenger window);

	bool fQuietArguments;
	std::unique_ptr<SessionWatch> fSessionWatch;
};

} // namespace tracker

#endif
