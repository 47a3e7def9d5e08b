// What the app kit implements to take frames from other teams.
#ifndef APP_IPC_RECEIVER_H
#define APP_IPC_RECEIVER_H

#include "app/ipc/ReplyChannel.h"

#include <vector>

namespace be::ipc {

struct Incoming {
	// kMessage: a message for the target; kReply: an asynchronous answer to
	// a message this team sent with a reply target; kNoReply: likewise, for
	// a message dropped unanswered (only waiting senders normally get one).
	FrameKind kind = FrameKind::kMessage;
	int32 looper = -1;
	int32 handler = -1;
	// The process that wrote the frame (from the socket's credentials).
	team_id sender = -1;
	std::vector<uint8> payload;
};

class Receiver {
public:
	virtual ~Receiver() = default;

	// Called on the team's listener thread, one frame after the other: queue
	// the message (into the target looper) and return, since the listener
	// serves every connection of the team. The channel may be kept with the
	// message and answered later from any thread.
	virtual void Deliver(Incoming&& message, ReplyChannel&& channel) = 0;
};

} // namespace be::ipc

#endif
