// OS.h - the Kernel Kit: teams, threads, semaphores and time.
//
// A team is a process (its id is the process id) and a thread is a kernel
// thread (its id is the kernel's thread id). Thread names are up to
// B_OS_NAME_LENGTH - 1 bytes and can be read from any team of the user.
#ifndef _OS_H
#define _OS_H

#include <SupportDefs.h>

#ifdef __cplusplus
extern "C" {
#endif

#define B_OS_NAME_LENGTH 32
#define B_PAGE_SIZE 4096
#define B_INFINITE_TIMEOUT (9223372036854775807LL)

typedef int32 area_id;
typedef int32 port_id;
typedef int32 sem_id;
typedef int32 team_id;
typedef int32 thread_id;
typedef int32 image_id;

// Flags of acquire_sem_etc and release_sem_etc.
enum {
	B_CAN_INTERRUPT = 0x01,
	B_DO_NOT_RESCHEDULE = 0x02,
	B_CHECK_PERMISSION = 0x04,
	B_RELATIVE_TIMEOUT = 0x08,
	B_TIMEOUT = B_RELATIVE_TIMEOUT,
	B_ABSOLUTE_TIMEOUT = 0x10
};

// ---- time

// Microseconds since an arbitrary start (the boot), never going back.
bigtime_t system_time(void);
// Sleeps for the given number of microseconds.
status_t snooze(bigtime_t microseconds);
// Sleeps until system_time() reaches the given time.
status_t snooze_until(bigtime_t time, int timeBase);
enum { B_SYSTEM_TIMEBASE = 0 };
// Seconds since 1970 (wall clock).
uint32 real_time_clock(void);
bigtime_t real_time_clock_usecs(void);

// ---- threads

typedef int32 (*thread_func)(void* data);
#define thread_entry thread_func

enum {
	B_IDLE_PRIORITY = 0,
	B_LOWEST_ACTIVE_PRIORITY = 1,
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_DISPLAY_PRIORITY = 100,
	B_URGENT_PRIORITY = 110,
	B_REAL_TIME_PRIORITY = 120
};

typedef enum {
	B_THREAD_RUNNING = 1,
	B_THREAD_READY,
	B_THREAD_RECEIVING,
	B_THREAD_ASLEEP,
	B_THREAD_SUSPENDED,
	B_THREAD_WAITING
} thread_state;

typedef struct {
	thread_id thread;
	team_id team;
	char name[B_OS_NAME_LENGTH];
	thread_state state;
	int32 priority;
	sem_id sem;
	bigtime_t user_time;
	bigtime_t kernel_time;
	void* stack_base;
	void* stack_end;
} thread_info;

// The new thread does not run until resume_thread() (or wait_for_thread())
// starts it. A NULL name gives "unnamed thread".
thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
// Stops a thread started with spawn_thread() where it stands, until
// resume_thread().
status_t suspend_thread(thread_id thread);
// Starts the thread if it is still suspended, waits for it to end and
// stores the value it returned (or passed to exit_thread).
status_t wait_for_thread(thread_id thread, status_t* exitValue);
void exit_thread(status_t status);
// Ends a thread of the caller's team at its next blocking call; waiting
// for it then gives B_INTERRUPTED as its exit value.
status_t kill_thread(thread_id thread);
// NULL: the calling thread; otherwise the thread of the caller's team with
// that name, or B_NAME_NOT_FOUND.
thread_id find_thread(const char* name);
status_t rename_thread(thread_id thread, const char* newName);
// Returns the previous priority, or an error.
int32 set_thread_priority(thread_id thread, int32 newPriority);
status_t get_thread_info(thread_id thread, thread_info* info);
// Walks the threads of a team (0: the caller's): cookie starts at 0, the
// walk ends with B_BAD_VALUE.
status_t get_next_thread_info(team_id team, int32* cookie, thread_info* info);

// ---- teams

#define B_SYSTEM_TEAM 1

typedef struct {
	team_id team;
	int32 thread_count;
	int32 image_count;
	int32 area_count;
	thread_id debugger_nub_thread;
	port_id debugger_nub_port;
	int32 argc;
	char args[64];
	uid_t uid;
	gid_t gid;
} team_info;

// team 0: the caller's team.
status_t get_team_info(team_id team, team_info* info);
status_t kill_team(team_id team);

// ---- semaphores

typedef struct {
	sem_id sem;
	team_id team;
	char name[B_OS_NAME_LENGTH];
	int32 count;
	thread_id latest_holder;
} sem_info;

sem_id create_sem(int32 count, const char* name);
// Wakes every waiter with B_BAD_SEM_ID.
status_t delete_sem(sem_id sem);
status_t acquire_sem(sem_id sem);
// With B_RELATIVE_TIMEOUT (timeout in microseconds from now) or
// B_ABSOLUTE_TIMEOUT (a system_time()): B_TIMED_OUT when it passes, or
// B_WOULD_BLOCK for a relative timeout of 0 that cannot be met at once.
status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout);
status_t release_sem(sem_id sem);
status_t release_sem_etc(sem_id sem, int32 count, uint32 flags);
// The count; negative: the number of units waited for.
status_t get_sem_count(sem_id sem, int32* count);
status_t get_sem_info(sem_id sem, sem_info* info);

// ---- debugging

// Reports the message and stops the team (with a core dump when allowed).
void debugger(const char* message);

#ifdef __cplusplus
}
#endif

#endif // _OS_H
