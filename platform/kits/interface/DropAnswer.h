// The answer a drop of files from another program waits for: the program
// is told whether the drop was done, and how.
//
// The view that takes the drop answers it by replying to the dropped
// message: B_MOVE_TARGET or B_COPY_TARGET when it did that, anything else
// when it did nothing. A view that works on after its MessageReceived
// detaches the message (BLooper::DetachCurrentMessage) and replies when
// done; a drop that was not detached and not answered once the window has
// dispatched it, or that is deleted unanswered, counts as done as asked.
#ifndef BE_INTERFACE_DROP_ANSWER_H
#define BE_INTERFACE_DROP_ANSWER_H

#include "app/ReplyTarget.h"

#include <atomic>

class BWindow;

namespace be::interface {

class DropAnswer final : public be::app::ReplyTarget {
public:
	// asked is the display's be_display_drop_action.
	DropAnswer(BWindow* window, uint64 drop, int32 asked);
	~DropAnswer() override;

	status_t Deliver(const BMessage& reply, std::shared_ptr<ReplyTarget> replyToReply,
		bigtime_t timeout) override;
	bool IsWaiting() const override { return !fAnswered; }
	bool IsRemote() const override { return false; }
	BMessenger ReturnAddress() const override { return BMessenger(); }

	// Done as asked, unless answered already.
	void Settle();

private:
	void _Tell(bool performed, int32 action);

	BMessenger fWindow;
	uint64 fDrop;
	int32 fAsked;
	std::atomic<bool> fAnswered{false};
};

// Makes the drop message wait for its answer.
void attach_drop_answer(BMessage* message, BWindow* window, uint64 drop, int32 asked);
// After the window dispatched the message: settled, unless a view took it.
void settle_drop_answer(BWindow* window, BMessage* message);

} // namespace be::interface

#endif
