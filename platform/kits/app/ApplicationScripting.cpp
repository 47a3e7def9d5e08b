// The application's scripting properties: "Name", and "Window", whose
// requests are forwarded to the window they name.
#include <Application.h>
#include <Message.h>
#include <PropertyInfo.h>

#include "app/AppPrivate.h"
#include "app/MessagePrivate.h"
#include "app/MessengerPrivate.h"
#include "app/Scripting.h"

#include <string.h>

#include <atomic>

using namespace be::app;

namespace {

// Each value is the row number of its entry in kApplicationProperties, because FindMatch returns
// the matching row. Reorder or insert in both places at once.
enum { kNameProperty, kWindowCount, kWindowItem };

// The third row names no command, so it matches whatever command comes with an index, reverse
// index or name. The direct form of "Window" matches for counting alone. The empty row ends the
// table.
property_info kApplicationProperties[] = {
	{"Name", {B_GET_PROPERTY}, {B_DIRECT_SPECIFIER}, "Gets the application's name.",
		0, {B_STRING_TYPE}, {}, {}},
	{"Window", {B_COUNT_PROPERTIES}, {B_DIRECT_SPECIFIER}, "Counts the windows.",
		0, {B_INT32_TYPE}, {}, {}},
	{"Window", {}, {B_INDEX_SPECIFIER, B_REVERSE_INDEX_SPECIFIER, B_NAME_SPECIFIER},
		"Sends the request on to a window.", 0, {}, {}, {}},
	{}
};

} // namespace

namespace {
std::atomic<window_resolver> sWindowResolver{nullptr};
}

void be::app::application_set_window_resolver(window_resolver resolver)
{
	sWindowResolver = resolver;
}

BMessenger be::app::application_resolve_window(BMessage* request)
{
	// Copied once, so the null test and the call use the same function even if another thread
	// changes the resolver in between.
	window_resolver resolver = sWindowResolver;
	return resolver != nullptr ? resolver(request) : application_window_for_request(request);
}

BMessenger be::app::application_window_for_request(BMessage* message)
{
	int32 index, form;
	BMessage specifier;
	const char* property = nullptr;
	if (message->GetCurrentSpecifier(&index, &specifier, &form, &property) != B_OK
		|| property == nullptr || strcmp(property, "Window") != 0)
		return BMessenger();
	BMessenger window;
	if (form == B_NAME_SPECIFIER) {
		const char* name = nullptr;
		if (specifier.FindString("name", &name) == B_OK)
			window = application_window_messenger(-1, name);
	} else if (form == B_INDEX_SPECIFIER || form == B_REVERSE_INDEX_SPECIFIER) {
		int32 at = -1;
		if (specifier.FindInt32("index", &at) == B_OK) {
			// A reverse index counts from the last window: of three windows, 0 becomes 3 - 1 - 0 =
			// 2, while 3 becomes -1, which the lookup rejects.
			if (form == B_REVERSE_INDEX_SPECIFIER)
				at = application_count_windows() - 1 - at;
			window = application_window_messenger(at, nullptr);
		}
	}
	// The "Window" specifier comes off only once a window is found, so that window starts at the
	// specifier meant for it. On failure the request keeps its specifiers.
	if (window.IsValid())
		message->PopSpecifier();
	return window;
}

// Returns this for what MessageReceived below answers. Null means the request has been dealt with
// here, either sent on to a window or answered with an error.
BHandler* BApplication::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
	int32 what, const char* property)
{
	BPropertyInfo info(kApplicationProperties);
	switch (info.FindMatch(message, index, specifier, what, property)) {
		case kNameProperty:
		case kWindowCount:
			return this;
		case kWindowItem:
			break;
		default:
			return BLooper::ResolveSpecifier(message, index, specifier, what, property);
	}
	BMessenger window = application_window_for_request(message);
	if (!window.IsValid()) {
		send_script_error(message, B_BAD_INDEX, "Window specifier out of range");
		return nullptr;
	}
	// The window answers the sender itself: the reply target goes along.
	status_t status = send_message(window, *message, message_reply_target(*message),
		B_INFINITE_TIMEOUT);
	// A window that never got the request cannot reply, so the error goes to the sender from here.
	if (status != B_OK)
		send_script_error(message, status, "The window is gone");
	return nullptr;
}

void BApplication::MessageReceived(BMessage* message)
{
	const char* property = nullptr;
	int32 index, form;
	BMessage specifier;
	// Only direct specifiers are answered here. Everything else, including other commands on these
	// two properties, goes to BLooper.
	if (message->GetCurrentSpecifier(&index, &specifier, &form, &property) == B_OK
		&& property != nullptr && form == B_DIRECT_SPECIFIER) {
		BMessage reply(B_REPLY);
		if (message->what == B_GET_PROPERTY && strcmp(property, "Name") == 0) {
			reply.AddString("result", Name() != nullptr ? Name() : "");
			send_script_result(message, &reply);
			return;
		}
		if (message->what == B_COUNT_PROPERTIES && strcmp(property, "Window") == 0) {
			reply.AddInt32("result", application_count_windows());
			send_script_result(message, &reply);
			return;
		}
	}
	BLooper::MessageReceived(message);
}

status_t BApplication::GetSupportedSuites(BMessage* data)
{
	if (data == nullptr)
		return B_BAD_VALUE;
	status_t status = data->AddString("suites", "suite/vnd.Be-application");
	return status == B_OK ? BLooper::GetSupportedSuites(data) : status;
}
