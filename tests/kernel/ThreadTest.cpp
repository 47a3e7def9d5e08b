/*
 * Checks the thread, time and team calls of the kernel kit, partly against what the kernel itself
 * reports. Thread functions get a struct on the test's stack through their void pointer, so that
 * struct must outlive the thread. A spawned thread stays suspended until resume_thread or
 * wait_for_thread starts it, which lets a test inspect it first; a gate semaphore then holds it
 * inside its function while the test needs it alive. TeamThreads and FindIn turn the cookie walk
 * into a list that can be searched, and changes that take their own time are polled with
 * testlib::WaitUntil.
 */
#include <OS.h>

#include <gtest/gtest.h>

#include "KernelState.h"
#include "Wait.h"

#include <pthread.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Shared between a test and the thread that runs SetFlagAndWait. ran is atomic because both sides
// use it at once; gate must be set before the thread is started.
struct Flag {
	std::atomic<bool> ran{false};
	// With -1 there is no gate and SetFlagAndWait runs straight through; an id from 0 up makes it
	// block.
	sem_id gate = -1;
};

// Sets ran before it blocks, so a test that sees the flag knows that the function has started, not
// that it is already waiting on the gate.
int32 SetFlagAndWait(void* data)
{
	Flag* flag = static_cast<Flag*>(data);
	flag->ran = true;
	if (flag->gate >= 0)
		acquire_sem(flag->gate);
	return 42;
}

// The pointer carries the number itself and is not dereferenced: NULL gives 0, and intptr_t(-1234)
// comes back as -1234.
int32 ReturnArgument(void* data)
{
	return int32(reinterpret_cast<intptr_t>(data));
}

// exit_thread ends the thread with 7, so an exit value of 1 would mean that it had returned.
int32 ExitEarly(void*)
{
	exit_thread(7);
	return 1;
}

// Follows the cookie until the walk refuses to go on. The end must be reported as B_BAD_VALUE, and
// asking again with the spent cookie must give the same answer. Team 0 stands for the caller's own
// team.
std::vector<thread_info> TeamThreads(team_id team)
{
	std::vector<thread_info> threads;
	int32 cookie = 0;
	thread_info info;
	status_t status;
	while ((status = get_next_thread_info(team, &cookie, &info)) == B_OK)
		threads.push_back(info);
	EXPECT_EQ(status, B_BAD_VALUE);
	EXPECT_EQ(get_next_thread_info(team, &cookie, &info), B_BAD_VALUE);
	return threads;
}

// The result points into the given vector and is valid until that vector is changed or destroyed;
// NULL means that the id is not listed.
const thread_info* FindIn(const std::vector<thread_info>& threads, thread_id id)
{
	for (const thread_info& info : threads) {
		if (info.thread == id)
			return &info;
	}
	return NULL;
}

TEST(ThreadTest, SpawnedThreadsWaitForResume)
{
	Flag flag;
	thread_id thread = spawn_thread(SetFlagAndWait, "sleeper", B_NORMAL_PRIORITY, &flag);
	ASSERT_GT(thread, 0);
	EXPECT_NE(thread, find_thread(NULL));
	// Asleep at its start, the thread cannot have run its function.
	ASSERT_TRUE(testlib::WaitUntil([&] { return testlib::KernelState(thread) == 'S'; }))
		<< "the new thread is in state " << testlib::KernelState(thread);
	EXPECT_FALSE(flag.ran.load());
	thread_info info;
	ASSERT_EQ(get_thread_info(thread, &info), B_OK);
	EXPECT_EQ(info.state, B_THREAD_SUSPENDED);
	EXPECT_EQ(info.team, getpid());
	EXPECT_STREQ(info.name, "sleeper");

	EXPECT_EQ(resume_thread(thread), B_OK);
	status_t exitValue = 0;
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_TRUE(flag.ran.load());
	EXPECT_EQ(exitValue, 42);
	// The first wait collects the exit value and gives up the id, so from here on the thread is
	// unknown.
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_BAD_THREAD_ID);
	EXPECT_EQ(get_thread_info(thread, &info), B_BAD_THREAD_ID);
}

TEST(ThreadTest, WaitStartsASuspendedThreadAndReturnsItsValue)
{
	// Left suspended on purpose: wait_for_thread has to start the thread itself, or it would have
	// nothing to wait for.
	thread_id thread = spawn_thread(ReturnArgument, "returner", B_NORMAL_PRIORITY,
		reinterpret_cast<void*>(intptr_t(-1234)));
	status_t exitValue = 0;
	ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(exitValue, -1234);

	thread = spawn_thread(ExitEarly, "exiter", B_NORMAL_PRIORITY, NULL);
	ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(exitValue, 7);

	EXPECT_EQ(spawn_thread(NULL, "none", B_NORMAL_PRIORITY, NULL), B_BAD_VALUE);
	EXPECT_EQ(resume_thread(-5), B_BAD_THREAD_ID);
	// Linux hands out thread ids up to 4194304 at most, so no thread can have this one.
	EXPECT_EQ(wait_for_thread(999999999, &exitValue), B_BAD_THREAD_ID);
}

TEST(ThreadTest, ResumingARunningThreadIsAnError)
{
	Flag flag;
	// The gate keeps the thread alive over both resume calls. If it could finish in between, the
	// second call might meet an ended thread instead of a running one.
	flag.gate = create_sem(0, "gate");
	thread_id thread = spawn_thread(SetFlagAndWait, "runner", B_NORMAL_PRIORITY, &flag);
	ASSERT_EQ(resume_thread(thread), B_OK);
	EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_STATE);
	release_sem(flag.gate);
	EXPECT_EQ(wait_for_thread(thread, NULL), B_OK);
	delete_sem(flag.gate);
}

TEST(ThreadTest, FindThreadByName)
{
	// The kit's thread ids are the kernel's, which is why other tests can use getpid() as the id
	// of the main thread.
	EXPECT_EQ(find_thread(NULL), gettid());
	Flag flag;
	flag.gate = create_sem(0, "gate");
	thread_id thread = spawn_thread(SetFlagAndWait, "w>Findable", B_NORMAL_PRIORITY, &flag);
	// The thread is still suspended, so its name must be known from the spawn on, not from its
	// first run.
	EXPECT_EQ(find_thread("w>Findable"), thread);
	// Names are compared whole; the beginning of one is no match.
	EXPECT_EQ(find_thread("w>Find"), B_NAME_NOT_FOUND);
	ASSERT_EQ(rename_thread(thread, "w>Renamed"), B_OK);
	EXPECT_EQ(find_thread("w>Findable"), B_NAME_NOT_FOUND);
	EXPECT_EQ(find_thread("w>Renamed"), thread);
	resume_thread(thread);
	release_sem(flag.gate);
	wait_for_thread(thread, NULL);
	EXPECT_EQ(find_thread("w>Renamed"), B_NAME_NOT_FOUND);
	delete_sem(flag.gate);
}

TEST(ThreadTest, NamesAreCutTo31Bytes)
{
	const std::string longName = "w>A folder whose name goes on and on and on";
	thread_id thread = spawn_thread(ReturnArgument, longName.c_str(), B_NORMAL_PRIORITY, NULL);
	thread_info info;
	ASSERT_EQ(get_thread_info(thread, &info), B_OK);
	// The long name has 43 bytes; the 31 that are kept end in "goes on a", and the 32nd byte of
	// the field holds the terminator.
	EXPECT_EQ(std::string(info.name), longName.substr(0, B_OS_NAME_LENGTH - 1));
	const std::string other = "0123456789012345678901234567890123456789";
	ASSERT_EQ(rename_thread(thread, other.c_str()), B_OK);
	ASSERT_EQ(get_thread_info(thread, &info), B_OK);
	EXPECT_EQ(std::string(info.name), other.substr(0, 31));
	EXPECT_EQ(find_thread(other.substr(0, 31).c_str()), thread);
	// The kernel's own name (for debuggers) gets what fits in 15 bytes.
	char kernelName[16] = "";
	std::string comm = "/proc/self/task/" + std::to_string(thread) + "/comm";
	FILE* file = fopen(comm.c_str(), "r");
	ASSERT_NE(file, nullptr);
	// fgets stores at most 15 bytes and a terminator here, so the newline in comm stays unread
	// when the name fills all 15, as "012345678901234" does.
	ASSERT_NE(fgets(kernelName, sizeof(kernelName), file), nullptr);
	fclose(file);
	EXPECT_EQ(std::string(kernelName).substr(0, 15), other.substr(0, 15));
	EXPECT_EQ(rename_thread(thread, NULL), B_BAD_VALUE);
	EXPECT_EQ(rename_thread(999999999, "x"), B_BAD_THREAD_ID);
	// The thread has been suspended all along, which kept its names readable; this wait starts it
	// and lets it end.
	wait_for_thread(thread, NULL);
}

TEST(ThreadTest, WalkListsTheTeamsThreads)
{
	Flag flag;
	flag.gate = create_sem(0, "gate");
	thread_id spawned = spawn_thread(SetFlagAndWait, "walked", B_DISPLAY_PRIORITY, &flag);
	// A thread the kits did not start keeps the kernel's name.
	std::atomic<bool> stop{false};
	// Holds -1 until the plain thread stores its id. That thread sets its name first, so once the
	// id is seen the name is in place for the walk.
	std::atomic<thread_id> foreign{-1};
	std::thread plain([&] {
		pthread_setname_np(pthread_self(), "plainworker");
		foreign = find_thread(NULL);
		while (!stop)
			snooze(1000);
	});
	ASSERT_TRUE(testlib::WaitUntil([&] { return foreign >= 0; })) << "the plain thread never ran";

	std::vector<thread_info> threads = TeamThreads(0);
	// The test starts and ends no thread between the two walks, so both ways of naming the own
	// team must give the same number.
	EXPECT_EQ(TeamThreads(getpid()).size(), threads.size());
	const thread_info* main = FindIn(threads, getpid());
	ASSERT_NE(main, nullptr);
	EXPECT_STREQ(main->name, std::string(program_invocation_short_name).substr(0, 31).c_str());
	const thread_info* walked = FindIn(threads, spawned);
	ASSERT_NE(walked, nullptr);
	EXPECT_STREQ(walked->name, "walked");
	EXPECT_EQ(walked->priority, B_DISPLAY_PRIORITY);
	EXPECT_EQ(walked->team, getpid());
	const thread_info* plainInfo = FindIn(threads, foreign);
	ASSERT_NE(plainInfo, nullptr);
	EXPECT_STREQ(plainInfo->name, "plainworker");
	for (const thread_info& info : threads)
		EXPECT_EQ(info.team, getpid());

	stop = true;
	plain.join();
	resume_thread(spawned);
	release_sem(flag.gate);
	wait_for_thread(spawned, NULL);
	// Refilling the vector makes main, walked and plainInfo stale; they must not be used below
	// this point.
	threads = TeamThreads(0);
	EXPECT_EQ(FindIn(threads, spawned), nullptr);

	int32 cookie = 0;
	thread_info info;
	EXPECT_EQ(get_next_thread_info(999999999, &cookie, &info), B_BAD_TEAM_ID);
	delete_sem(flag.gate);
}

// Nothing named yet (each case runs in a process of its own): the main
// thread still shows the program's whole name, not the kernel's 15 bytes
// of it, and find_thread() knows it.
TEST(ThreadTest, MainThreadHasTheProgramsNameBeforeAnythingIsNamed)
{
	std::string program = std::string(program_invocation_short_name).substr(0, 31);
	ASSERT_GT(program.size(), 15u) << "the test needs a name longer than the kernel keeps";
	thread_info info;
	ASSERT_EQ(get_thread_info(getpid(), &info), B_OK);
	EXPECT_STREQ(info.name, program.c_str());
	EXPECT_EQ(find_thread(program.c_str()), getpid());
}

TEST(ThreadTest, MainThreadRenameIsSeen)
{
	thread_info before;
	// Keeps the old name so that it can be put back at the end, as the main thread lives on after
	// the test body.
	ASSERT_EQ(get_thread_info(getpid(), &before), B_OK);
	ASSERT_EQ(rename_thread(find_thread(NULL), "main under test"), B_OK);
	thread_info info;
	ASSERT_EQ(get_thread_info(getpid(), &info), B_OK);
	EXPECT_STREQ(info.name, "main under test");
	EXPECT_NE(info.stack_base, nullptr);
	// stack_base is the low address and stack_end the high one.
	EXPECT_GT(static_cast<char*>(info.stack_end), static_cast<char*>(info.stack_base));
	rename_thread(getpid(), before.name);
}

TEST(ThreadTest, PriorityIsKept)
{
	thread_id thread = spawn_thread(ReturnArgument, "prioritised", B_LOW_PRIORITY, NULL);
	// On success the call returns the priority it replaces, not B_OK.
	EXPECT_EQ(set_thread_priority(thread, B_URGENT_DISPLAY_PRIORITY), B_LOW_PRIORITY);
	thread_info info;
	ASSERT_EQ(get_thread_info(thread, &info), B_OK);
	EXPECT_EQ(info.priority, B_URGENT_DISPLAY_PRIORITY);
	wait_for_thread(thread, NULL);
}

TEST(ThreadTest, KillEndsABlockedThread)
{
	Flag flag;
	flag.gate = create_sem(0, "never released");
	thread_id thread = spawn_thread(SetFlagAndWait, "victim", B_NORMAL_PRIORITY, &flag);
	resume_thread(thread);
	// ran tells that the function has started. The second poll, for B_THREAD_WAITING, makes sure
	// that the kill meets a thread blocked in acquire_sem.
	ASSERT_TRUE(testlib::WaitUntil([&] { return flag.ran.load(); })) << "the thread never ran";
	thread_info info;
	EXPECT_TRUE(testlib::WaitUntil([&] {
		return get_thread_info(thread, &info) == B_OK && info.state == B_THREAD_WAITING;
	})) << "the thread never waited: state " << info.state;
	EXPECT_EQ(info.sem, flag.gate);
	EXPECT_EQ(kill_thread(thread), B_OK);
	status_t exitValue = 0;
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	// B_INTERRUPTED marks the kill; 42 would mean that the function had returned by itself.
	EXPECT_EQ(exitValue, B_INTERRUPTED);
	EXPECT_EQ(kill_thread(thread), B_BAD_THREAD_ID);
	delete_sem(flag.gate);
}

// The test reads ticks and sets stop while Tick is running on them, so both are atomic.
struct Ticker {
	std::atomic<int64> ticks{0};
	std::atomic<bool> stop{false};
};

int32 Tick(void* data)
{
	Ticker* ticker = static_cast<Ticker*>(data);
	while (!ticker->stop)
		ticker->ticks++;
	return 0;
}

TEST(ThreadTest, SuspendStopsARunningThreadUntilResumed)
{
	Ticker suspended, control;
	thread_id thread = spawn_thread(Tick, "ticker", B_NORMAL_PRIORITY, &suspended);
	ASSERT_EQ(resume_thread(thread), B_OK);
	ASSERT_TRUE(testlib::WaitUntil([&] { return suspended.ticks >= 1000; })) << "it never ticked";
	ASSERT_EQ(suspend_thread(thread), B_OK);
	thread_info info;
	ASSERT_EQ(get_thread_info(thread, &info), B_OK);
	EXPECT_EQ(info.state, B_THREAD_SUSPENDED);
	// The signal lands at once or very soon: the thread then sleeps.
	ASSERT_TRUE(testlib::WaitUntil([&] { return testlib::KernelState(thread) == 'S'; }))
		<< "the suspended thread is in state " << testlib::KernelState(thread);
	// Read after the kernel shows the thread asleep; taken sooner, a last tick could still follow
	// and break the comparison below.
	int64 stopped = suspended.ticks;
	// A thread left running counts on meanwhile; the suspended one must not.
	thread_id other = spawn_thread(Tick, "control", B_NORMAL_PRIORITY, &control);
	ASSERT_EQ(resume_thread(other), B_OK);
	// The control thread's million ticks serve as the measure of time: a ticker that was not
	// really suspended would have counted on meanwhile.
	ASSERT_TRUE(testlib::WaitUntil([&] { return control.ticks >= 1000000; }))
		<< "the control thread never got going";
	EXPECT_EQ(suspended.ticks.load(), stopped);
	ASSERT_EQ(resume_thread(thread), B_OK);
	EXPECT_TRUE(testlib::WaitUntil([&] { return suspended.ticks > stopped; }))
		<< "the resumed thread never ticked again";
	// Both loops must be told to end before the waits, which would otherwise not return.
	suspended.stop = control.stop = true;
	EXPECT_EQ(wait_for_thread(thread, NULL), B_OK);
	EXPECT_EQ(wait_for_thread(other, NULL), B_OK);
}

TEST(TimeTest, SnoozeAndSystemTime)
{
	bigtime_t start = system_time();
	EXPECT_GT(start, 0);
	EXPECT_EQ(snooze(15000), B_OK);
	bigtime_t slept = system_time() - start;
	// Sleeps are checked against a lower bound alone, since a busy machine may wake the thread
	// late.
	EXPECT_GE(slept, 15000);
	start = system_time();
	EXPECT_EQ(snooze_until(start + 10000, B_SYSTEM_TIMEBASE), B_OK);
	EXPECT_GE(system_time(), start + 10000);
	// Both clocks give whole seconds and are read one after the other, so they may differ by one
	// when a second passes in between.
	EXPECT_NEAR(double(real_time_clock()), double(time(NULL)), 2.0);
}

TEST(TeamTest, OwnTeamInfo)
{
	team_info info;
	ASSERT_EQ(get_team_info(0, &info), B_OK);
	EXPECT_EQ(info.team, getpid());
	EXPECT_GE(info.thread_count, 1);
	EXPECT_GE(info.argc, 1);
	EXPECT_NE(strstr(info.args, program_invocation_short_name), nullptr);
	EXPECT_GE(info.image_count, 2);  // the program and libbe at least
	EXPECT_EQ(info.uid, getuid());
	EXPECT_EQ(get_team_info(999999999, &info), B_BAD_TEAM_ID);
}

} // namespace
