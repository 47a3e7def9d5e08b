#include "TrackerApplication.h"

#include "FolderReader.h"
#include "FolderWindow.h"
#include "LookAttributes.h"
#include "SessionWatch.h"
#include "StatusWindow.h"
#include "TrackerDefs.h"
#include "WindowList.h"

#include <Directory.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Node.h>
#include <Path.h>

// Where the kit's listener learns which window a request names: the
// Tracker's list leaves alerts and menus out, the kit's would not.
#include "app/AppPrivate.h"

#include <stdio.h>
#include <string.h>

#include <string>

namespace tracker {

namespace {

void reply_error(BMessage* request, status_t error, const char* text)
{
	BMessage reply(B_MESSAGE_NOT_UNDERSTOOD);
	reply.AddInt32("error", error);
	reply.AddString("message", text);
	request->SendReply(&reply);
}

// The desktop folder, made when missing: the Desktop window always shows
// one.
entry_ref desktop_folder()
{
	BPath path;
	entry_ref ref;
	if (find_directory(B_DESKTOP_DIRECTORY, &path, true) == B_OK)
		get_ref_for_path(path.Path(), &ref);
	return ref;
}

// Whether the folder is the home trash's files/ folder: the Trash window.
bool is_home_trash_files(const node_ref& folder)
{
	BPath home;
	node_ref trash;
	return find_directory(B_TRASH_DIRECTORY, &home) == B_OK
		&& BDirectory(home.Path()).GetNodeRef(&trash) == B_OK && trash == folder;
}

// Whether the user asking for the folder means the Trash window: the home
// trash itself (which holds files/ and info/), or a volume's trash's
// files/ folder, whose items the Trash window shows beside the home's.
bool means_the_trash(const node_ref& folder)
{
	BPath files;
	BPath trash;
	node_ref node;
	if (find_directory(B_TRASH_DIRECTORY, &files) == B_OK && files.GetParent(&trash) == B_OK
		&& BDirectory(trash.Path()).GetNodeRef(&node) == B_OK && node == folder)
		return true;
	char path[B_PATH_NAME_LENGTH];
	return find_directory(B_TRASH_DIRECTORY, folder.device, false, path, sizeof(path)) == B_OK
		&& BDirectory(path).GetNodeRef(&node) == B_OK && node == folder
		&& !is_home_trash_files(folder);
}

// The Tracker's window that a "Window" specifier names: by index, reverse
// index or name. Invalid when there is none.
BMessenger named_window(BMessage* specifier, int32 form)
{
	WindowList& windows = WindowList::Default();
	if (form == B_NAME_SPECIFIER) {
		const char* name = nullptr;
		if (specifier->FindString("name", &name) == B_OK && name != nullptr)
			return windows.Named(name);
		return BMessenger();
	}
	int32 at = -1;
	if ((form != B_INDEX_SPECIFIER && form != B_REVERSE_INDEX_SPECIFIER)
		|| specifier->FindInt32("index", &at) != B_OK)
		return BMessenger();
	if (form == B_REVERSE_INDEX_SPECIFIER)
		at = windows.Count() - 1 - at;
	return windows.At(at);
}

// On the team's listener thread, for each request from another team: one
// for a window goes straight to it, which answers the sender itself,
// sparing the round through the application's thread. A quit request goes
// that round (the application answers for a window that closes without a
// word), and so does one for no window, which the application refuses.
BMessenger window_for_request(BMessage* request)
{
	int32 index, form;
	BMessage specifier;
	const char* property = nullptr;
	if (request->what == B_QUIT_REQUESTED
		|| request->GetCurrentSpecifier(&index, &specifier, &form, &property) != B_OK
		|| property == nullptr || strcmp(property, "Window") != 0)
		return BMessenger();
	BMessenger window = named_window(&specifier, form);
	if (window.IsValid())
		request->PopSpecifier();
	return window;
}

} // namespace

TrackerApplication::TrackerApplication(bool commandLineChecked)
	:
	BApplication(kTrackerSignature),
	fQuietArguments(commandLineChecked)
{
	// The Tracker's scripting windows are its own, not the kit's list.
	be::app::application_set_window_resolver(window_for_request);

	(new StatusWindow)->RunHidden();
	entry_ref desktop = desktop_folder();
	node_ref desktopNode;
	BDirectory(&desktop).GetNodeRef(&desktopNode);
	(new FolderWindow(desktop, desktopNode, FolderWindow::kDesktopWindow))->RunHidden();
	if (InitCheck() == B_OK)
		fSessionWatch = std::make_unique<SessionWatch>(BMessenger(this));
}

TrackerApplication::~TrackerApplication()
{
	// Before the application goes: the watch may be sending to it.
	fSessionWatch.reset();
}

void TrackerApplication::ArgvReceived(int32 argc, char** argv)
{
	bool quiet = fQuietArguments;
	fQuietArguments = false;
	const char* cwd = nullptr;
	if (BMessage* current = CurrentMessage())
		current->FindString("cwd", &cwd);
	for (int32 i = 1; i < argc; i++) {
		std::string path = argv[i];
		if (path.empty())
			continue;
		if (path[0] != '/' && cwd != nullptr)
			path = std::string(cwd) + "/" + path;
		entry_ref ref;
		status_t status = get_ref_for_path(path.c_str(), &ref);
		if (status == B_OK)
			status = OpenFolder(ref);
		if (status != B_OK && !quiet) {
			fprintf(stderr, "Tracker: \"%s\": %s\n", argv[i],
				status == B_NOT_A_DIRECTORY ? "not a folder" : "no such folder");
		}
	}
}

void TrackerApplication::RefsReceived(BMessage* message)
{
	_OpenRefs(message);
}

void TrackerApplication::_OpenRefs(BMessage* message)
{
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
		OpenFolder(ref);
}

status_t TrackerApplication::OpenFolder(const entry_ref& folder)
{
	BEntry entry(&folder, true);
	if (!entry.Exists())
		return B_ENTRY_NOT_FOUND;
	if (!entry.IsDirectory())
		return B_NOT_A_DIRECTORY;
	entry_ref resolved;
	node_ref node;
	status_t status = entry.GetRef(&resolved);
	if (status == B_OK)
		status = entry.GetNodeRef(&node);
	if (status != B_OK)
		return status;
	if (means_the_trash(node))
		return OpenTrash();
	BMessenger shown = WindowList::Default().Showing(node);
	if (shown.IsValid())
		return shown.SendMessage(kBringToFront);
	// The folder is read while its window is made.
	BNode folderNode(&resolved);
	auto reader = std::make_unique<FolderReader>(resolved, read_icon_size(folderNode));
	FolderWindow::Role role = is_home_trash_files(node) ? FolderWindow::kTrashWindow
		: FolderWindow::kFolderWindow;
	(new FolderWindow(resolved, node, role, std::move(reader)))->Show();
	return B_OK;
}

status_t TrackerApplication::OpenTrash()
{
	BPath trash;
	entry_ref ref;
	status_t status = find_directory(B_TRASH_DIRECTORY, &trash, true);
	if (status == B_OK)
		status = get_ref_for_path(trash.Path(), &ref);
	return status == B_OK ? OpenFolder(ref) : status;
}

void TrackerApplication::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kOpenFolders:
			_OpenRefs(message);
			return;
		case kOpenTrash:
			OpenTrash();
			return;
		case B_COUNT_PROPERTIES: {
			int32 index, form;
			const char* property = nullptr;
			if (message->GetCurrentSpecifier(&index, nullptr, &form, &property) == B_OK
				&& form == B_DIRECT_SPECIFIER && property != nullptr
				&& strcmp(property, "Window") == 0) {
				BMessage reply(B_REPLY);
				reply.AddInt32("result", WindowList::Default().Count());
				reply.AddInt32("error", B_OK);
				message->SendReply(&reply);
				return;
			}
			break;
		}
	}
	BApplication::MessageReceived(message);
}

bool TrackerApplication::QuitRequested()
{
	// Every window goes, the ones that refuse on their own too.
	for (;;) {
		BMessenger window = WindowList::Default().At(0);
		BLooper* looper = nullptr;
		if (!window.IsValid() || window.Target(&looper) == nullptr || looper == nullptr)
			break;
		if (!looper->Lock())
			break;
		looper->Quit();
	}
	return true;
}

BHandler* TrackerApplication::ResolveSpecifier(BMessage* message, int32 index,
	BMessage* specifier, int32 what, const char* property)
{
	if (property == nullptr || strcmp(property, "Window") != 0
		|| (what != B_INDEX_SPECIFIER && what != B_REVERSE_INDEX_SPECIFIER
			&& what != B_NAME_SPECIFIER))
		return BApplication::ResolveSpecifier(message, index, specifier, what, property);
	BMessenger window = named_window(specifier, what);
	if (!window.IsValid()) {
		reply_error(message, B_BAD_INDEX, "Window specifier out of range");
		return nullptr;
	}
	message->PopSpecifier();
	_Forward(message, window);
	return nullptr;
}

// The window answers this thread, which hands the answer on: the sender
// sees one reply, from whichever window it named.
void TrackerApplication::_Forward(BMessage* message, BMessenger window)
{
	BMessage request(*message);
	BMessage reply;
	status_t status = window.SendMessage(&request, &reply);
	if (status == B_OK && reply.what == B_NO_REPLY && message->what == B_QUIT_REQUESTED) {
		// The window closed without a word, as asked.
		reply.what = B_REPLY;
		reply.AddInt32("error", B_OK);
	} else if (status != B_OK || reply.what == B_NO_REPLY) {
		reply_error(message, B_BAD_INDEX, "The window is gone");
		return;
	}
	message->SendReply(&reply);
}

} // namespace tracker
