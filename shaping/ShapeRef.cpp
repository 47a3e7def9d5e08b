// Shaping one folder as one template.
//
// A copy of the template, with all its attributes, is made next to the
// folder; the folder's entries are moved into it; the emptied folder goes
// to the Trash (or is deleted); the copy takes the folder's name. Since
// the entries move before the folder is disposed of, each of them is at
// every moment in one of the two folders, whenever the work is cut short.
#include "Nookwrangler.h"

#include "ShapingProgress.h"

#include <Node.h>
#include <OS.h>
#include <Path.h>
#include <fs_attr.h>

#include <stdlib.h>
#include <string.h>

namespace {

// Where the Tracker keeps the position of an item's icon in its parent's
// window.
const char* const kPositionAttribute = "_trk/pinfo_le";

const int32 kTrashPolls = 250;
const bigtime_t kTrashPollPause = 20000;

// The first free name next to the folder: "New Docs", then "Docs
// (temporary 2)", "Docs (temporary 3)" and on, taken by entries of any kind.
BString FreeTemporaryName(const BDirectory& parent, const char* original_name)
{
	BString candidate("New ");
	candidate << original_name;
	for (int32 counter = 2; parent.Contains(candidate.String(), B_ANY_NODE); counter++) {
		candidate = original_name;
		candidate << " (temporary " << counter << ")";
	}
	return candidate;
}

// The copy takes its icon position from the template folder, so the
// position goes there first. A folder without one (or a shaping that keeps
// no positions) must not hand on the position of whichever folder was
// shaped last with this template.
void HandOnPosition(bool keep_position, const BPath& original_path,
	const BString& original_path_string, const BPath& template_path,
	const BString& template_path_string)
{
	BNode original_node(original_path.Path());
	attr_info position_info;
	if (keep_position
		&& original_node.GetAttrInfo(kPositionAttribute, &position_info) == B_OK) {
		BString command("copyattr -n ");
		command << kPositionAttribute << " " << original_path_string << " "
			<< template_path_string;
		_debugPrintf("copy X/Y position: \n%s\n", command.String());
		system(command.String());
	} else {
		BNode template_node(template_path.Path());
		template_node.RemoveAttr(kPositionAttribute);
	}
}

// Moves every entry of from into to; an entry whose name the copy already
// has stays where it is when clobber is off. Returns the first move that
// failed otherwise (the rest stay in from), or B_OK.
status_t MoveEntries(BDirectory* from, BDirectory* to, bool clobber, ShapingProgress* progress)
{
	BEntry entry;
	while (from->GetNextEntry(&entry, false) == B_OK) {
		status_t status = entry.MoveTo(to, NULL, !clobber);
		if (status == B_OK)
			progress->EntryMoved();
		if (status == B_OK || (status == B_FILE_EXISTS && clobber))
			continue;
		return status;
	}
	return B_OK;
}

// The Tracker moves the folder on its own time: its going is watched for
// on disk, not read from the reply. True once the entry is gone.
bool WaitUntilGone(const entry_ref* ref)
{
	for (int32 loop = 0; loop < kTrashPolls; loop++) {
		_debugPrintf("loop: %d\n", int(loop));
		if (!BEntry(ref).Exists())
			break;
		snooze(kTrashPollPause);
	}
	return !BEntry(ref).Exists();
}

} // namespace

status_t Nookwrangler::ShapeRef(entry_ref* ref, const char* template_name)
{
	_debugPrintf("ShapeRef(%s, %s)\n", ref->name, template_name);

	BEntry original_entry(ref, true);
	// A folder can go before its turn comes, say as the sub-folder of one
	// shaped just before it in the same selection; a copy made for it
	// would only be left behind.
	if (original_entry.InitCheck() != B_OK || !original_entry.Exists()
		|| !original_entry.IsDirectory()) {
		_debugPrintf("ShapeRef(): '%s' is no longer a folder, skipped\n", ref->name);
		if (original_entry.InitCheck() != B_OK)
			return original_entry.InitCheck();
		return original_entry.Exists() ? B_NOT_A_DIRECTORY : B_ENTRY_NOT_FOUND;
	}
	original_entry.GetRef(ref);
	const BString original_name(ref->name);
	BPath original_path;
	original_entry.GetPath(&original_path);
	// Long work shows its progress; the steps are the same either way.
	ShapingProgress progress(original_path.Path());
	const BString original_path_string = QuotedPath(original_path.Path());
	BPath original_parent_path;
	original_path.GetParent(&original_parent_path);
	BDirectory parent(original_parent_path.Path());

	const BString new_name = FreeTemporaryName(parent, original_name.String());

	_debugPrintf("original_name: %s\n", original_name.String());
	_debugPrintf("new_name: %s\n", new_name.String());
	_debugPrintf("original_path: %s\n", original_path.Path());
	_debugPrintf("original_path_string: %s\n", original_path_string.String());
	_debugPrintf("original_parent_path: %s\n", original_parent_path.Path());

	BEntry template_entry;
	status_t status = template_entry.SetTo(&templates_dir, template_name, true);
	if (status != B_OK)
		return status;
	BPath template_path;
	template_entry.GetPath(&template_path);
	const BString template_path_string = QuotedPath(template_path.Path());
	_debugPrintf("template_path_string: %s\n", template_path_string.String());

	BPath new_path(original_parent_path.Path(), new_name.String(), false);
	const BString new_path_string = QuotedPath(new_path.Path());
	_debugPrintf("new_path_string: %s\n", new_path_string.String());
	// An empty quoted path is one that could not be quoted: a command line
	// with a word missing would copy the wrong thing, so none is run.
	if (original_path_string.Length() == 0 || template_path_string.Length() == 0
		|| new_path_string.Length() == 0) {
		ErrorMessage("NameSafe() ", B_NO_MEMORY);
		return B_NO_MEMORY;
	}

	HandOnPosition(do_keep_position, original_path, original_path_string, template_path,
		template_path_string);

	BString copy_command("copyattr -d -r ");
	copy_command << template_path_string << " " << new_path_string;
	_debugPrintf("copy template -> temp: \n%s\n", copy_command.String());
	system(copy_command.String());

	BDirectory new_directory;
	status = new_directory.SetTo(new_path.Path());
	if (status != B_OK) {
		ErrorMessage("new_directory.SetTo() ", status);
		return status;
	}
	BDirectory original_dir;
	status = original_dir.SetTo(original_path.Path());
	if (status != B_OK) {
		ErrorMessage("original_dir.SetTo() ", status);
		return status;
	}

	status = MoveEntries(&original_dir, &new_directory, do_clobber, &progress);
	if (status != B_OK) {
		ErrorMessage("original_content_entry.MoveTo() ", status);
		// The entries are split over two folders now; the user has to know
		// where to find them.
		BString text;
		text << "'" << original_name << "' could not be shaped: not all of its contents could "
			"be moved (" << strerror(status) << ").\n\nIts contents are now split between '"
			<< original_name << "' and '" << new_name << "', both in "
			<< original_parent_path.Path() << ".";
		FailureAlert(text);
		return status;
	}

	bool was_open = false;
	const char* disposal = NULL;
	if (do_move) {
		was_open = IsFolderOpen(ref);
		status = MoveRefToTrash(ref);
		if (!WaitUntilGone(ref)) {
			disposal = "moved to the Trash";
			if (status == B_OK)
				status = B_TIMED_OUT;
		}
	} else {
		status = original_entry.Remove();
		if (status != B_OK) {
			ErrorMessage("original_entry.Remove() ", status);
			disposal = "deleted";
		}
	}
	// The emptied folder still holds the name, so the shaped copy cannot
	// take it: say where the entries are rather than return as if done.
	if (disposal != NULL) {
		BString text;
		text << "'" << original_name << "' could not be " << disposal << ".\n\nIts contents "
			"are now in '" << new_name << "', in " << original_parent_path.Path() << ".";
		if (BDirectory(original_path.Path()).CountEntries() > 0) {
			text << "\nThe entries whose names the template already had stay in '"
				<< original_name << "'.";
		}
		FailureAlert(text);
		return status;
	}

	BEntry new_entry(new_path.Path(), false);
	status = new_entry.Rename(original_name.String(), false);
	if (status != B_OK)
		ErrorMessage("new_entry.Rename() ", status);
	entry_ref new_ref;
	status = new_entry.GetRef(&new_ref);
	if (status != B_OK)
		ErrorMessage("new_entry.GetRef() ", status);

	_debugPrintf(was_open ? "was_open == true\n" : "was_open == false\n");

	if (do_open == 1 || (do_open == 3 && was_open)) {
		BString command = TrackerCommand(original_path.Path());
		if (command.Length() > 0) {
			command << " &";
			system(command.String());
		}
		WaitForOpeningFolder(&new_ref);
		if (do_clean_up)
			CleanUpWindow(&new_ref);
	}
	return B_OK;
}
