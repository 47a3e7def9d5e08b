// Folders become templates by being moved or copied into the Templates
// folder, under a name that is free there: Name, Name 2, Name 3 ...
#include "Nookwrangler.h"

#include <Alert.h>
#include <Path.h>

#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

namespace {

BString FreeTemplateName(const BDirectory& templates, const char* name)
{
	BString candidate(name);
	for (int32 number = 2; templates.Contains(candidate.String(), B_ANY_NODE); number++) {
		candidate = name;
		candidate << " " << number;
	}
	return candidate;
}

// Removes what a failed copy left, folders with everything in them; links
// are removed, never followed.
void RemoveTree(BEntry* entry)
{
	if (entry->IsDirectory()) {
		BDirectory folder(entry);
		BEntry child;
		while (folder.GetNextEntry(&child, false) == B_OK)
			RemoveTree(&child);
	}
	entry->Remove();
}

bool CommandSucceeded(int result)
{
	return result != -1 && WIFEXITED(result) && WEXITSTATUS(result) == 0;
}

} // namespace

void Nookwrangler::MoveCopyTemplates(BMessage* msg)
{
	_debugPrintf("MoveCopyTemplates()\n");

	entry_ref ref;
	int32 refs_count = 0;
	for (; msg->FindRef("refs", refs_count, &ref) == B_OK; refs_count++) {
		_debugPrintf("ref.name: %s\n", ref.name);
		BEntry entry(&ref, true);
		entry.GetRef(&ref);
		if (!entry.IsDirectory()) {
			BString text;
			text << "'" << ref.name << "' is not a folder.\n"
				"Nookwrangler can only use folders as templates.";
			FailureAlert(text);
			return;
		}
		if (IsFolderUntouchable(NW_DROP_TEMPLATES, &ref))
			return;
	}

	entry_ref dir_ref;
	msg->FindRef("dir_ref", &dir_ref);
	if (refs_count == 0 && IsFolderUntouchable(NW_DROP_TEMPLATES, &dir_ref))
		return;

	BAlert* question = new BAlert("Nookwrangler",
		"Would you like to Move or Copy\nto the Templates folder?", "Cancel", "Move", "Copy",
		B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	const int32 answer = question->Go();
	if (answer != 1 && answer != 2)
		return;

	for (int32 i = 0; msg->FindRef("refs", i, &ref) == B_OK; i++)
		MoveCopyTemplate(&ref, answer == 1);
	if (refs_count == 0)
		MoveCopyTemplate(&dir_ref, answer == 1);
}

void Nookwrangler::MoveCopyTemplate(entry_ref* ref, bool move)
{
	BEntry entry(ref, true);
	entry.GetRef(ref);

	const BString template_name(ref->name);
	BPath path;
	entry.GetPath(&path);
	const BString template_path_string = QuotedPath(path.Path());
	BEntry templates_entry;
	templates_dir.GetEntry(&templates_entry);
	BPath templates_path;
	templates_entry.GetPath(&templates_path);
	const BString templates_folder_string(templates_path.Path());

	const BString new_target_name = FreeTemplateName(templates_dir, template_name.String());
	BString target_path(templates_folder_string);
	target_path << "/" << new_target_name;
	const BString target_template_path_string = QuotedPath(target_path.String());

	_debugPrintf("template_name: %s\n", template_name.String());
	_debugPrintf("new_target_name: %s\n", new_target_name.String());
	_debugPrintf("template_path_string: %s\n", template_path_string.String());
	_debugPrintf("templates_folder_string: %s\n", templates_folder_string.String());
	_debugPrintf("target_template_path_string: %s\n", target_template_path_string.String());

	if (move) {
		const BString unique_name = FreeTemplateName(templates_dir, template_name.String());
		_debugPrintf("unique_name: %s\n", unique_name.String());
		// One step under the free name, never replacing: a rename in place
		// followed by a move could leave the folder renamed where it was.
		status_t status = entry.MoveTo(&templates_dir, unique_name.String(), false);
		if (status == B_OK)
			return;
		BString text;
		if (status == B_CROSS_DEVICE_LINK) {
			text << "'" << template_name << "' lives on another volume than the Templates "
				"folder, so it can not be moved there.\nUse Copy instead.";
		} else {
			text << "'" << template_name << "' could not be moved to the Templates folder ("
				<< strerror(status) << ").\nIt stays where it was.";
		}
		FailureAlert(text);
		return;
	}

	// An empty quoted path is one that could not be quoted: no command is
	// run with a word missing.
	const bool quoted = template_path_string.Length() > 0
		&& target_template_path_string.Length() > 0;
	if (!quoted)
		ErrorMessage("NameSafe() ", B_NO_MEMORY);
	BString command("copyattr -d -r ");
	command << template_path_string << " " << target_template_path_string;
	if (quoted && CommandSucceeded(system(command.String())))
		return;
	// Half a template would be offered like a whole one.
	BEntry partial(&templates_dir, new_target_name.String(), false);
	if (partial.Exists())
		RemoveTree(&partial);
	BString text;
	text << "'" << template_name << "' could not be copied to the Templates folder.\n"
		"Nothing was added.";
	FailureAlert(text);
}
