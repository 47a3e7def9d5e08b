// Trash.h - moving an entry into the Trash, freedesktop.org's, so that the
// desktop's own trash tools list and restore what the kits trashed.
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

#endif // _TRASH_H
