// Folders handed to the application: checked, offered the template pop-up
// menu at the pointer, and shaped, added as templates, or the settings
// window or the Templates folder shown, as the user chooses.
#include "Nookwrangler.h"

#include "NookwranglerWindow.h"
#include "QMenuItem.h"

#include <Alert.h>
#include <MenuItem.h>
#include <Node.h>
#include <PopUpMenu.h>

#include <unistd.h>

namespace {

void WarningAlert(const BString& text, const char* button)
{
	BAlert* alert = new BAlert("Nookwrangler Error", text.String(), button, NULL, NULL,
		B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	alert->Go();
}

} // namespace

// The commands below the templates. The chosen item is told apart by what
// it is, not by its label: a template folder may well be named "Settings…".
struct Nookwrangler::CommandItems {
	BMenuItem* add_templates = NULL;
	BMenuItem* settings = NULL;
	BMenuItem* templates = NULL;
};

void Nookwrangler::ProcessRefs(BMessage* msg)
{
	int32 refs_count = 0;
	if (!RefsMayBeShaped(msg, &refs_count))
		return;

	CommandItems commands;
	BPopUpMenu* menu = TemplatesMenu(refs_count, &commands);
	if (menu == NULL)
		return;
	BMenuItem* chosen = GoAtPointer(menu);
	if (chosen == NULL) {
		delete menu;
		return;
	}
	const BString template_name(chosen->Label());
	const bool add_templates = chosen == commands.add_templates;
	const bool settings = chosen == commands.settings;
	const bool open_templates = chosen == commands.templates;
	delete menu;

	if (add_templates)
		MoveCopyTemplates(msg);
	else if (settings)
		show_settings = true;
	else if (open_templates)
		OpenTemplatesFolder();
	else
		ShapeRefs(msg, template_name.String());
}

// Every folder is checked before anything is offered: one that may not be
// shaped stops the whole request.
bool Nookwrangler::RefsMayBeShaped(BMessage* msg, int32* refs_count)
{
	entry_ref ref;
	int32 count = 0;
	for (; msg->FindRef("refs", count, &ref) == B_OK; count++) {
		BEntry entry(&ref, true);
		entry.GetRef(&ref);
		if (!entry.IsDirectory()) {
			BString text;
			text << "'" << ref.name << "' is not a folder.\nNookwrangler can only handle folders.";
			WarningAlert(text, "I see");
			return false;
		}
		if (IsFolderUntouchable(NW_DROP_FOLDERS, &ref))
			return false;
	}
	*refs_count = count;
	entry_ref dir_ref;
	msg->FindRef("dir_ref", &dir_ref);
	return count != 0 || !IsFolderUntouchable(NW_DROP_FOLDERS, &dir_ref);
}

// "Shape as", the templates, then the commands; NULL when there is nothing
// to offer (without templates the Templates folder is opened and the user
// told, a second later, once its window is up).
BPopUpMenu* Nookwrangler::TemplatesMenu(int32 refs_count, CommandItems* commands)
{
	BPopUpMenu* menu = new BPopUpMenu("templates");
	BMenuItem* heading = new BMenuItem("Shape as", NULL);
	heading->SetEnabled(false);
	menu->AddItem(heading);

	int32 templates_count = 0;
	if (AddTemplateItems(menu, &templates_count) != B_OK) {
		delete menu;
		return NULL;
	}
	if (templates_count == 0) {
		delete menu;
		OpenTemplatesFolder();
		sleep(1);
		WarningAlert("You need some templates first.\nCome back when you've created them.",
			"I will");
		return NULL;
	}

	menu->AddSeparatorItem();
	commands->add_templates = new BMenuItem(
		refs_count <= 1 ? "Add as Template…" : "Add as Templates…", NULL);
	commands->settings = new BMenuItem("Settings…", NULL);
	commands->templates = new BMenuItem("Templates…", NULL);
	menu->AddItem(commands->add_templates);
	menu->AddItem(commands->settings);
	menu->AddItem(commands->templates);
	return menu;
}

// One item per template folder, in listing order, with its Tracker icon.
status_t Nookwrangler::AddTemplateItems(BPopUpMenu* menu, int32* templates_count)
{
	BEntry templates_entry;
	templates_dir.Rewind();
	while (templates_dir.GetNextEntry(&templates_entry, false) == B_OK) {
		entry_ref template_ref;
		status_t status = templates_entry.GetRef(&template_ref);
		if (status != B_OK) {
			ErrorMessage("templates_entry.GetRef() ", status);
			return status;
		}
		status = templates_entry.SetTo(&template_ref, true);
		if (status != B_OK) {
			ErrorMessage("templates_entry.SetTo() ", status);
			return status;
		}
		if (!templates_entry.IsDirectory()) {
			_debugPrintf("entry %s is not a directory!\n", template_ref.name);
			continue;
		}
		// A link keeps its own name in the menu and shows its target's icon.
		(*templates_count)++;
		BNode node(&templates_entry);
		menu->AddItem(new QMenuItem(template_ref.name, NULL, 0, 0, &node));
	}
	return B_OK;
}

// The menu where the pointer is; the chosen item, or NULL.
BMenuItem* Nookwrangler::GoAtPointer(BPopUpMenu* menu)
{
	// The window's thread only waits for the lock this long: it is given
	// back before the menu opens.
	BPoint where;
	NookwranglerWindow* window = SettingsWindow();
	if (window->Lock()) {
		where = window->GetMouse();
		window->Unlock();
	}
	return menu->Go(where, false, true, false);
}

// The folders were checked before the menu and are not examined again;
// each is shaped in turn, in the order they came.
void Nookwrangler::ShapeRefs(BMessage* msg, const char* template_name)
{
	entry_ref ref;
	int32 i = 0;
	for (; msg->FindRef("refs", i, &ref) == B_OK; i++) {
		BEntry entry;
		status_t status = entry.SetTo(&ref, true);
		if (status != B_OK) {
			ErrorMessage("!!!!!!!!!! SetTo() ", status);
			return;
		}
		status = entry.GetRef(&ref);
		if (status != B_OK) {
			ErrorMessage("!!!!!!!!!! GetRef() ", status);
			return;
		}
		_debugPrintf("ShapeRef(%s, %s)\n", ref.name, template_name);
		ShapeRef(&ref, template_name);
	}
	entry_ref dir_ref;
	if (i == 0 && msg->FindRef("dir_ref", &dir_ref) == B_OK)
		ShapeRef(&dir_ref, template_name);
}
