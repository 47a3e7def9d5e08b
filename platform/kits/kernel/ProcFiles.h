// What the kernel tells about teams and threads through /proc.
#ifndef KERNEL_PROC_FILES_H
#define KERNEL_PROC_FILES_H

#include <OS.h>

#include <string>
#include <vector>

namespace be::kernel {

// The whole of a file (those of /proc tell no size beforehand), read with
// plain system calls; false when it cannot be opened or read.
bool read_file(const std::string& path, std::string* contents);

struct TaskStat {
	char state = '?';
	uint64 startTime = 0;  // clock ticks since boot, tells reused ids apart
	bigtime_t userTime = 0;
	bigtime_t kernelTime = 0;
};

// The stat line of a team (thread < 0) or of one of its threads; false
// when it no longer exists.
bool read_task_stat(team_id team, thread_id thread, TaskStat* stat);
// The team a thread belongs to, or B_BAD_THREAD_ID.
team_id team_of_thread(thread_id thread);
// The thread ids of a team in ascending order (empty when it is gone).
std::vector<thread_id> team_threads(team_id team);
// The kernel's short name of a thread.
std::string kernel_thread_name(team_id team, thread_id thread);
// Sets the kernel's short name of a thread of the caller's team.
void set_kernel_thread_name(thread_id thread, const char* name);

} // namespace be::kernel

#endif
