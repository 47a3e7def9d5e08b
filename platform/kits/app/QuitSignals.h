// A termination request from the system reaches a running application as
// B_QUIT_REQUESTED, so that it quits the way it does when the user asks:
// its windows say their last (a settings record, say) and it ends at its
// own pace. SIGTERM comes at a logout or shutdown, SIGHUP when the
// terminal goes. The first signal is a request; a second one ends the
// process as it always did. A program that chose its own handling for a
// signal before Run keeps it.
#ifndef APP_QUIT_SIGNALS_H
#define APP_QUIT_SIGNALS_H

namespace be::app {

// From Run, on the application's thread, and when Run ends.
void watch_quit_signals();
void stop_watching_quit_signals();

} // namespace be::app

#endif
