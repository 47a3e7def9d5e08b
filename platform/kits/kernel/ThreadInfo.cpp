// What a team can learn about threads, its own and other teams': names
// come from the teams' name tables, the rest from the kernel.
#include <OS.h>

#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "kernel/ProcFiles.h"
#include "kernel/SpawnedThread.h"
#include "kernel/ThreadNameTable.h"
#include "kernel/ThreadSelf.h"

using namespace be::kernel;

namespace {

// Builds thread_info records by merging three sources: the kernel's stat for a thread, the team's
// name table, and, for the caller's own team, the record kept by spawn_thread(). get_thread_info()
// and get_next_thread_info() both end in FillInfo(), which does the merging. Renaming and priority
// changes first pass CheckOwnThread(), as only the caller's own table can be written. Start times
// tie a table entry to the living thread, because the kernel reuses ids.
const NamedThread* FindNamed(const std::vector<NamedThread>& named, thread_id thread,
	uint64 startTime)
{
	for (const NamedThread& entry : named) {
		if (entry.thread == thread && entry.startTime == startTime)
			return &entry;
	}
	return NULL;
}

thread_state StateOf(char kernelState)
{
	switch (kernelState) {
		case 'R': return B_THREAD_RUNNING;
		case 'T':
		case 't': return B_THREAD_SUSPENDED;
		default: return B_THREAD_ASLEEP;
	}
}

// What the kits know beyond the kernel about their own threads.
void AddSpawnedDetails(thread_id id, thread_info* info)
{
	std::shared_ptr<SpawnedThread> thread = find_spawned_thread(id);
	if (thread == nullptr) {
		// A thread without a record, such as the main one, gets stack bounds only when it asks
		// about itself, as pthread_self() names no other thread. Otherwise they stay zero.
		if (id == current_thread_id()) {
			pthread_attr_t attributes;
			if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
				size_t size = 0;
				pthread_attr_getstack(&attributes, &info->stack_base, &size);
				info->stack_end = static_cast<char*>(info->stack_base) + size;
				pthread_attr_destroy(&attributes);
			}
		}
		return;
	}
	std::lock_guard<std::mutex> guard(thread->lock);
	if (thread->state == SpawnedThread::State::kExited)
		return;
	// The kernel sees a thread parked on its record or in the suspend handler's futex as merely
	// asleep, so the record decides.
	if (thread->state == SpawnedThread::State::kSuspended
		|| __atomic_load_n(&thread->suspended, __ATOMIC_ACQUIRE) != 0) {
		info->state = B_THREAD_SUSPENDED;
	}
	// Checked after suspension, so a thread that is both suspended and waiting on a semaphore
	// reports B_THREAD_WAITING.
	sem_id sem = __atomic_load_n(&thread->waitingOn, __ATOMIC_ACQUIRE);
	if (sem >= 0) {
		info->sem = sem;
		info->state = B_THREAD_WAITING;
	}
	// The record's lock keeps the thread (and so its pthread) alive.
	pthread_attr_t attributes;
	if (pthread_getattr_np(thread->handle, &attributes) == 0) {
		size_t size = 0;
		pthread_attr_getstack(&attributes, &info->stack_base, &size);
		info->stack_end = static_cast<char*>(info->stack_base) + size;
		pthread_attr_destroy(&attributes);
	}
}

status_t FillInfo(team_id team, thread_id thread, const std::vector<NamedThread>& named,
	thread_info* info)
{
	TaskStat stat;
	// Reading the stat first leaves the caller's record untouched when the thread is gone.
	if (!read_task_stat(team, thread, &stat))
		return B_BAD_THREAD_ID;
	memset(info, 0, sizeof(*info));
	info->thread = thread;
	info->team = team;
	info->state = StateOf(stat.state);
	info->priority = B_NORMAL_PRIORITY;
	info->sem = -1;
	info->user_time = stat.userTime;
	info->kernel_time = stat.kernelTime;
	const NamedThread* entry = FindNamed(named, thread, stat.startTime);
	if (entry != NULL)
		info->priority = entry->priority;
	// set_named_priority() can create an entry with an empty name; its priority still counts, but
	// the name then comes from the kernel.
	if (entry != NULL && entry->name[0] != '\0')
		memcpy(info->name, entry->name, B_OS_NAME_LENGTH);
	else
		strncpy(info->name, kernel_thread_name(team, thread).c_str(), B_OS_NAME_LENGTH - 1);
	if (team == getpid())
		AddSpawnedDetails(thread, info);
	return B_OK;
}

bool IsOwnThread(thread_id thread)
{
	TaskStat stat;
	return thread > 0 && read_task_stat(getpid(), thread, &stat);
}

// B_OK for a thread of the caller's team, an error otherwise.
status_t CheckOwnThread(thread_id thread)
{
	if (IsOwnThread(thread))
		return B_OK;
	// Tells a living thread of another team from an id that belongs to no thread.
	return team_of_thread(thread) >= 0 ? status_t(B_NOT_ALLOWED) : status_t(B_BAD_THREAD_ID);
}

bool IsTeam(team_id team)
{
	return team > 0 && team_of_thread(team) == team;
}

} // namespace

extern "C" thread_id find_thread(const char* name)
{
	if (name == NULL)
		return current_thread_id();
	team_id team = getpid();
	for (const NamedThread& entry : named_threads(team)) {
		TaskStat stat;
		// The table may still hold threads that have ended. An entry counts only if its thread
		// exists and started when the entry says, so a reused id doesn't answer to the old name.
		if (strcmp(entry.name, name) == 0 && read_task_stat(team, entry.thread, &stat)
			&& stat.startTime == entry.startTime) {
			return entry.thread;
		}
	}
	return B_NAME_NOT_FOUND;
}

extern "C" status_t rename_thread(thread_id thread, const char* newName)
{
	if (newName == NULL)
		return B_BAD_VALUE;
	status_t status = CheckOwnThread(thread);
	if (status != B_OK)
		return status;
	return name_thread(thread, newName);
}

extern "C" int32 set_thread_priority(thread_id thread, int32 newPriority)
{
	status_t status = CheckOwnThread(thread);
	if (status != B_OK)
		return status;
	// Fetched before the change, because success returns the previous priority.
	thread_info info;
	status = get_thread_info(thread, &info);
	if (status != B_OK)
		return status;
	// Out-of-range values are pulled to the nearest bound rather than refused. This updates the
	// table entry alone; no scheduler call is made here.
	status = set_named_priority(thread,
		std::clamp(newPriority, int32(B_LOWEST_ACTIVE_PRIORITY), int32(B_REAL_TIME_PRIORITY)));
	return status != B_OK ? status : info.priority;
}

extern "C" status_t get_thread_info(thread_id thread, thread_info* info)
{
	if (info == NULL)
		return B_BAD_VALUE;
	team_id team = IsOwnThread(thread) ? getpid() : team_of_thread(thread);
	if (team < 0)
		return B_BAD_THREAD_ID;
	return FillInfo(team, thread, named_threads(team), info);
}

extern "C" status_t get_next_thread_info(team_id team, int32* cookie, thread_info* info)
{
	if (cookie == NULL || info == NULL)
		return B_BAD_VALUE;
	if (team == 0)
		team = getpid();
	if (!IsTeam(team))
		return B_BAD_TEAM_ID;
	// The cookie is the last thread returned, so threads that come and go
	// during the walk neither repeat nor shift the others.
	std::vector<NamedThread> named = named_threads(team);
	// Relies on ascending ids: with cookie 120 and threads 118, 120 and 125, the next is 125. A
	// thread that ends before FillInfo() reads it is passed over, and the cookie moves only on
	// success.
	for (thread_id thread : team_threads(team)) {
		if (thread <= *cookie)
			continue;
		if (FillInfo(team, thread, named, info) == B_OK) {
			*cookie = thread;
			return B_OK;
		}
	}
	// Also the normal end of the walk, once no thread lies beyond the cookie.
	return B_BAD_VALUE;
}
