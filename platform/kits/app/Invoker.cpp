// BInvoker: a message and the messenger it goes to.
#include <Invoker.h>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>

BInvoker::BInvoker()
	:
	fMessage(nullptr),
	fReplyTo(nullptr),
	fTimeout(B_INFINITE_TIMEOUT)
{
}

// The invoker owns the message from here on and deletes it. SetTarget's status is not reported, so
// a bad target shows up later, when Invoke returns B_BAD_PORT_ID.
BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
	:
	BInvoker()
{
	fMessage = message;
	SetTarget(handler, looper);
}

BInvoker::BInvoker(BMessage* message, BMessenger target)
	:
	BInvoker()
{
	fMessage = message;
	fMessenger = target;
}

BInvoker::~BInvoker()
{
	delete fMessage;
}

status_t BInvoker::SetMessage(BMessage* message)
{
	// Setting the same message again must not delete it. Any other message replaces the old one,
	// and pointers got from Message() go stale.
	if (message != fMessage)
		delete fMessage;
	fMessage = message;
	return B_OK;
}

BMessage* BInvoker::Message() const
{
	return fMessage;
}

uint32 BInvoker::Command() const
{
	return fMessage != nullptr ? fMessage->what : 0;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
	// Two nulls clear the target, which counts as success.
	if (handler == nullptr && looper == nullptr) {
		fMessenger = BMessenger();
		return B_OK;
	}
	status_t result = B_OK;
	fMessenger = BMessenger(handler, looper, &result);
	return result;
}

status_t BInvoker::SetTarget(BMessenger messenger)
{
	fMessenger = messenger;
	return B_OK;
}

bool BInvoker::IsTargetLocal() const
{
	return fMessenger.IsTargetLocal();
}

BHandler* BInvoker::Target(BLooper** looper) const
{
	BLooper* found = nullptr;
	// Without a valid messenger both results are null, so the caller's looper pointer is set
	// either way.
	BHandler* handler = fMessenger.IsValid() ? fMessenger.Target(&found) : nullptr;
	if (looper != nullptr)
		*looper = found;
	return handler;
}

BMessenger BInvoker::Messenger() const
{
	return fMessenger;
}

status_t BInvoker::SetHandlerForReply(BHandler* handler)
{
	fReplyTo = handler;
	return B_OK;
}

BHandler* BInvoker::HandlerForReply() const
{
	return fReplyTo;
}

// A message passed in is used for this call only and is neither stored nor deleted here; null
// means the invoker's own.
status_t BInvoker::Invoke(BMessage* message)
{
	if (message == nullptr)
		message = fMessage;
	if (message == nullptr)
		return B_BAD_VALUE;
	if (!fMessenger.IsValid())
		return B_BAD_PORT_ID;
	return fMessenger.SendMessage(message, fReplyTo, fTimeout);
}

status_t BInvoker::SetTimeout(bigtime_t timeout)
{
	fTimeout = timeout;
	return B_OK;
}

bigtime_t BInvoker::Timeout() const
{
	return fTimeout;
}
