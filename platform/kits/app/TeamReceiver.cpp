// The receiving side of messaging between teams: frames from the team's
// listener become messages in the target looper's queue, carrying a reply
// target that answers over the connection they came on.
#include <Application.h>
#include <Debug.h>
#include <Message.h>

#include "app/AppPrivate.h"
#include "app/LaunchInbox.h"
#include "app/MessageData.h"
#include "app/MessengerPrivate.h"
#include "app/RemoteTeams.h"
#include "app/ReplyTarget.h"
#include "app/ipc/PeerTrouble.h"
#include "app/ipc/Transport.h"

#include <unistd.h>

#include <atomic>

namespace be::app {
namespace {

std::atomic<int32> sApplicationToken{B_NULL_TOKEN};

// The sender in another team, reached through the channel its frame left.
// An answer cannot itself wait for an answer between teams: a reply to the
// reply is dropped, so whoever waits for one gets B_NO_REPLY.
class RemoteReplyTarget final : public ReplyTarget {
public:
	explicit RemoteReplyTarget(be::ipc::ReplyChannel channel) : fChannel(std::move(channel)) {}

	status_t Deliver(const BMessage& reply, std::shared_ptr<ReplyTarget>, bigtime_t timeout) override
	{
		std::vector<char> bytes;
		status_t status = flatten_to(reply, &bytes);
		if (status != B_OK)
			return status;
		return fChannel.Reply(bytes.data(), bytes.size(), timeout);
	}

	bool IsWaiting() const override { return fChannel.IsWaiting() && !fChannel.WasAnswered(); }
	bool IsRemote() const override { return true; }

	BMessenger ReturnAddress() const override
	{
		be::ipc::Address address = fChannel.ReturnAddress();
		if (address.team < 0)
			return BMessenger();
		return MessengerAccess::Make(address.team, address.looper, address.handler);
	}

private:
	be::ipc::ReplyChannel fChannel;
};

class TeamReceiver final : public be::ipc::Receiver {
public:
	// Never waits: a target whose queue is full gives B_WOULD_BLOCK back
	// to the listener, which offers the frame again once there may be room
	// (the reply target holds a copy of the channel, so a refused offer
	// leaves the channel as it was).
	status_t Deliver(be::ipc::Incoming& incoming, be::ipc::ReplyChannel& channel) override
	{
		// An asynchronous sender never waited: a dropped message is news to nobody.
		if (incoming.kind == be::ipc::FrameKind::kNoReply)
			return B_OK;
		auto message = std::make_unique<BMessage>();
		if (unflatten_from(message.get(), incoming.payload.Data(), incoming.payload.Size()) != B_OK) {
			be::ipc::report_peer_trouble("libbe: team %d: unreadable message from team %d "
				"dropped\n", int(getpid()), int(incoming.sender));
			return B_BAD_DATA;
		}
		if (incoming.looper == kLaunchInboxToken)
			return TakeLaunch(*message, channel);
		int32 looper = incoming.looper == kApplicationToken ? application_token() : incoming.looper;
		std::shared_ptr<ReplyTarget> replyTarget;
		if (incoming.kind == be::ipc::FrameKind::kMessage && channel.IsValid())
			replyTarget = std::make_shared<RemoteReplyTarget>(channel);
		BMessenger target = MessengerAccess::Make(getpid(), looper, incoming.handler);
		if (looper == application_token()) {
			BMessenger window = application_resolve_window(message.get());
			if (window.IsValid())
				target = window;
		}
		// A target that is gone drops the message; its reply target then
		// tells a waiting sender (once the listener lets its channel go).
		return deliver_local(target, message.release(), std::move(replyTarget), 0);
	}

private:
	// Answered here, on the listener's thread: the launcher waits only
	// until the messages are queued, not until the application gets to them.
	static status_t TakeLaunch(const BMessage& envelope, be::ipc::ReplyChannel& channel)
	{
		status_t status = envelope.what == kLaunchEnvelope ? accept_launch(envelope) : B_BAD_DATA;
		BMessage answer(B_REPLY);
		answer.AddInt32("error", status);
		std::vector<char> bytes;
		if (channel.IsWaiting() && flatten_to(answer, &bytes) == B_OK)
			channel.Reply(bytes.data(), bytes.size());
		return status;
	}
};

} // namespace

status_t team_listen()
{
	be::ipc::Transport& transport = be::ipc::Transport::Default();
	if (transport.IsListening())
		return B_OK;
	// Never destroyed: the listener may call it until the very end.
	static TeamReceiver* receiver = new TeamReceiver;
	return transport.Listen(receiver);
}

void set_application_token(int32 token)
{
	sApplicationToken = token;
}

int32 application_token()
{
	return sApplicationToken;
}

BMessenger application_messenger(team_id team)
{
	if (team == getpid())
		return be_app_messenger;
	return MessengerAccess::Make(team, kApplicationToken, B_PREFERRED_TOKEN);
}

} // namespace be::app
