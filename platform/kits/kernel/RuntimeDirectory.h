// The per-user runtime folder of the platform: where teams keep their
// sockets, their thread-name tables and the application registry.
#ifndef KERNEL_RUNTIME_DIRECTORY_H
#define KERNEL_RUNTIME_DIRECTORY_H

#include <String.h>
#include <SupportDefs.h>

#include <string>

namespace be::kernel {

// "$XDG_RUNTIME_DIR/be", created 0700 when missing. When XDG_RUNTIME_DIR is
// unset, unusable, not owned by the user or open to others (it must be
// 0700), a private "/tmp/be-runtime-<uid>" (0700, owned by the user,
// refused otherwise) is used instead, with one warning on standard error
// that says why (unless warn is false: for bookkeeping that every program
// does at start-up and that should stay silent); a fallback taken by
// someone else is reported once with its owner and what to do. The
// environment is read on every call, so a program (or a test) that changes
// it is followed.
status_t runtime_directory(BString* path, bool warn = true);

// runtime_directory() + "/" + leaf, with the sub-folder created 0700.
status_t runtime_subdirectory(const char* leaf, BString* path, bool warn = true);

// The same for the kits' own code, which builds its paths with the C++
// library (inline: nothing of it crosses into libbe's exports).
inline status_t runtime_directory(std::string* path, bool warn = true)
{
	BString found;
	status_t status = runtime_directory(&found, warn);
	path->assign(found.String(), size_t(found.Length()));
	return status;
}

inline status_t runtime_subdirectory(const char* leaf, std::string* path, bool warn = true)
{
	BString found;
	status_t status = runtime_subdirectory(leaf, &found, warn);
	path->assign(found.String(), size_t(found.Length()));
	return status;
}

} // namespace be::kernel

#endif
