// The Storage Kit's one rule for the length of names and paths.
//
// A name takes at most B_FILE_NAME_LENGTH bytes and a path at most
// B_PATH_NAME_LENGTH, each counting its terminating null, as on BeOS:
// every class that takes a name or a path asks here, so that none accepts
// what another refuses, whatever more the file system would take.
#ifndef STORAGE_PATH_LIMITS_H
#define STORAGE_PATH_LIMITS_H

#include <SupportDefs.h>

namespace be::storage {

// B_NAME_TOO_LONG for a name (one path component) over the limit.
status_t check_name_length(const char* name);

// B_NAME_TOO_LONG for a path over the limit, or with a component over it.
status_t check_path_length(const char* path);

} // namespace be::storage

#endif
