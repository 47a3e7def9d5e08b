// Splitting a path into its folder and its leaf, as BEntry and BPath see it.
#ifndef STORAGE_PATH_SPLIT_H
#define STORAGE_PATH_SPLIT_H

#include <SupportDefs.h>

#include <string>

namespace be::storage {

struct SplitPath {
	std::string folder;   // "/" or "." when the path has no folder part
	std::string leaf;     // without trailing slashes
	bool needsResolving;  // the leaf is "." or "..", or the path is all slashes
};

// B_ENTRY_NOT_FOUND for an empty path, B_NAME_TOO_LONG for a path over the
// Storage Kit's limits (see PathLimits.h).
status_t split_path(const char* path, SplitPath* split);

} // namespace be::storage

#endif
