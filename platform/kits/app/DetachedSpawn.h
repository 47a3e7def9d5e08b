// Starting a program that does not belong to the team that starts it.
//
// The program runs in a session of its own, as the grandchild of the
// caller (the child in between ends at once and is reaped), so it outlives
// the caller, is not stopped by the caller's terminal and never becomes a
// zombie the caller has to wait for. Its signals start at their defaults,
// unblocked. It keeps the caller's working folder and standard streams.
#ifndef APP_DETACHED_SPAWN_H
#define APP_DETACHED_SPAWN_H

#include <OS.h>

#include <string>
#include <vector>

namespace be::app {

struct SpawnRequest {
	std::string path;                   // run as is: no PATH search, no shell
	std::vector<std::string> arguments; // argv, from argv[0]
	// Added to (or replacing in) the caller's environment, "NAME=value".
	std::vector<std::string> environment;
	int keepDescriptor = -1;            // inherited across exec despite close-on-exec
};

// B_OK with the new team once the program is running (exec succeeded);
// otherwise the exec's error.
status_t spawn_detached(const SpawnRequest& request, team_id* team);

} // namespace be::app

#endif
