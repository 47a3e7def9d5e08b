/*
 * Cuts a path at its last slash by text alone, once its lengths are accepted.
 */
#include "storage/PathSplit.h"

#include "storage/PathLimits.h"

#include <string.h>

namespace be::storage {

status_t split_path(const char* path, SplitPath* split)
{
	size_t length = strlen(path);
	if (length == 0)
		return B_ENTRY_NOT_FOUND;
	status_t status = check_path_length(path);
	if (status != B_OK)
		return status;
	// Stops at one character, so "///" stays "/" and ends with an empty leaf.
	while (length > 1 && path[length - 1] == '/')
		length--;
	std::string trimmed(path, length);
	size_t slash = trimmed.rfind('/');
	if (slash == std::string::npos) {
		split->folder = ".";
		split->leaf = trimmed;
	} else {
		// For "/a//b", slash is 3 and folderEnd drops to 2, giving "/a"; for "/b" it is 0, giving
		// "/".
		size_t folderEnd = slash;
		while (folderEnd > 0 && trimmed[folderEnd - 1] == '/')
			folderEnd--;
		split->folder.assign(trimmed, 0, folderEnd == 0 ? 1 : folderEnd);
		split->leaf.assign(trimmed, slash + 1, std::string::npos);
	}
	split->needsResolving = split->leaf.empty() || split->leaf == "." || split->leaf == "..";
	return B_OK;
}

} // namespace be::storage
