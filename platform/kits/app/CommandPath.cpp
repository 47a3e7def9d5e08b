/*
 * Prepends the platform's command folder to this process's PATH, which programs started later
 * inherit, unless an entry already equals it exactly.
 */
#include "app/CommandPath.h"

#include <FindDirectory.h>
#include <Path.h>

#include <stdlib.h>

#include <string>

namespace be::app {

namespace {

bool on_path(const std::string& path, const std::string& folder)
{
	size_t start = 0;
	while (start <= path.size()) {
		size_t end = path.find(':', start);
		if (end == std::string::npos)
			end = path.size();
		if (path.compare(start, end - start, folder) == 0)
			return true;
		start = end + 1;
	}
	return false;
}

} // namespace

void put_platform_bin_on_path()
{
	BPath bin;
	if (find_directory(B_BEOS_BIN_DIRECTORY, &bin) != B_OK)
		return;
	const char* current = getenv("PATH");
	std::string path = current != nullptr ? current : "";
	if (on_path(path, bin.Path()))
		return;
	// An empty PATH gets no colon after the folder, because an empty entry would mean the current
	// folder.
	std::string updated = std::string(bin.Path()) + (path.empty() ? "" : ":" + path);
	setenv("PATH", updated.c_str(), 1);
}

} // namespace be::app
