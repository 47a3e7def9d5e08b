// How an entry_ref's folder is found again from its (device, inode) pair.
//
// Linux cannot open a folder by inode without privileges, so every team
// keeps a table from (device, directory inode) to the folder's path. It is
// filled wherever a ref is made from a path, and when a flattened ref arrives
// from another team: the flattened form carries the folder's path beside the
// numbers, and the receiver checks with stat() that the path still names that
// very folder before it believes it.
#ifndef STORAGE_REF_RESOLVER_H
#define STORAGE_REF_RESOLVER_H

#include <String.h>
#include <SupportDefs.h>

#include <string>

namespace be::storage {

// The path of the folder (device, directory), from the table, or
// B_ENTRY_NOT_FOUND. A remembered path that no longer names that folder is
// forgotten. A folder the table does not know is looked for, as a last
// resort, breadth-first from where a ref last said it was, the user's home
// and the mount points of the device (a walk bounded in folders and time
// that skips pseudo file systems; see RefResolver.cpp), and remembered when
// found; a folder not found is not looked for again for a while.
status_t ref_directory_path(dev_t device, ino_t directory, std::string* path);

// The same from the table alone, without the walk: for callers that only
// pass a ref on (flattening), where a slow search would buy nothing the
// receiver cannot do itself.
status_t ref_known_directory_path(dev_t device, ino_t directory, std::string* path);
// The same for programs and tests, which have a C++ runtime of their own.
status_t ref_known_directory_path(dev_t device, ino_t directory, BString* path);

// Notes that path names the folder (device, directory), after checking it
// with stat(). A path that does not (B_MISMATCHED_VALUES) is only kept as
// the place a search for the folder starts from.
status_t ref_remember_directory(dev_t device, ino_t directory, const char* path);

} // namespace be::storage

#endif
