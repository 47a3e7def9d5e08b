// How the roster hands the launch messages to a team it starts, and learns
// what became of it.
//
// The launcher makes a socket pair and starts the program with one end
// inherited and named in the environment, BE_LAUNCH_HANDOVER=<descriptor>.
// It writes the messages there at once:
//
//   uint32 'BLH1', uint32 count, then count times: uint32 size, the
//   flattened message (host byte order; both ends are on one machine)
//
// The new team's BApplication reads them in its constructor and queues
// them before B_READY_TO_RUN. Once it has decided whether it runs (it has
// registered) or handed everything to an instance already running, it
// writes back int32 outcome (B_OK or B_ALREADY_RUNNING), int32 team, and
// closes its end. A program that never does (not an application of this
// platform) simply closes it when it ends.
//
// The child trusts the descriptor only when it is a socket whose other end
// belongs to our user; the variable is removed at once, so that programs
// the team starts later do not inherit it.
#ifndef APP_LAUNCH_HANDOVER_H
#define APP_LAUNCH_HANDOVER_H

#include <Message.h>

#include "app/ipc/Socket.h"

#include <memory>
#include <string>
#include <vector>

namespace be::app {

inline constexpr char kLaunchHandoverVariable[] = "BE_LAUNCH_HANDOVER";

// The launcher's end.
class LaunchHandover {
public:
	status_t Open();
	int ChildDescriptor() const { return fChild.Get(); }
	std::string EnvironmentEntry() const;
	// Once the child runs: its end is its own.
	void CloseChildEnd() { fChild.Reset(); }

	status_t SendMessages(const std::vector<const BMessage*>& messages, bigtime_t timeout);
	// What the child reported; B_LAUNCH_FAILED when it closed without a
	// word, B_TIMED_OUT when it said nothing in time.
	status_t AwaitOutcome(bigtime_t timeout, status_t* outcome, team_id* team);

private:
	be::ipc::UniqueFd fOwn;
	be::ipc::UniqueFd fChild;
};

// Takes the new team's end out of the environment, once; take_launch_handover()
// does it too when it was not done before.
void claim_launch_channel();
// The new team's end, taken from the environment; nothing (B_OK, an
// invalid descriptor) when the team was not started by the roster.
status_t take_launch_handover(std::vector<std::unique_ptr<BMessage>>* messages,
	be::ipc::UniqueFd* channel);
void report_launch_outcome(be::ipc::UniqueFd* channel, status_t outcome, team_id team);

} // namespace be::app

#endif
