// The scripting properties of windows and views: a window's "Title",
// "Frame", "Hidden", "View" and "MenuBar", a view's "Frame", "Hidden" and
// "View". Everything is found from the message alone, so a request from
// another team resolves the same way as one from this team.
#include <Message.h>
#include <PropertyInfo.h>
#include <View.h>
#include <Window.h>

#include "app/Scripting.h"
#include "interface/WindowState.h"

#include <string.h>

using namespace be::interface;

namespace {

// Answers scripting requests for windows and views in two steps. ResolveSpecifier matches the
// current specifier against a property table and returns either the handler itself, for its own
// properties, or the view that the rest of the request is meant for. Once the message arrives,
// window_script_received or BView::MessageReceived finds the property again through own_property
// and sends the reply. The enum values are the tables' extra_data, which ties a matched entry to
// the code that serves it. What windows and views have in common is served by frame_or_hidden.
enum { kTitle, kFrame, kHidden, kViewCount, kViewItem, kMenuBar };

// "View" has two entries, told apart by specifier: a direct one counts the views, the others pick
// one. An entry with an empty command list matches whatever the command is, as the request is only
// passed on. The empty entry at the end stops the search and must stay last.
property_info kWindowProperties[] = {
	{"Title", {B_GET_PROPERTY, B_SET_PROPERTY}, {B_DIRECT_SPECIFIER},
		"The window's title.", kTitle, {B_STRING_TYPE}, {}, {}},
	{"Frame", {B_GET_PROPERTY, B_SET_PROPERTY}, {B_DIRECT_SPECIFIER},
		"The window's frame on screen.", kFrame, {B_RECT_TYPE}, {}, {}},
	{"Hidden", {B_GET_PROPERTY, B_SET_PROPERTY}, {B_DIRECT_SPECIFIER},
		"Whether the window is hidden.", kHidden, {B_BOOL_TYPE}, {}, {}},
	{"View", {B_COUNT_PROPERTIES}, {B_DIRECT_SPECIFIER},
		"Counts the window's views.", kViewCount, {B_INT32_TYPE}, {}, {}},
	{"View", {}, {B_INDEX_SPECIFIER, B_REVERSE_INDEX_SPECIFIER, B_NAME_SPECIFIER},
		"Sends the request on to a view.", kViewItem, {}, {}, {}},
	{"MenuBar", {}, {B_DIRECT_SPECIFIER},
		"Sends the request on to the key menu bar.", kMenuBar, {}, {}, {}},
	{}
};

property_info kViewProperties[] = {
	{"Frame", {B_GET_PROPERTY, B_SET_PROPERTY}, {B_DIRECT_SPECIFIER},
		"The view's frame in its parent's coordinates.", kFrame, {B_RECT_TYPE}, {}, {}},
	{"Hidden", {B_GET_PROPERTY, B_SET_PROPERTY}, {B_DIRECT_SPECIFIER},
		"Whether the view is hidden.", kHidden, {B_BOOL_TYPE}, {}, {}},
	{"View", {B_COUNT_PROPERTIES}, {B_DIRECT_SPECIFIER},
		"Counts the view's children.", kViewCount, {B_INT32_TYPE}, {}, {}},
	{"View", {}, {B_INDEX_SPECIFIER, B_REVERSE_INDEX_SPECIFIER, B_NAME_SPECIFIER},
		"Sends the request on to a child view.", kViewItem, {}, {}, {}},
	{}
};

// The child named by an index, reverse index or name specifier.
BView* child_for(BView* parent, BMessage* specifier, int32 form)
{
	if (form == B_NAME_SPECIFIER) {
		const char* name = nullptr;
		if (specifier->FindString("name", &name) != B_OK || name == nullptr)
			return nullptr;
		// The first child with the name wins, so a later one with the same name can be reached by
		// index only. Children without a name are passed over.
		for (int32 i = 0; i < parent->CountChildren(); i++) {
			BView* child = parent->ChildAt(i);
			if (child->Name() != nullptr && strcmp(child->Name(), name) == 0)
				return child;
		}
		return nullptr;
	}
	int32 index = -1;
	if (specifier->FindInt32("index", &index) != B_OK)
		return nullptr;
	// Counts from the end: with five children, reverse index 0 is child 4 and reverse index 1 is
	// child 3. An index beyond the children turns negative and is left to ChildAt to refuse.
	if (form == B_REVERSE_INDEX_SPECIFIER)
		index = parent->CountChildren() - 1 - index;
	return parent->ChildAt(index);
}

BHandler* resolve_child(BView* parent, BMessage* message, BMessage* specifier, int32 form)
{
	BView* child = child_for(parent, specifier, form);
	if (child == nullptr) {
		// The sender gets its error here, so a null result means the request is already answered
		// and the caller must not reply again.
		be::app::send_script_error(message, B_BAD_INDEX, "View specifier out of range");
		return nullptr;
	}
	// Popped only once the child is found. The child then sees the next specifier as the current
	// one; without this it would be asked for a "View" of its own.
	message->PopSpecifier();
	return child;
}

// The property a request for this handler's own properties names, with
// its property_info index, or -1.
int32 own_property(BMessage* message, const property_info* properties)
{
	int32 index, form;
	BMessage specifier;
	const char* property = nullptr;
	// Ordinary messages carry no specifier and end here with -1, which lets callers pass every
	// message through this function.
	if (message->GetCurrentSpecifier(&index, &specifier, &form, &property) != B_OK
		|| form != B_DIRECT_SPECIFIER || property == nullptr)
		return -1;
	BPropertyInfo info(const_cast<property_info*>(properties));
	int32 match = info.FindMatch(message, index, &specifier, form, property);
	// The match is a position in the table, not a property. Going through extra_data lets entries
	// be reordered without touching the code that serves them.
	return match >= 0 ? int32(properties[match].extra_data) : -1;
}

void answer(BMessage* message, BMessage* reply)
{
	be::app::send_script_result(message, reply);
}

void answer_status(BMessage* message, status_t status)
{
	BMessage reply(B_REPLY);
	reply.AddInt32("error", status);
	answer(message, &reply);
}

// Gets and sets of "Frame" and "Hidden", alike for windows and views.
template<typename Target>
bool frame_or_hidden(Target* target, BMessage* message, int32 property)
{
	// True means that an answer has been sent, be it a result or an error; false means nothing was
	// sent and the caller must go on with the message.
	BMessage reply(B_REPLY);
	if (property == kFrame && message->what == B_GET_PROPERTY) {
		reply.AddRect("result", target->Frame());
	} else if (property == kFrame && message->what == B_SET_PROPERTY) {
		BRect frame;
		if (message->FindRect("data", &frame) != B_OK) {
			answer_status(message, B_BAD_VALUE);
			return true;
		}
		// Width and Height are differences of the edges, which is what ResizeTo takes: a frame of
		// (10, 10, 109, 59) moves to (10, 10) and resizes to 99 by 49.
		target->MoveTo(frame.LeftTop());
		target->ResizeTo(frame.Width(), frame.Height());
	} else if (property == kHidden && message->what == B_GET_PROPERTY) {
		reply.AddBool("result", target->IsHidden());
	} else if (property == kHidden && message->what == B_SET_PROPERTY) {
		bool hidden;
		if (message->FindBool("data", &hidden) != B_OK) {
			answer_status(message, B_BAD_VALUE);
			return true;
		}
		// Hide and Show nest in the Be API. Calling them only on a change keeps a repeated "hide"
		// from needing as many "show" requests to undo.
		if (hidden != target->IsHidden()) {
			if (hidden)
				target->Hide();
			else
				target->Show();
		}
	} else {
		return false;
	}
	answer(message, &reply);
	return true;
}

} // namespace

namespace be::interface {

// Serves the window's own properties and returns whether the message was answered. Frame and
// Hidden are tried first, so only Title and the view count remain below.
bool window_script_received(BWindow* window, BMessage* message)
{
	int32 property = own_property(message, kWindowProperties);
	if (property < 0)
		return false;
	if (frame_or_hidden(window, message, property))
		return true;
	BMessage reply(B_REPLY);
	if (property == kTitle && message->what == B_GET_PROPERTY) {
		reply.AddString("result", window->Title());
	} else if (property == kTitle && message->what == B_SET_PROPERTY) {
		const char* title = nullptr;
		if (message->FindString("data", &title) != B_OK) {
			answer_status(message, B_BAD_VALUE);
			return true;
		}
		// The reply to a set that worked carries no "result" field.
		window->SetTitle(title);
	} else if (property == kViewCount) {
		// The command needs no check here: the table lists only B_COUNT_PROPERTIES for the direct
		// "View" entry.
		reply.AddInt32("result", window->CountChildren());
	} else {
		// "MenuBar" also has a direct specifier, so own_property can yield kMenuBar; it ends here
		// unanswered.
		return false;
	}
	answer(message, &reply);
	return true;
}

} // namespace be::interface

BHandler* BWindow::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
	int32 what, const char* property)
{
	BPropertyInfo info(kWindowProperties);
	int32 match = info.FindMatch(message, index, specifier, what, property);
	if (match < 0)
		return BLooper::ResolveSpecifier(message, index, specifier, what, property);
	switch (kWindowProperties[match].extra_data) {
		case kViewItem:
			// Views are looked up among the children of the top view, which itself takes no
			// specifier.
			return resolve_child(fWindowState->topView, message, specifier, what);
		case kMenuBar:
			if (fWindowState->keyMenuBarView == nullptr) {
				be::app::send_script_error(message, B_NAME_NOT_FOUND, "The window has no menu bar");
				return nullptr;
			}
			// As in resolve_child, the specifier is used up before the request moves on to the
			// menu bar.
			message->PopSpecifier();
			return fWindowState->keyMenuBarView;
		default:
			// The specifier is not popped here, because own_property reads it again when the
			// window handles the message.
			return this;
	}
}

status_t BWindow::GetSupportedSuites(BMessage* data)
{
	if (data == nullptr)
		return B_BAD_VALUE;
	status_t status = data->AddString("suites", "suite/vnd.Be-window");
	// The base class adds its own suites to the same message, but only if this one went in.
	return status == B_OK ? BLooper::GetSupportedSuites(data) : status;
}

BHandler* BView::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
	int32 what, const char* property)
{
	BPropertyInfo info(kViewProperties);
	int32 match = info.FindMatch(message, index, specifier, what, property);
	if (match < 0)
		return BHandler::ResolveSpecifier(message, index, specifier, what, property);
	// Only "View" with an index or name leads to another handler; for the other entries the view
	// answers for itself and the specifier stays in place.
	if (kViewProperties[match].extra_data == kViewItem)
		return resolve_child(this, message, specifier, what);
	return this;
}

status_t BView::GetSupportedSuites(BMessage* data)
{
	if (data == nullptr)
		return B_BAD_VALUE;
	status_t status = data->AddString("suites", "suite/vnd.Be-view");
	return status == B_OK ? BHandler::GetSupportedSuites(data) : status;
}

void BView::MessageReceived(BMessage* message)
{
	int32 property = own_property(message, kViewProperties);
	// Messages that are not scripting requests give -1 and go straight to BHandler below.
	if (property >= 0) {
		if (frame_or_hidden(this, message, property))
			return;
		if (property == kViewCount) {
			BMessage reply(B_REPLY);
			reply.AddInt32("result", CountChildren());
			answer(message, &reply);
			return;
		}
	}
	BHandler::MessageReceived(message);
}
