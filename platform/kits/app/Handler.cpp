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
	if (handler != this)
		fNextHandler = handler;
}

BHandler* BHandler::NextHandler() const
{
	return fNextHandler;
}
