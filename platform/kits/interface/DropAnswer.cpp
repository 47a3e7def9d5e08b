#include "interface/DropAnswer.h"

#include <AppDefs.h>
#include <Message.h>
#include <Window.h>

#include "app/MessagePrivate.h"
#include "interface/DisplayDriver.h"
#include "interface/WindowState.h"

namespace be::interface {

DropAnswer::DropAnswer(BWindow* window, uint64 drop, int32 asked)
	:
	fWindow(window),
	fDrop(drop),
	fAsked(asked)
{
}

DropAnswer::~DropAnswer()
{
	Settle();
}

status_t DropAnswer::Deliver(const BMessage& reply, std::shared_ptr<ReplyTarget>, bigtime_t)
{
	if (fAnswered.exchange(true))
		return B_DUPLICATE_REPLY;
	bool performed = reply.what == B_MOVE_TARGET || reply.what == B_COPY_TARGET;
	_Tell(performed, reply.what == B_MOVE_TARGET ? BE_DISPLAY_DROP_MOVE : BE_DISPLAY_DROP_COPY);
	return B_OK;
}

void DropAnswer::Settle()
{
	if (!fAnswered.exchange(true))
		_Tell(true, fAsked);
}

// The window's own thread talks to its display connection.
void DropAnswer::_Tell(bool performed, int32 action)
{
	BMessage finish(kFinishDropMessage);
	finish.AddInt64("drop", int64(fDrop));
	finish.AddBool("performed", performed);
	finish.AddInt32("action", action);
	fWindow.SendMessage(&finish);
}

void attach_drop_answer(BMessage* message, BWindow* window, uint64 drop, int32 asked)
{
	be::app::message_set_reply_target(message, std::make_shared<DropAnswer>(window, drop, asked));
}

void settle_drop_answer(BWindow* window, BMessage* message)
{
	// A message detached while it was dispatched is its taker's, who may
	// have deleted it already: only its address is compared.
	if (window->CurrentMessage() != message || !message->WasDropped())
		return;
	auto answer = std::dynamic_pointer_cast<DropAnswer>(be::app::message_reply_target(*message));
	if (answer)
		answer->Settle();
}

} // namespace be::interface
