// The application registry as the app kit uses it: which running team
// keeps a new one from starting, handing launch messages to it, and the
// signatures registered.
//
// A new team of a B_EXCLUSIVE_LAUNCH signature (or of any signature whose
// running instance is exclusive) gives way to any running instance; a
// B_SINGLE_LAUNCH one gives way to an instance started from the same
// executable file; B_MULTIPLE_LAUNCH ones run side by side.
#ifndef APP_APP_REGISTRATION_H
#define APP_APP_REGISTRATION_H

#include <Message.h>

#include "app/ipc/Registry.h"

#include <string>
#include <vector>

namespace be::app {

bool find_blocking_instance(const char* signature, uint32 flags, const char* path,
	be::ipc::RunningApp* instance);

// Asynchronous, in order, wanting no answers; the first failure ends it.
status_t forward_to_instance(team_id team, const std::vector<const BMessage*>& messages);

// Each signature that has a folder in the registry, as its first team
// wrote it.
std::vector<std::string> registered_signatures();

} // namespace be::app

#endif
