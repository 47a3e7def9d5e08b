// Trash.h - the Trash, freedesktop.org's: moving an entry into it, listing
// what it holds, restoring and emptying, so that the kits and the desktop's
// own trash tools see and undo each other's work.
//
// An entry on the volume of the user's home trash ($XDG_DATA_HOME/Trash)
// goes there; an entry of another volume goes to that volume's trash
// ($topdir/.Trash/$uid when the volume has a proper .Trash folder, else
// $topdir/.Trash-$uid). The entry is renamed into the trash's files/
// folder, so it keeps its data, mode, times and attributes; it is never
// copied and deleted. Its .trashinfo file is written first and removed
// again when the move fails, so a failure leaves nothing behind. A name
// already in the trash gets a number: "name.2.ext".
#ifndef _TRASH_H
#define _TRASH_H

#include <Entry.h>
#include <Path.h>

#include <time.h>

class BMessage;
class BVolume;

// Moves the entry into the trash; trashed (if given) is set to the entry
// in the trash's files/ folder. B_OK, or:
//   B_BAD_VALUE           no ref, or a name that names no entry ("", "..")
//   B_ENTRY_NOT_FOUND     no such entry
//   B_PERMISSION_DENIED   the entry's folder may not be changed
//   B_READ_ONLY_DEVICE    the entry's volume is read-only
//   B_CROSS_DEVICE_LINK   the entry's volume has no trash the user may use,
//                         and another volume's trash would need a copy
//   B_NOT_ALLOWED         the entry is a trash, holds one, or is in one
status_t move_to_trash(const entry_ref* ref, entry_ref* trashed = NULL);

// What the Trash holds: one "refs" (B_REF_TYPE) added to items for each
// entry of the home trash and of the mounted volumes' trashes that has its
// info file, whoever trashed it. The refs name the entries in their
// trash's files/ folder, under the names they have there.
status_t get_trash_items(BMessage* items);

// The trashes there are now: one "refs" added to folders for the files/
// folder of the home trash and of each mounted volume's trash the user
// may use, each once, those that do not exist yet left out.
status_t get_trash_folders(BMessage* folders);

// Where an entry of a trash's files/ folder came from (the path its info
// file gives, absolute) and when it was trashed (0 when the info file does
// not say). B_OK, or:
//   B_BAD_VALUE         no ref, or not an entry of a trash's files/
//   B_ENTRY_NOT_FOUND   no such entry, or it has no info file
//   B_BAD_DATA          the info file gives no path that could be restored
//                       to (none, a relative one in the home trash, one
//                       with "." or ".." in it)
status_t get_trash_item_info(const entry_ref* item, BPath* originalPath,
	time_t* deletionDate = NULL);

// Puts an entry of a trash's files/ folder back where its info file says,
// renamed back (data, mode, times and attributes as they were), and
// removes the info file. Missing folders on the way are made again, as
// the desktop's trash tools do. Never replaces what is at the place:
// B_FILE_EXISTS then, and the entry stays in the Trash. A place on
// another volume than the item's trash (an item another tool copied into
// the home trash) is B_CROSS_DEVICE_LINK, nothing made or moved. restored
// (if given) is set to the entry at its place. Other errors as
// get_trash_item_info(), and those of the rename.
status_t restore_from_trash(const entry_ref* item, entry_ref* restored = NULL);

// An entry moved out of a trash's files/ folder by other means than
// restore_from_trash() (dragged into some folder) leaves its info file
// and its folder's size line behind, and the desktop's tools would go on
// listing it: this removes them. item names the place the entry had in
// files/, which must be empty now. B_OK, or:
//   B_BAD_VALUE       no ref, or no place in a trash's files/ folder
//   B_NOT_ALLOWED     the entry is still in the trash
status_t forget_trash_item(const entry_ref* item);

// Deletes everything the trashes hold (what their files/ folders hold, the
// info files, the folders' size lines): every trash without a volume (as
// "Empty Trash" does), else the trashes that lie on the volume. An entry
// that cannot be deleted keeps its info file; the first error is returned
// once the rest is done.
status_t empty_trash(const BVolume* volume = NULL);

#endif // _TRASH_H
