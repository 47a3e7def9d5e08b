// Teams that only hold connections to another team's socket, for the
// tests and the benchmark of a team's many idle connections.
#ifndef TESTS_IPC_IDLE_HOLDERS_H
#define TESTS_IPC_IDLE_HOLDERS_H

#include <sys/types.h>

#include <vector>

// Forks teams processes that each connect each times to socketPath and do
// nothing more; they end when the returned descriptor is closed (reap
// them from holders then). -1 when they could not all connect in 10 s.
int HoldIdleConnections(const char* socketPath, int teams, int each, std::vector<pid_t>* holders);

#endif
