// Launches handed over to a running application, from both ends.
//
// A launch that finds a single- or exclusive-launch application running
// sends it one envelope with every launch message, as a request to the
// team's launch inbox (looper token kLaunchInboxToken), and waits for the
// answer: the team's listener queues the messages for the application and
// answers B_OK, so the launch counts as handed over only once the messages
// are in the application's queue. A team that died on the way never
// answers (its connection closes), and one whose quit was decided answers
// B_NOT_ALLOWED: either way the launcher passes it over and starts a new
// instance.
//
// A team opens its inbox once it has registered and closes it when its
// application is to end; the hand-overs that are still waiting in the
// queue then are taken out so that they can go to a new instance instead
// of going down with this one.
#ifndef APP_LAUNCH_INBOX_H
#define APP_LAUNCH_INBOX_H

#include <Looper.h>
#include <Message.h>

#include <memory>
#include <vector>

namespace be::app {

inline constexpr int32 kLaunchInboxToken = -4;
inline constexpr uint32 kLaunchEnvelope = uint32('_') << 24 | uint32('L') << 16
	| uint32('N') << 8 | 'C';

// The launcher's end: B_OK once the team has queued every message;
// B_NOT_ALLOWED when it takes no more launches, B_BAD_PORT_ID when it is
// gone, B_TIMED_OUT when it did not answer in time.
status_t hand_launch_to(team_id team, const std::vector<const BMessage*>& messages,
	bigtime_t timeout);

// The running team's end. Opened for the application's looper, which must
// stay until the inbox is closed.
void open_launch_inbox(BLooper* application);
// On the listener's thread, for an envelope that came in: its messages are
// queued for the application (B_OK), or refused when the inbox is closed.
status_t accept_launch(const BMessage& envelope);
// Refuses later launches; returns the messages handed over that still wait
// in the queue, in their order.
std::vector<std::unique_ptr<BMessage>> close_launch_inbox();

} // namespace be::app

#endif
