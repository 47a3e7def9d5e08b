// fork() while other threads use the kernel kit: the child must find every
// table of the kit usable (no lock held by a thread the child does not
// have, no entry half made) and its own threads, names and semaphores work.
#include <OS.h>

#include <gtest/gtest.h>

#include "Wait.h"

#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

int32 ReturnSeven(void*)
{
	return 7;
}

// What a forked child does with the kit; its exit status says how far it got.
int ChildUsesTheKit()
{
	sem_id sem = create_sem(0, "child");
	if (sem < 0 || release_sem(sem) != B_OK || acquire_sem(sem) != B_OK || delete_sem(sem) != B_OK)
		return 10;
	thread_id thread = spawn_thread(ReturnSeven, "child thread", B_NORMAL_PRIORITY, nullptr);
	status_t result = 0;
	if (thread < 0 || resume_thread(thread) != B_OK || wait_for_thread(thread, &result) != B_OK
		|| result != 7)
		return 11;
	if (rename_thread(find_thread(nullptr), "forked") != B_OK)
		return 12;
	thread_info info;
	if (get_thread_info(find_thread(nullptr), &info) != B_OK || strcmp(info.name, "forked") != 0)
		return 13;
	return 0;
}

} // namespace

TEST(Fork, TheChildUsesThreadsNamesAndSemaphoresWhileTheParentsThreadsBusyThem)
{
#if defined(__SANITIZE_ADDRESS__)
	GTEST_SKIP() << "ASan's allocator keeps its lock across fork: a child forked while another "
					"thread allocates waits for it for ever (glibc's malloc does not)";
#elif defined(__SANITIZE_THREAD__)
	GTEST_SKIP() << "ThreadSanitizer ends a child of a threaded team that starts a thread";
#endif
	std::atomic<bool> stop{false};
	std::vector<std::thread> busy;
	for (int i = 0; i < 2; i++) {
		busy.emplace_back([&] {
			while (!stop)
				delete_sem(create_sem(1, "busy"));
		});
		busy.emplace_back([&, i] {
			while (!stop) {
				thread_id thread = spawn_thread(ReturnSeven, "busy", B_NORMAL_PRIORITY, nullptr);
				rename_thread(thread, i == 0 ? "busy one" : "busy two");
				resume_thread(thread);
				wait_for_thread(thread, nullptr);
			}
		});
	}
	for (int round = 0; round < 200 && !HasFailure(); round++) {
		pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0)
			_exit(ChildUsesTheKit());
		int status = 0;
		if (!testlib::ReapWithin(child, &status, std::chrono::seconds(10))) {
			ADD_FAILURE() << "round " << round << ": the forked child hung using the kit";
			break;
		}
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
			<< "round " << round << ": the child ended with status " << status;
	}
	stop = true;
	for (std::thread& thread : busy)
		thread.join();
}
