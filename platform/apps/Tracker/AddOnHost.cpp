/*
 * Lists add-ons as menu items and runs a chosen one on its own thread. The path that
 * add_add_on_items puts in an item's message is the kind launch_add_on takes; that function loads
 * the image, finds its entry point and passes both in an AddOnCall to run_add_on. Until the thread
 * is resumed the launcher frees everything on failure; afterwards the thread does.
 */
#include "AddOnHost.h"

#include "TrackerDefs.h"

#include <Directory.h>
#include <FindDirectory.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <OS.h>
#include <Path.h>
#include <image.h>

#include <string.h>

#include <map>
#include <string>

namespace tracker {

namespace {

typedef void (*process_refs_func)(entry_ref, BMessage*, void*);

// Owned by the thread once it runs, together with the image and refs.
struct AddOnCall {
	image_id image;
	process_refs_func processRefs;
	entry_ref folder;
	BMessage* refs;
};

// As on BeOS, the add-on runs inside the Tracker: one that crashes takes
// the Tracker with it.
status_t run_add_on(void* data)
{
	AddOnCall* call = static_cast<AddOnCall*>(data);
	call->processRefs(call->folder, call->refs, nullptr);
	delete call->refs;
	// Only after processRefs has returned, as its code lies in this image.
	unload_add_on(call->image);
	delete call;
	return B_OK;
}

void add_folder(directory_which which, std::map<std::string, std::string>* byName)
{
	BPath path;
	if (find_directory(which, &path) != B_OK || path.Append("Tracker") != B_OK)
		return;
	BDirectory folder(path.Path());
	BEntry entry;
	while (folder.GetNextEntry(&entry, true) == B_OK) {
		BPath file;
		if (entry.IsDirectory() || entry.GetPath(&file) != B_OK)
			continue;
		// emplace keeps an existing name, so the folder added first wins: with "Zip" in both, the
		// user's path stays.
		byName->emplace(file.Leaf(), file.Path());
	}
}

} // namespace

void add_add_on_items(BMenu* menu, BHandler* target)
{
	// Sorts the items by name in byte order, so "Zip" comes before "edit".
	std::map<std::string, std::string> byName;
	add_folder(B_USER_ADDONS_DIRECTORY, &byName);
	add_folder(B_BEOS_ADDONS_DIRECTORY, &byName);
	for (const auto& [name, path] : byName) {
		BMessage* message = new BMessage(kLaunchAddOn);
		message->AddString("path", path.c_str());
		BMenuItem* item = new BMenuItem(name.c_str(), message);
		item->SetTarget(target);
		menu->AddItem(item);
	}
}

status_t launch_add_on(const char* path, const entry_ref& folder, BMessage* refs)
{
	image_id image = load_add_on(path);
	if (image < 0) {
		delete refs;
		return image;
	}
	void* symbol = nullptr;
	status_t status = get_image_symbol(image, "process_refs", B_SYMBOL_TYPE_TEXT, &symbol);
	if (status != B_OK) {
		unload_add_on(image);
		delete refs;
		return status;
	}
	AddOnCall* call = new AddOnCall{image, reinterpret_cast<process_refs_func>(symbol), folder,
		refs};
	const char* leaf = strrchr(path, '/');
	thread_id thread = spawn_thread(run_add_on, leaf != nullptr ? leaf + 1 : path,
		B_NORMAL_PRIORITY, call);
	// A spawned thread stays suspended until resumed, so on either failure run_add_on has freed
	// nothing. When spawning fails, status is still B_OK, hence the choice of result below.
	if (thread < 0 || (status = resume_thread(thread)) != B_OK) {
		unload_add_on(image);
		delete refs;
		delete call;
		return thread < 0 ? thread : status;
	}
	return B_OK;
}

} // namespace tracker
