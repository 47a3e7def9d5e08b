// The thread names of teams, readable by every team of the user.
//
// Each team keeps a table of (thread, name, priority) in a file of the
// runtime folder ("threads/<team>"), mapped shared, so a rename is seen by
// other teams at once. The table's header carries the team's start time
// and each entry its thread's, which tells a reused process or thread id
// from the one that wrote the entry.
#ifndef KERNEL_THREAD_NAME_TABLE_H
#define KERNEL_THREAD_NAME_TABLE_H

#include <OS.h>

#include <vector>

namespace be::kernel {

struct NamedThread {
	thread_id thread;
	int32 priority;
	uint64 startTime;  // the thread's, as in its /proc stat
	char name[B_OS_NAME_LENGTH];
};

// Names (or renames) a thread of the caller's team, cutting the name to
// B_OS_NAME_LENGTH - 1 bytes. The kernel's short name is set as well.
status_t name_thread(thread_id thread, const char* name);
// Records the priority the kits report for a thread of the caller's team.
status_t set_named_priority(thread_id thread, int32 priority);
// Forgets a thread of the caller's team.
void forget_thread(thread_id thread);

// The named threads of a team as its table holds them (entries of threads
// that have gone may be among them; compare startTime to tell).
std::vector<NamedThread> named_threads(team_id team);

} // namespace be::kernel

#endif
