// Finding an application's executable by its signature, and reading what
// an executable says about itself.
//
// Folders searched, in this order, each for regular executable files
// directly inside it (no sub-folders), sorted by name:
//   1. the user's applications, $XDG_DATA_HOME/be/apps
//   2. the platform's: B_BEOS_APPS_DIRECTORY, B_BEOS_SYSTEM_DIRECTORY,
//      B_BEOS_BIN_DIRECTORY (found relative to libbe), B_APPS_DIRECTORY
// so a user's copy shadows the platform's. A file owned by another user
// than us or root, or writable by group or others, is passed over: it is
// not ours to run. What each file says (signature, flags) is kept in
// runtime_directory()/app-lookup, keyed by the file's device, inode, size
// and change time, so a lookup reads the resources of new or changed files
// only and otherwise costs a directory walk with a stat per file.
#ifndef APP_APP_LOOKUP_H
#define APP_APP_LOOKUP_H

#include <SupportDefs.h>

#include <string>

namespace be::app {

struct ExecutableIdentity {
	std::string signature;  // empty: not an application (no signature)
	uint32 flags = 0;       // B_*_LAUNCH and the rest, as its resources say
};

// Applications without a flags resource launch as B_MULTIPLE_LAUNCH.
status_t read_executable_identity(const char* path, ExecutableIdentity* identity);

// B_LAUNCH_FAILED_APP_NOT_FOUND when no folder holds it.
status_t find_application(const char* signature, std::string* path, ExecutableIdentity* identity);

// Whether both paths name the same file.
bool same_file(const char* a, const char* b);

} // namespace be::app

#endif
