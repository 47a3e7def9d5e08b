// What every handler answers: its standard properties, and "not
// understood" for scripting requests that nothing took.
#include <Handler.h>
#include <Message.h>
#include <Messenger.h>
#include <PropertyInfo.h>

#include "app/Scripting.h"

#include <string.h>

namespace {

// ResolveSpecifier matches against these rows, but answer_standard_property compares the names
// itself. A new property needs an entry here and a branch there.
property_info kHandlerProperties[] = {
	{"Suites", {B_GET_PROPERTY}, {B_DIRECT_SPECIFIER}, "Gets the suites this handler supports.",
		0, {B_STRING_TYPE}, {}, {}},
	{"Messenger", {B_GET_PROPERTY}, {B_DIRECT_SPECIFIER}, "Gets a messenger to this handler.",
		0, {B_MESSENGER_TYPE}, {}, {}},
	{"InternalName", {B_GET_PROPERTY}, {B_DIRECT_SPECIFIER}, "Gets this handler's name.",
		0, {B_STRING_TYPE}, {}, {}},
	{}
};

// Answers a get of one of the standard properties; false for anything else.
bool answer_standard_property(BHandler* handler, BMessage* message)
{
	BMessage reply(B_REPLY);
	// This command is answered whether or not it carries a specifier, so it is tested before the
	// specifier is read.
	if (message->what == B_GET_SUPPORTED_SUITES) {
		handler->GetSupportedSuites(&reply);
		be::app::send_script_result(message, &reply);
		return true;
	}
	const char* property = nullptr;
	BMessage specifier;
	int32 index, form;
	if (message->what != B_GET_PROPERTY
		|| message->GetCurrentSpecifier(&index, &specifier, &form, &property) != B_OK
		|| form != B_DIRECT_SPECIFIER || property == nullptr)
		return false;
	if (strcmp(property, "Suites") == 0)
		handler->GetSupportedSuites(&reply);
	else if (strcmp(property, "Messenger") == 0)
		reply.AddMessenger("result", BMessenger(handler));
	else if (strcmp(property, "InternalName") == 0)
		reply.AddString("result", handler->Name() != nullptr ? handler->Name() : "");
	else
		return false;
	be::app::send_script_result(message, &reply);
	return true;
}

} // namespace

namespace be::app {

// Besides the standard commands, any message that carries specifiers counts. MessageReceived uses
// this to choose between an error reply and silence.
bool is_scripting_request(const BMessage* message)
{
	switch (message->what) {
		case B_GET_PROPERTY: case B_SET_PROPERTY: case B_CREATE_PROPERTY:
		case B_DELETE_PROPERTY: case B_COUNT_PROPERTIES: case B_EXECUTE_PROPERTY:
		case B_GET_SUPPORTED_SUITES:
			return true;
		default:
			return message->HasSpecifiers();
	}
}

void send_script_error(BMessage* request, status_t error, const char* text)
{
	BMessage reply(B_MESSAGE_NOT_UNDERSTOOD);
	reply.AddInt32("error", error);
	reply.AddString("message", text);
	request->SendReply(&reply);
}

void send_script_result(BMessage* request, BMessage* result)
{
	result->what = B_REPLY;
	// An error already in the result is kept; B_OK is added only where there is none, so each
	// reply sent through here carries an "error" field.
	if (!result->HasInt32("error"))
		result->AddInt32("error", B_OK);
	request->SendReply(result);
}

} // namespace be::app

// Tries the standard properties first, then hands over entirely to the next handler, which makes
// its own choice the same way unless it overrides this. Only the end of the chain replies "not
// understood", and an ordinary message that nobody took is dropped there without a reply.
void BHandler::MessageReceived(BMessage* message)
{
	if (answer_standard_property(this, message))
		return;
	if (fNextHandler != nullptr) {
		fNextHandler->MessageReceived(message);
		return;
	}
	if (be::app::is_scripting_request(message))
		be::app::send_script_error(message, B_BAD_SCRIPT_SYNTAX, "Didn't understand the specifier(s)");
}

// Returns this when a standard property matches, leaving the answer to MessageReceived. Otherwise
// the error reply is sent before null is returned, so an override that falls back to this method
// need not send its own.
BHandler* BHandler::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
	int32 what, const char* property)
{
	BPropertyInfo info(kHandlerProperties);
	if (info.FindMatch(message, index, specifier, what, property) >= 0)
		return this;
	be::app::send_script_error(message, B_BAD_SCRIPT_SYNTAX, "Didn't understand the specifier(s)");
	return nullptr;
}

status_t BHandler::GetSupportedSuites(BMessage* data)
{
	if (data == nullptr)
		return B_BAD_VALUE;
	return data->AddString("suites", "suite/vnd.Be-handler");
}
