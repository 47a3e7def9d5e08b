// A termination request from the system reaches a running application as
// B_QUIT_REQUESTED, so that it quits the way it does when the user asks:
// its windows say their last (a settings record, say) and it ends at its
// own pace. SIGTERM comes at a logout or shutdown, SIGHUP when the
// terminal goes. The first signal is a request; a second one ends the
// process as it always did. A program that chose its own handling for a
// signal before Run keeps it.
//
// The application's own loop notices the signals: the watch is an event
// source of its looper, so no thread is made for it (a thread made while
// the display driver loads waits for the loader for milliseconds).
#ifndef APP_QUIT_SIGNALS_H
#define APP_QUIT_SIGNALS_H

namespace be::app {

class LooperEventSource;

// From Run, on the application's thread, and when Run ends. The source,
// or null when the signals could not be watched, is the application
// looper's until stop_watching_quit_signals.
LooperEventSource* watch_quit_signals();
void stop_watching_quit_signals();

} // namespace be::app

#endif
