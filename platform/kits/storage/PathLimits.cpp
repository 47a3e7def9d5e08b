/*
 * Measures names and paths with strnlen() capped at the limit, so an overlong string is not
 * scanned further than needed to refuse it.
 */
#include "storage/PathLimits.h"

#include <StorageDefs.h>

#include <string.h>

namespace be::storage {

namespace {

bool name_fits(size_t length)
{
	return length < B_FILE_NAME_LENGTH;
}

} // namespace

status_t check_name_length(const char* name)
{
	return name_fits(strnlen(name, B_FILE_NAME_LENGTH)) ? status_t(B_OK) : status_t(B_NAME_TOO_LONG);
}

status_t check_path_length(const char* path)
{
	size_t length = strnlen(path, B_PATH_NAME_LENGTH);
	if (length >= B_PATH_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	for (const char* component = path; component < path + length;) {
		size_t size = strcspn(component, "/");
		if (!name_fits(size))
			return B_NAME_TOO_LONG;
		// An empty component, as in "a//b", has size 0 and passes.
		component += size + 1;
	}
	return B_OK;
}

} // namespace be::storage
