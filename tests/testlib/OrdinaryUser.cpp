/*
 * Runs a test's checks in a forked child without root's rights and turns the way the child ended
 * into a result of the parent's test. The child records its gtest results in its own memory, so
 * the exit code is what carries the verdict back: RunChild chooses a ChildExit value and
 * AsOrdinaryUser translates it into a failure or a plain return.
 */
#include "OrdinaryUser.h"

#include "ScratchHome.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <grp.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testlib {

namespace {

constexpr uid_t kNobody = 65534;

enum ChildExit { kChecksPassed = 0, kChecksFailed = 1, kCouldNotDrop = 2, kThrew = 3 };

// Counts failures from the given part on. With 3 parts before the fork and 5 after, it looks at 3
// and 4, so earlier failures are not blamed on the checks.
int FailedParts(int from)
{
	const testing::TestResult* result
		= testing::UnitTest::GetInstance()->current_test_info()->result();
	int failed = 0;
	for (int i = from; i < result->total_part_count(); i++)
		failed += result->GetTestPartResult(i).failed() ? 1 : 0;
	return failed;
}

int PartCount()
{
	return testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

bool BecomeOrdinaryUser()
{
	if (geteuid() != 0)
		return true;
	// The user id goes last, because without root's rights the process could no longer change its
	// groups.
	return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0
		&& geteuid() == kNobody;
}

[[noreturn]] void RunChild(const std::function<void()>& checks, int partsBefore)
{
	int code = kChecksPassed;
	if (!BecomeOrdinaryUser()) {
		fprintf(stderr, "cannot become uid %u: %s\n", unsigned(kNobody), strerror(errno));
		code = kCouldNotDrop;
	} else {
		try {
			checks();
			code = FailedParts(partsBefore) > 0 ? kChecksFailed : kChecksPassed;
		} catch (...) {
			fprintf(stderr, "the checks threw an exception\n");
			code = kThrew;
		}
	}
	// _exit does not flush stdio, so messages still in the buffers would be lost.
	fflush(stdout);
	fflush(stderr);
	_exit(code);
}

} // namespace

uid_t OrdinaryUserId()
{
	return geteuid() == 0 ? kNobody : geteuid();
}

std::string MakeOrdinaryUserDir(const std::string& tag)
{
	std::string path = MakeScratchDir(tag);
	if (geteuid() == 0) {
		// mkdtemp made the home accessible to its owner alone; 0711 lets the other user pass
		// through to a path it knows.
		chmod(ScratchHome().c_str(), 0711);
		if (chown(path.c_str(), kNobody, kNobody) != 0)
			ADD_FAILURE() << "chown " << path << ": " << strerror(errno);
	}
	return path;
}

void AsOrdinaryUser(const std::function<void()>& checks, int timeoutSeconds)
{
	// Text still buffered at the fork would be copied into the child and printed twice.
	fflush(stdout);
	fflush(stderr);
	int partsBefore = PartCount();
	pid_t child = fork();
	ASSERT_GE(child, 0) << "fork: " << strerror(errno);
	if (child == 0)
		RunChild(checks, partsBefore);
	int status = 0;
	if (!ReapWithin(child, &status, std::chrono::seconds(timeoutSeconds))) {
		FAIL() << "the checks as uid " << OrdinaryUserId() << " did not end within "
			   << timeoutSeconds << " s";
	}
	if (WIFSIGNALED(status))
		FAIL() << "the checks as uid " << OrdinaryUserId() << " died of signal " << WTERMSIG(status);
	ASSERT_TRUE(WIFEXITED(status));
	switch (WEXITSTATUS(status)) {
		case kChecksPassed:
			return;
		case kChecksFailed:
			FAIL() << "the checks as uid " << OrdinaryUserId() << " failed (their failures are above)";
		case kCouldNotDrop:
			FAIL() << "could not become uid " << OrdinaryUserId();
		default:
			FAIL() << "the checks as uid " << OrdinaryUserId() << " ended with status "
				   << WEXITSTATUS(status);
	}
}

} // namespace testlib
