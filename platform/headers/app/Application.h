// Application.h - BApplication, the team's main looper, run by the main
// thread, and be_app, the one object of it.
#ifndef _APPLICATION_H
#define _APPLICATION_H

#include <AppDefs.h>
#include <Looper.h>
#include <Messenger.h>

class BLooper;
class BWindow;
struct app_info;

class BApplication : public BLooper {
public:
	BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	virtual ~BApplication();

	status_t InitCheck() const;
	const char* Signature() const;

	// Runs the loop on the calling thread until Quit: first the launch
	// messages (B_ARGV_RECEIVED, B_REFS_RECEIVED), then B_READY_TO_RUN.
	virtual thread_id Run();
	virtual void Quit();
	virtual bool QuitRequested();

	// Hooks.
	virtual void ReadyToRun();
	virtual void ArgvReceived(int32 argc, char** argv);
	virtual void RefsReceived(BMessage* message);
	virtual void AboutRequested();
	virtual void AppActivated(bool active);
	virtual void Pulse();
	virtual void MessageReceived(BMessage* message);
	virtual void DispatchMessage(BMessage* message, BHandler* handler);

	bool IsLaunching() const;
	// The team's windows, in the order they were made (alerts among them).
	int32 CountWindows() const;
	BWindow* WindowAt(int32 index) const;
	// This team's entry as the roster gives it (see Roster.h).
	status_t GetAppInfo(app_info* info) const;

	// Scripting: "Name", and "Window" by index, reverse index or name,
	// forwarded to that window.
	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
		int32 what, const char* property);
	virtual status_t GetSupportedSuites(BMessage* data);

private:
	void _Init(const char* signature, status_t* error);

	char* fSignature;
	status_t fInitStatus;
	bool fLaunching;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;

#endif // _APPLICATION_H
