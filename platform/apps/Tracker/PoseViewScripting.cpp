// The icon view's scripting suite:
//
// | property | verbs | specifiers | does |
// |---|---|---|---|
// | Path | get | direct | "result": the folder's entry_ref |
// | Entry | count | direct | "result": the icons shown now |
// | Entry | get | direct, index, reverse index, 'sref' | "result": the entries' refs |
// | Entry | delete | index, reverse index, 'sref' | moves the entries into the Trash |
// | Entry | execute | index, reverse index, 'sref' | opens them |
// | Selection | get, set | direct | "result" / "data": the selected entries' refs |
//
// 'Tcla' to the view itself cleans it up. A 'sref' specifier names its
// entries in "refs"; they need not be shown here, nor be in this folder.
// Every reply carries "error".
#include "PoseView.h"

#include "TrackerDefs.h"

#include <Application.h>
#include <Message.h>
#include <PropertyInfo.h>
#include <Roster.h>

#include <Trash.h>

#include <string.h>

#include <algorithm>

namespace tracker {

namespace {

property_info kPoseProperties[] = {
	{"Path", {B_GET_PROPERTY}, {B_DIRECT_SPECIFIER},
		"Gets the folder the window shows.", 0, {B_REF_TYPE}, {}, {}},
	{"Entry", {B_COUNT_PROPERTIES}, {B_DIRECT_SPECIFIER},
		"Counts the icons the window shows.", 0, {B_INT32_TYPE}, {}, {}},
	{"Entry", {B_GET_PROPERTY, B_DELETE_PROPERTY, B_EXECUTE_PROPERTY},
		{B_DIRECT_SPECIFIER, B_INDEX_SPECIFIER, B_REVERSE_INDEX_SPECIFIER},
		"Gets, trashes or opens entries (also with a 'sref' specifier).", 0, {B_REF_TYPE}, {}, {}},
	{"Selection", {B_GET_PROPERTY, B_SET_PROPERTY}, {B_DIRECT_SPECIFIER},
		"Gets or sets the selected entries.", 0, {B_REF_TYPE}, {}, {}},
	{}
};

bool is_own_property(const char* property)
{
	return property != nullptr && (strcmp(property, "Path") == 0
		|| strcmp(property, "Entry") == 0 || strcmp(property, "Selection") == 0);
}

void answer(BMessage* request, BMessage* reply, status_t error)
{
	if (error != B_OK && !reply->HasString("message"))
		reply->AddString("message", strerror(error));
	reply->AddInt32("error", error);
	request->SendReply(reply);
}

void refuse(BMessage* request, status_t error, const char* text)
{
	BMessage reply(B_MESSAGE_NOT_UNDERSTOOD);
	reply.AddString("message", text);
	answer(request, &reply, error);
}

} // namespace

BHandler* PoseView::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
	int32 what, const char* property)
{
	if (what == int32(kRefSpecifier) && property != nullptr && strcmp(property, "Entry") == 0)
		return this;
	BPropertyInfo info(kPoseProperties);
	if (info.FindMatch(message, index, specifier, what, property) >= 0)
		return this;
	return BView::ResolveSpecifier(message, index, specifier, what, property);
}

status_t PoseView::GetSupportedSuites(BMessage* data)
{
	if (data == nullptr)
		return B_BAD_VALUE;
	data->AddString("suites", "suite/vnd.Be-TRAK-poses");
	return BView::GetSupportedSuites(data);
}

bool PoseView::_AnswerScripting(BMessage* message)
{
	int32 index, form;
	BMessage specifier;
	const char* property = nullptr;
	if (message->GetCurrentSpecifier(&index, &specifier, &form, &property) != B_OK
		|| !is_own_property(property))
		return false;
	if (strcmp(property, "Path") == 0) {
		if (message->what != B_GET_PROPERTY || form != B_DIRECT_SPECIFIER) {
			refuse(message, B_BAD_SCRIPT_SYNTAX, "Path can only be got");
			return true;
		}
		// Where the folder is now, asked of the open folder itself: the
		// monitor's word of a move may still be on its way, and another
		// folder may already stand under the old name.
		BMessage reply(B_REPLY);
		entry_ref now;
		status_t status = CurrentFolderRef(&now);
		if (status == B_OK)
			reply.AddRef("result", &now);
		answer(message, &reply, status);
	} else if (strcmp(property, "Entry") == 0) {
		_AnswerEntry(message, specifier, form);
	} else {
		_AnswerSelection(message);
	}
	return true;
}

// The refs a specifier names: the poses at an index, or what a 'sref'
// holds (with mustBeShown, checked to exist and to be shown here).
status_t PoseView::_RefsOf(BMessage& specifier, int32 form, BMessage* refs, bool mustBeShown)
{
	if (form == B_DIRECT_SPECIFIER) {
		for (const std::unique_ptr<Pose>& pose : fPoses) {
			entry_ref ref = RefFor(*pose);
			refs->AddRef("refs", &ref);
		}
		return B_OK;
	}
	if (form == B_INDEX_SPECIFIER || form == B_REVERSE_INDEX_SPECIFIER) {
		int32 at;
		if (specifier.FindInt32("index", &at) != B_OK)
			return B_BAD_SCRIPT_SYNTAX;
		if (form == B_REVERSE_INDEX_SPECIFIER)
			at = CountPoses() - 1 - at;
		if (at < 0 || at >= CountPoses())
			return B_BAD_INDEX;
		entry_ref ref = RefFor(*fPoses[size_t(at)]);
		return refs->AddRef("refs", &ref);
	}
	if (form != int32(kRefSpecifier))
		return B_BAD_SCRIPT_SYNTAX;
	entry_ref ref;
	for (int32 i = 0; specifier.FindRef("refs", i, &ref) == B_OK; i++) {
		// A ref that names nothing is B_ENTRY_NOT_FOUND: from the Trash
		// itself when it is to be trashed, from here when it is asked for.
		if (mustBeShown) {
			if (!BEntry(&ref).Exists())
				return B_ENTRY_NOT_FOUND;
			node_ref parent(ref.device, ref.directory);
			bool shown = parent == fFolderNode && std::any_of(fPoses.begin(), fPoses.end(),
				[&](const std::unique_ptr<Pose>& pose) { return strcmp(pose->Name(), ref.name) == 0; });
			if (!shown)
				return B_ENTRY_NOT_FOUND;
		}
		refs->AddRef("refs", &ref);
	}
	return refs->HasRef("refs") ? status_t(B_OK) : status_t(B_BAD_SCRIPT_SYNTAX);
}

void PoseView::_AnswerEntry(BMessage* message, BMessage& specifier, int32 form)
{
	BMessage reply(B_REPLY);
	if (message->what == B_COUNT_PROPERTIES && form == B_DIRECT_SPECIFIER) {
		reply.AddInt32("result", CountPoses());
		answer(message, &reply, B_OK);
		return;
	}
	BMessage refs;
	bool get = message->what == B_GET_PROPERTY;
	status_t status = _RefsOf(specifier, form, &refs, get);
	if (status == B_BAD_SCRIPT_SYNTAX || status == B_BAD_INDEX) {
		refuse(message, status, status == status_t(B_BAD_INDEX) ? "Entry index out of range"
			: "Didn't understand the Entry specifier");
		return;
	}
	if (status == B_OK) {
		entry_ref ref;
		switch (message->what) {
			case B_GET_PROPERTY:
				for (int32 i = 0; refs.FindRef("refs", i, &ref) == B_OK; i++)
					reply.AddRef("result", &ref);
				break;
			case B_DELETE_PROPERTY:
				if (form == B_DIRECT_SPECIFIER)
					status = B_BAD_SCRIPT_SYNTAX;
				else
					status = _Trash(refs);
				break;
			case B_EXECUTE_PROPERTY:
				for (int32 i = 0; refs.FindRef("refs", i, &ref) == B_OK; i++) {
					BEntry target(&ref, true);
					if (target.IsDirectory()) {
						BMessage open(kOpenFolders);
						open.AddRef("refs", &ref);
						be_app->PostMessage(&open);
					} else {
						be_roster->Launch(&ref);
					}
				}
				break;
			default:
				status = B_BAD_SCRIPT_SYNTAX;
		}
	}
	answer(message, &reply, status);
}

// Each entry in turn; the first failure stops and is the answer, and the
// entry that failed stays where it was.
status_t PoseView::_Trash(const BMessage& refs)
{
	entry_ref ref;
	for (int32 i = 0; refs.FindRef("refs", i, &ref) == B_OK; i++) {
		status_t status = move_to_trash(&ref);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

void PoseView::_AnswerSelection(BMessage* message)
{
	BMessage reply(B_REPLY);
	if (message->what == B_GET_PROPERTY) {
		for (const std::unique_ptr<Pose>& pose : fPoses) {
			if (pose->IsSelected()) {
				entry_ref ref = RefFor(*pose);
				reply.AddRef("result", &ref);
			}
		}
		answer(message, &reply, B_OK);
		return;
	}
	if (message->what != B_SET_PROPERTY) {
		refuse(message, B_BAD_SCRIPT_SYNTAX, "Selection can be got or set");
		return;
	}
	// Only entries of this folder can be selected here; every one named
	// must be shown.
	entry_ref ref;
	std::vector<Pose*> chosen;
	for (int32 i = 0; message->FindRef("data", i, &ref) == B_OK; i++) {
		Pose* found = nullptr;
		if (node_ref(ref.device, ref.directory) == fFolderNode) {
			for (const std::unique_ptr<Pose>& pose : fPoses) {
				if (strcmp(pose->Name(), ref.name) == 0)
					found = pose.get();
			}
		}
		if (found == nullptr) {
			answer(message, &reply, B_ENTRY_NOT_FOUND);
			return;
		}
		chosen.push_back(found);
	}
	for (const std::unique_ptr<Pose>& pose : fPoses) {
		bool selected = std::find(chosen.begin(), chosen.end(), pose.get()) != chosen.end();
		if (selected != pose->IsSelected()) {
			pose->SetSelected(selected);
			_InvalidatePose(*pose);
		}
	}
	answer(message, &reply, B_OK);
}

} // namespace tracker
