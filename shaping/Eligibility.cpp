// Which folders may be shaped or become templates.
//
// The program rests on copying a folder with its attributes and putting
// the copy in the folder's place, so it keeps away from the system's own
// folders, from volume roots (which cannot be replaced) and from volumes
// that keep no attributes.
#include "Nookwrangler.h"

#include <Alert.h>
#include <Entry.h>
#include <Node.h>
#include <Path.h>
#include <Volume.h>
#include <VolumeRoster.h>

#include <stdlib.h>
#include <string.h>

namespace {

// In the order they are tested; a folder that two kinds name is refused
// at the first of them.
const directory_which kSystemFolders[] = {
	B_DESKTOP_DIRECTORY,
	B_TRASH_DIRECTORY,
	B_APPS_DIRECTORY,
	B_PREFERENCES_DIRECTORY,
	B_BEOS_DIRECTORY,
	B_BEOS_SYSTEM_DIRECTORY,
	B_BEOS_ADDONS_DIRECTORY,
	B_BEOS_BOOT_DIRECTORY,
	B_BEOS_FONTS_DIRECTORY,
	B_BEOS_LIB_DIRECTORY,
	B_BEOS_SERVERS_DIRECTORY,
	B_BEOS_APPS_DIRECTORY,
	B_BEOS_BIN_DIRECTORY,
	B_BEOS_ETC_DIRECTORY,
	B_BEOS_DOCUMENTATION_DIRECTORY,
	B_BEOS_PREFERENCES_DIRECTORY,
	B_COMMON_DIRECTORY,
	B_COMMON_SYSTEM_DIRECTORY,
	B_COMMON_ADDONS_DIRECTORY,
	B_COMMON_BOOT_DIRECTORY,
	B_COMMON_FONTS_DIRECTORY,
	B_COMMON_LIB_DIRECTORY,
	B_COMMON_SERVERS_DIRECTORY,
	B_COMMON_BIN_DIRECTORY,
	B_COMMON_ETC_DIRECTORY,
	B_COMMON_DOCUMENTATION_DIRECTORY,
	B_COMMON_SETTINGS_DIRECTORY,
	B_COMMON_DEVELOP_DIRECTORY,
	B_COMMON_LOG_DIRECTORY,
	B_COMMON_SPOOL_DIRECTORY,
	B_COMMON_TEMP_DIRECTORY,
	B_COMMON_VAR_DIRECTORY,
	B_USER_DIRECTORY,
	B_USER_CONFIG_DIRECTORY,
	B_USER_ADDONS_DIRECTORY,
	B_USER_BOOT_DIRECTORY,
	B_USER_FONTS_DIRECTORY,
	B_USER_LIB_DIRECTORY,
	B_USER_SETTINGS_DIRECTORY,
	B_USER_DESKBAR_DIRECTORY,
};

void ShowRefusal(const BString& text, const char* button)
{
	BAlert* alert = new BAlert("Nookwrangler Error", text.String(), button, NULL, NULL,
		B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	alert->Go();
}

bool IsVolumeRoot(const BVolume& volume, const entry_ref* ref)
{
	BDirectory root;
	BEntry root_entry;
	entry_ref root_ref;
	if (volume.GetRootDirectory(&root) != B_OK || root.GetEntry(&root_entry) != B_OK
		|| root_entry.GetRef(&root_ref) != B_OK)
		return false;
	return root_ref == *ref;
}

} // namespace

bool Nookwrangler::IsFolderUntouchable(uint32 mode, const entry_ref* ref)
{
	for (directory_which which : kSystemFolders) {
		if (IsItThisFolder(ref, which))
			return SysDirMessage(ref);
	}

	// A volume's root is a folder on that volume, so only the volume the
	// folder's node lives on can have it as its root: the others' roots
	// are not looked up (each costs a walk to its mount point, and a
	// machine has a dozen pseudo volumes).
	node_ref node;
	const bool node_known = BEntry(ref).GetNodeRef(&node) == B_OK;
	BVolumeRoster roster;
	BVolume volume;
	while (roster.GetNextVolume(&volume) == B_OK) {
		if (node_known && volume.Device() != node.device)
			continue;
		if (IsVolumeRoot(volume, ref))
			return VolRootMessage(ref);
	}

	BVolume folder_volume;
	if (folder_volume.SetTo(ref->device) != B_OK)
		return true;
	if (!folder_volume.KnowsAttr()) {
		char volume_name[B_FILE_NAME_LENGTH];
		if (folder_volume.GetName(volume_name) != B_OK)
			volume_name[0] = '\0';
		return NoAttributesMessage(mode, ref, volume_name);
	}
	return false;
}

bool Nookwrangler::IsItThisFolder(const entry_ref* ref, directory_which which)
{
	BPath path;
	status_t status = find_directory(which, &path, false, NULL);
	if (status != B_OK) {
		_debugPrintf("%s: %s\n", "Error: Could not find system dir: ", strerror(status));
		SeriousError();
		exit(-1);
	}

	// A system folder whose entry cannot even be named is not the folder
	// asked about; comparing with an unset ref would match every
	// reference that names no entry.
	BEntry entry;
	entry_ref system_ref;
	if (entry.SetTo(path.Path(), false) != B_OK || entry.GetRef(&system_ref) != B_OK)
		return false;
	if (*ref == system_ref)
		return true;
	// Folders reach the checks resolved, so a system folder that is a link
	// (a Desktop kept on another disk) is met as its target.
	entry_ref target_ref;
	return entry.IsSymLink() && entry.SetTo(path.Path(), true) == B_OK
		&& entry.GetRef(&target_ref) == B_OK && *ref == target_ref;
}

bool Nookwrangler::SysDirMessage(const entry_ref* ref)
{
	BString text;
	text << "'" << ref->name
		<< "' is a vital system folder. Nookwrangler is on parole and wants to stay out of "
		   "trouble. Ok?";
	ShowRefusal(text, " Ok, I won't push you ");
	return true;
}

bool Nookwrangler::VolRootMessage(const entry_ref* ref)
{
	// The root of the whole tree has no name of its own ("."): the user
	// knows it by its volume's.
	BString name(ref->name);
	char volume_name[B_FILE_NAME_LENGTH];
	if (name == "." && BVolume(ref->device).GetName(volume_name) == B_OK)
		name = volume_name;
	BString text;
	text << "'" << name << "' is a volume, not a pure folder.\nNookwrangler wimps out.";
	ShowRefusal(text, " I'll try with a folder ");
	return true;
}

bool Nookwrangler::NoAttributesMessage(uint32 mode, const entry_ref* ref,
	const char* volume_name)
{
	BString text;
	if (mode == NW_DROP_FOLDERS) {
		text << "'" << ref->name << "' can not be shaped, since it lives on a non-Be volume ("
			<< volume_name << "), that does not support attributes.";
		ShowRefusal(text, "I see");
	} else {
		text << "'" << ref->name << "' lives on the non-Be, non-attribute " << volume_name
			<< "-volume, and would be rather useless as a template, at least in its current "
			   "form. Totally uncool. :}";
		ShowRefusal(text, "Right");
	}
	return true;
}
