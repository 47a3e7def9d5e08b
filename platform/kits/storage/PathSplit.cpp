#include "storage/PathSplit.h"

#include <StorageDefs.h>

#include <string.h>

namespace be::storage {

status_t split_path(const char* path, SplitPath* split)
{
	size_t length = strlen(path);
	if (length == 0)
		return B_ENTRY_NOT_FOUND;
	if (length >= B_PATH_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	while (length > 1 && path[length - 1] == '/')
		length--;
	std::string trimmed(path, length);
	size_t slash = trimmed.rfind('/');
	if (slash == std::string::npos) {
		split->folder = ".";
		split->leaf = trimmed;
	} else {
		size_t folderEnd = slash;
		while (folderEnd > 0 && trimmed[folderEnd - 1] == '/')
			folderEnd--;
		split->folder.assign(trimmed, 0, folderEnd == 0 ? 1 : folderEnd);
		split->leaf.assign(trimmed, slash + 1, std::string::npos);
	}
	split->needsResolving = split->leaf.empty() || split->leaf == "." || split->leaf == "..";
	if (split->leaf.size() >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	return B_OK;
}

} // namespace be::storage
