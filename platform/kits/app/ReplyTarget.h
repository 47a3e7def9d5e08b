// Where the answer to a message goes.
//
// Every delivered message may carry a reply target, shared by its copies.
// Three kinds exist: a sender of the same team waiting in SendMessage, a
// handler of the same team (the reply is posted to it), and, from the
// transport between teams, a sender in another team. A waiting kind that is
// destroyed while nobody answered answers B_NO_REPLY by itself, which is how
// a message deleted unanswered releases its sender.
#ifndef APP_REPLY_TARGET_H
#define APP_REPLY_TARGET_H

#include <Message.h>
#include <Messenger.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace be::app {

class ReplyTarget {
public:
	virtual ~ReplyTarget() = default;

	// Sends reply (not taken over) as the answer; the reply carries
	// replyToReply (may be null) as its own reply target. B_DUPLICATE_REPLY
	// when a waiting sender was answered already.
	virtual status_t Deliver(const BMessage& reply, std::shared_ptr<ReplyTarget> replyToReply,
		bigtime_t timeout) = 0;
	virtual bool IsWaiting() const = 0;
	virtual bool IsRemote() const = 0;
	virtual BMessenger ReturnAddress() const = 0;
};

// One answer, handed from the replying thread to the waiting one.
class ReplySlot {
public:
	// B_DUPLICATE_REPLY if there was an answer already.
	status_t Fill(const BMessage& reply, std::shared_ptr<ReplyTarget> replyToReply);
	bool IsFilled();
	// B_TIMED_OUT when no answer came in time.
	status_t Wait(bigtime_t timeout, BMessage* reply);

private:
	std::mutex fLock;
	std::condition_variable fFilled;
	bool fDone = false;
	BMessage fReply;
};

// A sender of this team that waits for the answer in its own thread.
class WaitingSenderTarget final : public ReplyTarget {
public:
	explicit WaitingSenderTarget(std::shared_ptr<ReplySlot> slot) : fSlot(std::move(slot)) {}
	~WaitingSenderTarget() override;

	status_t Deliver(const BMessage& reply, std::shared_ptr<ReplyTarget> replyToReply,
		bigtime_t timeout) override;
	bool IsWaiting() const override;
	bool IsRemote() const override { return false; }
	BMessenger ReturnAddress() const override { return BMessenger(); }

private:
	std::shared_ptr<ReplySlot> fSlot;
};

// A handler (or looper) of some team, reached through a messenger.
class MessengerTarget final : public ReplyTarget {
public:
	explicit MessengerTarget(const BMessenger& target) : fTarget(target) {}

	status_t Deliver(const BMessage& reply, std::shared_ptr<ReplyTarget> replyToReply,
		bigtime_t timeout) override;
	bool IsWaiting() const override { return false; }
	bool IsRemote() const override;
	BMessenger ReturnAddress() const override { return fTarget; }

private:
	BMessenger fTarget;
};

} // namespace be::app

#endif
