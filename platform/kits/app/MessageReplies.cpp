// Answers to messages: the reply targets of this team and SendReply.
#include <Handler.h>
#include <Message.h>
#include <Messenger.h>

#include "app/MessageData.h"
#include "app/MessagePrivate.h"
#include "app/MessengerPrivate.h"
#include "app/ReplyTarget.h"

#include <chrono>

namespace be::app {

// Carries answers back to the sender of a message, either into a slot that a thread waits on or as
// a message to a messenger. SendReply takes the target from the message being answered, wraps the
// answer with make_reply and calls the target's Deliver. WaitingSenderTarget fills a ReplySlot,
// whose mutex guards the stored reply and its done flag, while MessengerTarget goes through
// send_message. A slot takes one reply; later ones get B_DUPLICATE_REPLY.
status_t ReplySlot::Fill(const BMessage& reply, std::shared_ptr<ReplyTarget> replyToReply)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fDone)
		return B_DUPLICATE_REPLY;
	fReply = reply;
	// Set after the assignment above, which replaces the contents of fReply.
	MessageData::Of(fReply).replyTarget = std::move(replyToReply);
	fDone = true;
	fFilled.notify_all();
	return B_OK;
}

bool ReplySlot::IsFilled()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fDone;
}

status_t ReplySlot::Wait(bigtime_t timeout, BMessage* reply)
{
	std::unique_lock<std::mutex> lock(fLock);
	auto filled = [this] { return fDone; };
	// The predicate lets a reply that came before the wait return at once, and sends spurious
	// wakeups back to waiting.
	if (timeout == B_INFINITE_TIMEOUT)
		fFilled.wait(lock, filled);
	else if (!fFilled.wait_for(lock, std::chrono::microseconds(timeout), filled))
		return B_TIMED_OUT;
	*reply = fReply;
	MessageData::Of(*reply).flags |= kMessageWasDelivered;
	return B_OK;
}

// The last copy of an unanswered message is gone: release the sender.
WaitingSenderTarget::~WaitingSenderTarget()
{
	BMessage noReply(B_NO_REPLY);
	MessageData::Of(noReply).flags |= kMessageIsReply;
	// If a reply is already in the slot, this gets B_DUPLICATE_REPLY and changes nothing, so the
	// destructor need not ask first.
	fSlot->Fill(noReply, nullptr);
}

status_t WaitingSenderTarget::Deliver(const BMessage& reply,
	std::shared_ptr<ReplyTarget> replyToReply, bigtime_t timeout)
{
	return fSlot->Fill(reply, std::move(replyToReply));
}

bool WaitingSenderTarget::IsWaiting() const
{
	return !fSlot->IsFilled();
}

status_t MessengerTarget::Deliver(const BMessage& reply,
	std::shared_ptr<ReplyTarget> replyToReply, bigtime_t timeout)
{
	return send_message(fTarget, reply, std::move(replyToReply), timeout);
}

bool MessengerTarget::IsRemote() const
{
	return !fTarget.IsTargetLocal();
}

void message_set_dropped(BMessage* message, BPoint screenPoint, BPoint offset)
{
	MessageData& data = MessageData::Of(*message);
	data.flags |= kMessageWasDropped;
	data.dropPoint = screenPoint;
	data.dropOffset = offset;
}

std::shared_ptr<ReplyTarget> message_reply_target(const BMessage& message)
{
	return MessageData::Of(message).replyTarget;
}

void message_set_reply_target(BMessage* message, std::shared_ptr<ReplyTarget> target)
{
	MessageData::Of(*message).replyTarget = std::move(target);
}

namespace {

// The answer as it travels: marked as a reply, with the message it answers.
BMessage make_reply(const BMessage& original, const BMessage& reply)
{
	BMessage answer(reply);
	MessageData& data = MessageData::Of(answer);
	data.flags |= kMessageIsReply;
	data.replyTarget.reset();
	data.previous = std::make_unique<BMessage>(original);
	MessageData& previous = MessageData::Of(*data.previous);
	// A target kept here could close a circle: the slot holds the reply, the reply its previous
	// message, that message the WaitingSenderTarget, and the target the slot. None would then be
	// freed, and the sender would not be released.
	previous.replyTarget.reset();
	// One step of history is kept, so a long exchange of replies does not grow with every answer.
	previous.previous.reset();
	return answer;
}

std::shared_ptr<ReplyTarget> target_of(const BMessenger& messenger)
{
	// With no target on the reply, an attempt to answer it ends in B_BAD_REPLY.
	if (!messenger.IsValid())
		return nullptr;
	return std::make_shared<MessengerTarget>(messenger);
}

} // namespace
} // namespace be::app

using namespace be::app;

status_t BMessage::SendReply(uint32 command, BHandler* replyTo)
{
	BMessage reply(command);
	return SendReply(&reply, replyTo);
}

status_t BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
	return SendReply(reply, replyTo != nullptr ? BMessenger(replyTo) : BMessenger(), timeout);
}

status_t BMessage::SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout)
{
	if (reply == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<ReplyTarget> target = fData->replyTarget;
	if (!target)
		return B_BAD_REPLY;
	return target->Deliver(make_reply(*this, *reply), target_of(replyTo), timeout);
}

status_t BMessage::SendReply(uint32 command, BMessage* replyToReply)
{
	BMessage reply(command);
	return SendReply(&reply, replyToReply);
}

status_t BMessage::SendReply(BMessage* reply, BMessage* replyToReply, bigtime_t sendTimeout,
	bigtime_t replyTimeout)
{
	if (reply == nullptr || replyToReply == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<ReplyTarget> target = fData->replyTarget;
	if (!target)
		return B_BAD_REPLY;
	// Shared between this call and the target, so that a reply arriving after Wait has timed out
	// still finds a live slot.
	auto slot = std::make_shared<ReplySlot>();
	status_t status = target->Deliver(make_reply(*this, *reply),
		std::make_shared<WaitingSenderTarget>(slot), sendTimeout);
	if (status != B_OK)
		return status;
	return slot->Wait(replyTimeout, replyToReply);
}
