// Where the transport between teams plugs into BMessenger.
//
// A messenger is (team, looper token, handler token). Targets in this team
// are resolved through the team's token table (HandlerTokens.h); a target
// in another team goes through the RemoteDelivery installed by the
// transport. Until one is installed, remote messengers are invalid and
// sending through them gives B_BAD_PORT_ID.
#ifndef APP_MESSENGER_PRIVATE_H
#define APP_MESSENGER_PRIVATE_H

#include <Message.h>
#include <Messenger.h>

#include <memory>

namespace be::app {

class ReplyTarget;

struct MessengerAccess {
	static BMessenger Make(team_id team, int32 looperToken, int32 handlerToken);
	static int32 LooperToken(const BMessenger& messenger) { return messenger.fLooperToken; }
	static int32 HandlerToken(const BMessenger& messenger) { return messenger.fHandlerToken; }
};

// Delivery to another team, implemented by the transport.
class RemoteDelivery {
public:
	virtual ~RemoteDelivery() = default;

	// Whether the remote target exists (as far as can be known cheaply).
	virtual bool IsValid(const BMessenger& target) = 0;
	// Sends message; answers go to replyTo (may be invalid: none wanted).
	virtual status_t Send(const BMessenger& target, const BMessage& message,
		const BMessenger& replyTo, bigtime_t timeout) = 0;
	// Sends message and waits for the answer.
	virtual status_t SendAndWait(const BMessenger& target, const BMessage& message,
		BMessage* reply, bigtime_t deliveryTimeout, bigtime_t replyTimeout) = 0;
	// The messenger of the running application with that signature (in
	// the given team, or any team for -1), or B_BAD_VALUE / B_BAD_TEAM_ID.
	virtual status_t FindApplication(const char* signature, team_id team,
		BMessenger* messenger) = 0;
};

// Installs the transport (not taken over; it must outlive every send).
void set_remote_delivery(RemoteDelivery* delivery);
RemoteDelivery* remote_delivery();

// Hands a message to a target of this team, with the reply target it is to
// carry (may be null). The message is taken over. While the target's queue
// is full the call waits up to timeout for room (B_WOULD_BLOCK for a zero
// timeout, B_TIMED_OUT after one; never from the target's own thread,
// which alone makes room). This is what the transport's receiving side
// calls for a message that came from another team, with a ReplyTarget of
// its own that answers over the connection.
status_t deliver_local(const BMessenger& target, BMessage* message,
	std::shared_ptr<ReplyTarget> replyTarget, bigtime_t timeout = B_INFINITE_TIMEOUT);

// Sends a copy of message to target, carrying replyTarget (may be null).
status_t send_message(const BMessenger& target, const BMessage& message,
	std::shared_ptr<ReplyTarget> replyTarget, bigtime_t timeout);

} // namespace be::app

#endif
