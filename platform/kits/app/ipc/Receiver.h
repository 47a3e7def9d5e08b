// What the app kit implements to take frames from other teams.
#ifndef APP_IPC_RECEIVER_H
#define APP_IPC_RECEIVER_H

#include "app/ipc/ByteBuffer.h"
#include "app/ipc/ReplyChannel.h"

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
	ByteBuffer payload;
};

class Receiver {
public:
	virtual ~Receiver() = default;

	// Called on the team's listener thread, one frame after the other: queue
	// the message (into the target looper) and return, since the listener
	// serves every connection of the team; never wait. B_WOULD_BLOCK when
	// the target has no room: message and channel are left as they were,
	// and the listener offers them again later, reading nothing more from
	// their connection meanwhile. Any other result means the frame was
	// taken (moved from) or dropped. The channel may be kept with the
	// message and answered later from any thread.
	virtual status_t Deliver(Incoming& message, ReplyChannel& channel) = 0;
};

} // namespace be::ipc

#endif
