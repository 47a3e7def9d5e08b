// BMessenger: sending to a handler named by tokens, in this team through
// the token table, in another through the installed transport.
#include <Application.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include "app/HandlerTokens.h"
#include "app/LooperCore.h"
#include "app/LooperPrivate.h"
#include "app/MessageData.h"
#include "app/MessengerPrivate.h"
#include "app/ReplyTarget.h"

#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <tuple>

namespace be::app {
namespace {

// Names a handler by team, looper token and handler token, and sends messages to it. A local
// target is looked up under the HandlerTokens lock and its message pushed on the queue of the
// looper's core; any other goes to the RemoteDelivery held here. The table lock is dropped before
// a call that may wait, and a shared pointer to the core keeps the queue and lock alive meanwhile.
// A synchronous send also attaches a WaitingSenderTarget and waits on its slot.
std::atomic<RemoteDelivery*> sRemoteDelivery{nullptr};

// Where answers go when the sender names no handler: the application.
std::shared_ptr<ReplyTarget> reply_target_for(const BMessenger& replyTo)
{
	if (replyTo.IsValid())
		return std::make_shared<MessengerTarget>(replyTo);
	if (be_app != nullptr)
		return std::make_shared<MessengerTarget>(be_app_messenger);
	return nullptr;
}

// The looper entry of a local messenger; the table lock must be held.
TokenEntry* find_looper(const BMessenger& target)
{
	TokenEntry* entry = HandlerTokens::Find(MessengerAccess::LooperToken(target));
	// A token may belong to a plain handler; an entry counts as a looper when it has a core.
	return entry != nullptr && entry->core ? entry : nullptr;
}

// The queue token a local messenger's handler token stands for, or an error.
status_t queue_token(const BMessenger& target, const TokenEntry& looper, int32* token)
{
	int32 handlerToken = MessengerAccess::HandlerToken(target);
	// The looper's own token and the preferred token become markers in the queue, so neither needs
	// a lookup of its own.
	if (handlerToken == MessengerAccess::LooperToken(target)) {
		*token = kTargetLooper;
		return B_OK;
	}
	if (handlerToken == B_PREFERRED_TOKEN) {
		*token = kTargetPreferred;
		return B_OK;
	}
	TokenEntry* handler = HandlerTokens::Find(handlerToken);
	// A handler that was removed or has moved to another looper is refused, so a message does not
	// reach it through the wrong queue. The table lock must be held here too.
	if (handler == nullptr || handler->owner != looper.handler)
		return B_BAD_HANDLER;
	*token = handlerToken;
	return B_OK;
}

bool is_own_looper_thread(const BMessenger& target)
{
	std::lock_guard<std::mutex> lock(HandlerTokens::Lock());
	TokenEntry* looper = find_looper(target);
	return looper != nullptr && looper->core->thread == find_thread(NULL);
}

} // namespace

BMessenger MessengerAccess::Make(team_id team, int32 looperToken, int32 handlerToken)
{
	BMessenger messenger;
	messenger.fTeam = team;
	messenger.fLooperToken = looperToken;
	messenger.fHandlerToken = handlerToken;
	return messenger;
}

void set_remote_delivery(RemoteDelivery* delivery)
{
	// The pointer is kept without taking ownership, so the object must stay alive while it is
	// installed.
	sRemoteDelivery = delivery;
}

RemoteDelivery* remote_delivery()
{
	return sRemoteDelivery;
}

status_t deliver_local(const BMessenger& target, BMessage* message,
	std::shared_ptr<ReplyTarget> replyTarget, bigtime_t timeout)
{
	// Takes over the message from here on, so every early return frees it. That also drops its
	// reply target, which releases a sender waiting on it.
	std::unique_ptr<BMessage> owned(message);
	MessageData& data = MessageData::Of(*message);
	data.replyTarget = std::move(replyTarget);
	// A message that is sent on may carry the mark of its earlier delivery, which does not hold
	// for this one.
	data.flags &= ~kMessageWasDelivered;

	std::shared_ptr<LooperCore> core;
	{
		std::lock_guard<std::mutex> lock(HandlerTokens::Lock());
		TokenEntry* looper = find_looper(target);
		if (looper == nullptr)
			return B_BAD_PORT_ID;
		int32 token;
		status_t status = queue_token(target, *looper, &token);
		if (status != B_OK)
			return status;
		data.targetToken = token;
		// The copy keeps the queue alive after the table lock is released, even if the looper
		// leaves the table. Push may wait for room and must not hold up the whole table.
		core = looper->core;
	}
	// A looper's own thread is the only one that makes room in its queue.
	if (core->thread == find_thread(NULL))
		timeout = 0;
	// Once pushed, the message belongs to the queue and may already be gone, so nothing below may
	// touch it or data.
	status_t status = core->queue.Push(owned.get(), timeout);
	if (status == B_OK)
		owned.release();
	return status;
}

status_t send_message(const BMessenger& target, const BMessage& message,
	std::shared_ptr<ReplyTarget> replyTarget, bigtime_t timeout)
{
	// The queue gets a copy, so the caller keeps its own message and may change or free it at
	// once.
	if (target.IsTargetLocal())
		return deliver_local(target, new BMessage(message), std::move(replyTarget), timeout);
	RemoteDelivery* remote = remote_delivery();
	if (remote == nullptr || target.Team() < 0)
		return B_BAD_PORT_ID;
	BMessenger replyTo = replyTarget ? replyTarget->ReturnAddress() : BMessenger();
	return remote->Send(target, message, replyTo, timeout);
}

} // namespace be::app

using namespace be::app;

BMessenger::BMessenger()
	: fTeam(-1), fLooperToken(B_NULL_TOKEN), fHandlerToken(B_NULL_TOKEN)
{
}

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
	: BMessenger()
{
	status_t status = B_OK;
	if (handler != nullptr) {
		const BLooper* owner = handler->Looper();
		// A handler without a looper has no queue to send to. On this error the messenger stays as
		// the default constructor left it, with team -1.
		if (owner == nullptr || (looper != nullptr && looper != owner))
			status = B_MISMATCHED_VALUES;
		else
			*this = MessengerAccess::Make(getpid(), HandlerAccess::Token(owner),
				HandlerAccess::Token(handler));
	} else if (looper != nullptr) {
		*this = MessengerAccess::Make(getpid(), HandlerAccess::Token(looper), B_PREFERRED_TOKEN);
	} else {
		status = B_BAD_VALUE;
	}
	if (result != nullptr)
		*result = status;
}

BMessenger::BMessenger(const char* signature, team_id team, status_t* result)
	: BMessenger()
{
	status_t status = B_BAD_VALUE;
	// A negative team accepts any team. This application is tried first, its signature compared
	// without regard to case, and needs no transport.
	if (signature != nullptr && be_app != nullptr && (team < 0 || team == getpid())
		&& strcasecmp(signature, be_app->Signature()) == 0) {
		*this = be_app_messenger;
		status = B_OK;
	} else if (signature != nullptr && remote_delivery() != nullptr) {
		status = remote_delivery()->FindApplication(signature, team, this);
	}
	if (result != nullptr)
		*result = status;
}

BMessenger::BMessenger(const BMessenger& other) = default;

BMessenger::~BMessenger() = default;

BMessenger& BMessenger::operator=(const BMessenger& other) = default;

bool BMessenger::operator==(const BMessenger& other) const
{
	return fTeam == other.fTeam && fLooperToken == other.fLooperToken
		&& fHandlerToken == other.fHandlerToken;
}

bool BMessenger::operator<(const BMessenger& other) const
{
	// Compares team, then looper, then handler, so (5, 9, 1) sorts before (6, 1, 1). It uses the
	// same fields as operator==, which keeps the two consistent in sorted containers.
	return std::tie(fTeam, fLooperToken, fHandlerToken)
		< std::tie(other.fTeam, other.fLooperToken, other.fHandlerToken);
}

bool BMessenger::IsTargetLocal() const
{
	return fTeam == getpid();
}

BHandler* BMessenger::Target(BLooper** looper) const
{
	if (looper != nullptr)
		*looper = nullptr;
	if (!IsTargetLocal())
		return nullptr;
	std::lock_guard<std::mutex> lock(HandlerTokens::Lock());
	TokenEntry* entry = find_looper(*this);
	int32 token;
	if (entry == nullptr || queue_token(*this, *entry, &token) != B_OK)
		return nullptr;
	if (looper != nullptr)
		*looper = static_cast<BLooper*>(entry->handler);
	// A preferred target names no fixed handler, so null is returned while *looper has already
	// been set. A caller tells this from failure by the looper.
	if (token == kTargetPreferred)
		return nullptr;
	// Find cannot fail here: queue_token has just found the same token, and the table lock is
	// still held.
	return token == kTargetLooper ? entry->handler : HandlerTokens::Find(token)->handler;
}

bool BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	if (!IsTargetLocal())
		return B_BAD_VALUE;
	std::shared_ptr<LooperCore> core;
	{
		std::lock_guard<std::mutex> lock(HandlerTokens::Lock());
		if (TokenEntry* entry = find_looper(*this))
			core = entry->core;
	}
	if (!core)
		return B_BAD_PORT_ID;
	status_t status = core->lock.Lock(timeout);
	// The looper may have gone while this thread waited for the lock. The lock must then be given
	// back, since the caller unlocks only after B_OK.
	if (status == B_OK && !core->alive) {
		core->lock.Unlock();
		return B_BAD_PORT_ID;
	}
	return status;
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const
{
	// A handler that belongs to no looper gives an invalid messenger, and reply_target_for then
	// falls back on the application.
	return SendMessage(message, replyTo != nullptr ? BMessenger(replyTo) : BMessenger(), timeout);
}

status_t BMessenger::SendMessage(BMessage* message, BMessenger replyTo, bigtime_t timeout) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	return send_message(*this, *message, reply_target_for(replyTo), timeout);
}

status_t BMessenger::SendMessage(uint32 command, BMessage* reply) const
{
	BMessage message(command);
	return SendMessage(&message, reply);
}

status_t BMessenger::SendMessage(BMessage* message, BMessage* reply, bigtime_t deliveryTimeout,
	bigtime_t replyTimeout) const
{
	if (message == nullptr || reply == nullptr)
		return B_BAD_VALUE;
	if (!IsTargetLocal()) {
		RemoteDelivery* remote = remote_delivery();
		if (remote == nullptr || fTeam < 0)
			return B_BAD_PORT_ID;
		return remote->SendAndWait(*this, *message, reply, deliveryTimeout, replyTimeout);
	}
	// The thread that would have to answer is the one about to wait, so the wait could not end
	// with a reply.
	if (is_own_looper_thread(*this))
		return B_MESSAGE_TO_SELF;
	// The message takes the sole reference to the target. If the receiver drops it unanswered, the
	// target's destructor puts B_NO_REPLY in the slot and Wait returns.
	auto slot = std::make_shared<ReplySlot>();
	status_t status = deliver_local(*this, new BMessage(*message),
		std::make_shared<WaitingSenderTarget>(slot), deliveryTimeout);
	if (status != B_OK)
		return status;
	return slot->Wait(replyTimeout, reply);
}

bool BMessenger::IsValid() const
{
	if (!IsTargetLocal()) {
		RemoteDelivery* remote = remote_delivery();
		return fTeam >= 0 && remote != nullptr && remote->IsValid(*this);
	}
	std::lock_guard<std::mutex> lock(HandlerTokens::Lock());
	TokenEntry* entry = find_looper(*this);
	int32 token;
	// This holds for the moment of the call; the target can go as soon as the lock is released, so
	// a send must still check its status.
	return entry != nullptr && queue_token(*this, *entry, &token) == B_OK;
}

team_id BMessenger::Team() const
{
	return fTeam;
}
