// BHandler: a named target for messages, in at most one looper.
#include <Handler.h>
#include <Looper.h>

#include "app/HandlerTokens.h"

#include <stdlib.h>
#include <string.h>

using be::app::HandlerTokens;

BHandler::BHandler(const char* name)
	: fName(name != nullptr ? strdup(name) : nullptr),
	  fToken(HandlerTokens::Add(this)),
	  fLooper(nullptr),
	  fNextHandler(nullptr)
{
}

// Leaves the looper first, while the token is still in the table, then drops the token so that
// messengers no longer find this handler.
BHandler::~BHandler()
{
	if (fLooper != nullptr)
		fLooper->RemoveHandler(this);
	HandlerTokens::Remove(fToken);
	free(fName);
}

BLooper* BHandler::Looper() const
{
	return fLooper;
}

bool BHandler::LockLooper()
{
	return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
	// Kept in a local so that, if fLooper changes during the wait, the looper unlocked below is
	// the one that was locked.
	BLooper* looper = fLooper;
	if (looper == nullptr)
		return B_BAD_VALUE;
	status_t status = looper->LockWithTimeout(timeout);
	if (status != B_OK)
		return status;
	// The handler may have moved to another looper while we waited.
	if (fLooper != looper) {
		looper->Unlock();
		return B_MISMATCHED_VALUES;
	}
	return B_OK;
}

void BHandler::UnlockLooper()
{
	if (fLooper != nullptr)
		fLooper->Unlock();
}

void BHandler::SetName(const char* name)
{
	free(fName);
	fName = name != nullptr ? strdup(name) : nullptr;
}

const char* BHandler::Name() const
{
	return fName;
}

void BHandler::SetNextHandler(BHandler* handler)
{
	// A handler that is its own next would make MessageReceived call itself without end, so that
	// request is ignored.
	if (handler != this)
		fNextHandler = handler;
}

BHandler* BHandler::NextHandler() const
{
	return fNextHandler;
}
