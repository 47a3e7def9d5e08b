// The freedesktop Trash names an item's info file after the item, with
// ".trashinfo" after it.
#ifndef TRACKER_TRASH_INFO_NAME_H
#define TRACKER_TRASH_INFO_NAME_H

#include <string.h>

#include <string>

namespace tracker {

// The item that an info file of that name tells of; false for any other name.
inline bool item_of_info_file(const char* infoName, std::string* item)
{
	static const char kInfoSuffix[] = ".trashinfo";
	size_t length = strlen(infoName), suffix = sizeof(kInfoSuffix) - 1;
	if (length <= suffix || strcmp(infoName + length - suffix, kInfoSuffix) != 0)
		return false;
	item->assign(infoName, length - suffix);
	return true;
}

} // namespace tracker

#endif
