// What other kits may do to the application beyond its public interface.
#ifndef APP_APP_PRIVATE_H
#define APP_APP_PRIVATE_H

#include <Application.h>
#include <List.h>
#include <Message.h>

namespace be::app {

// The loopers that BApplication treats as its windows: asked in
// QuitRequested, counted and addressed by the "Window" property. The
// interface kit adds each window when it is made and removes it when it
// goes. Windows are kept in the order they were added.
void application_add_window(BLooper* window);
void application_remove_window(BLooper* window);
int32 application_count_windows();
// The window at index, or null.
BLooper* application_window_at(int32 index);
// A messenger to the window at index, or to the one named name when name
// is not null; made under the list's lock, so the window cannot go while
// it is made. Invalid when there is no such window.
BMessenger application_window_messenger(int32 index, const char* name);

// For requests that reach the application from another team: when the
// current specifier names one of its windows ("Window" by index, reverse
// index or name), the specifier is popped and the window's messenger
// returned, so that the team's listener hands the request to the window
// itself. Windows then answer even while the application's thread is busy
// (waiting in an alert's Go(), say), as each runs its own thread. Invalid
// for every other request, which is left as it was.
BMessenger application_window_for_request(BMessage* message);

// An application that resolves "Window" over a list of its own (the
// Tracker's leaves its alerts and menus out) puts its own resolver in the
// kit list's place. It is called on the listener's thread, as the kit's
// is, and does what application_window_for_request() does; an invalid
// messenger leaves the request to the application's looper, whose
// ResolveSpecifier decides.
typedef BMessenger (*window_resolver)(BMessage* request);
void application_set_window_resolver(window_resolver resolver);
// The resolver for requests from another team: the application's own, or
// application_window_for_request().
BMessenger application_resolve_window(BMessage* request);

// Made by the interface kit: starts readying the display (a connection,
// the system fonts) in the background, for the first window the new
// application shows.
void application_prepare_display();

// The application registry's part in an application's life: called in the
// BApplication constructor (once be_app is set), when its quit is decided
// (Quit, on whichever thread calls it; perhaps more than once) and in its
// destructor. Started may
// add launch messages, delivered before B_READY_TO_RUN after the argv
// message, and may fail (the constructor's error, B_ALREADY_RUNNING for a
// single-launch application already running, say). The launch messages
// are BMessage pointers, taken over by the application.
class ApplicationHooks {
public:
	virtual ~ApplicationHooks() = default;

	virtual status_t Started(BApplication* application, const char* signature,
		BList* launchMessages) = 0;
	virtual void Quitting(BApplication* application) = 0;
	virtual void Stopped(BApplication* application) = 0;
};

// Not taken over.
void set_application_hooks(ApplicationHooks* hooks);

} // namespace be::app

#endif
