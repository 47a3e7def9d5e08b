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

#include <string>
#include <vector>

namespace be::app {

// Hands the messages to a running team that keeps a launch of this
// signature, flags and executable from starting a team of its own:
// B_ALREADY_RUNNING and that team once it has taken them (see
// LaunchInbox.h), B_OK when none runs. A team that does not take them (it
// died on the way, or it is quitting) is passed over for the next; once
// none is left the result is B_OK too, and the caller starts the new team.
// The caller holds the signature's launch lock.
status_t hand_over_launch(const char* signature, uint32 flags, const char* path,
	const std::vector<const BMessage*>& messages, team_id* team);

// For a program that hands its work to the running instance before it
// makes anything of its own: takes the launch lock and hands a launch of
// its own executable with these arguments (after the program's name) to
// the instance that keeps it from starting, as hand_over_launch() does.
// B_ALREADY_RUNNING once that instance has taken it; B_OK when none took
// it, and the program may become the instance itself (its BApplication
// looks again under the lock).
status_t hand_own_launch_over(const char* signature, int32 argc, const char* const* args,
	team_id* team);

// Each signature that has a folder in the registry, as its first team
// wrote it.
std::vector<std::string> registered_signatures();

} // namespace be::app

#endif
