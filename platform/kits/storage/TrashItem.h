// One entry of a trash: where it lies, what its info file says, and the
// trash's folder sizes, which must not outlive the folders they measure.
#ifndef STORAGE_TRASH_ITEM_H
#define STORAGE_TRASH_ITEM_H

#include <Entry.h>

#include "storage/TrashLocation.h"

#include <ctime>
#include <string>
#include <vector>

namespace be::storage {

struct TrashItem {
	TrashFolder trash;
	std::string name;  // in files/

	std::string FilePath() const { return trash.path + "/files/" + name; }
	std::string InfoPath() const { return trash.path + "/info/" + name + ".trashinfo"; }
};

// The trash item ref names; B_BAD_VALUE when it is no entry of a trash's
// files/ folder, B_ENTRY_NOT_FOUND when there is no such entry.
status_t find_trash_item(const entry_ref* ref, TrashItem* item);

// The absolute path the item's info file gives and its deletion time.
status_t read_original_path(const TrashItem& item, std::string* path, time_t* deletedAt);

// Drops the lines of $trash/directorysizes whose folder is no longer in
// files/ (a file without lines is left out).
void prune_directory_sizes(const TrashFolder& trash);

// The names in the open folder fd ("." and ".." left out); fd stays open.
std::vector<std::string> folder_names(int fd);

} // namespace be::storage

#endif
