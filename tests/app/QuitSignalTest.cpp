// A logout's SIGTERM, or the terminal's SIGHUP, is a quit request to a
// running application: it quits through QuitRequested, as when asked from
// its menu; a second signal ends it as before.
#include <AppDefs.h>
#include <Application.h>

#include "Wait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

class SignalledApp : public BApplication {
public:
	SignalledApp(int journal, bool accept, int raiseInReady = 0)
		: BApplication("application/x-vnd.test-quit-signals"), fJournal(journal), fAccept(accept),
		  fRaiseInReady(raiseInReady) {}

	void ReadyToRun() override
	{
		Note("ready\n");
		if (fRaiseInReady != 0) {
			raise(fRaiseInReady);
			Note("raised\n");
		}
	}
	bool QuitRequested() override
	{
		Note("asked\n");
		return fAccept;
	}

private:
	void Note(const char* text) { (void)!write(fJournal, text, strlen(text)); }
	int fJournal;
	bool fAccept;
	int fRaiseInReady;
};

struct Child {
	pid_t pid = -1;
	int journal = -1;
	std::string seen;

	// Reads the journal until it holds text or the wait runs out.
	bool Saw(const std::string& text)
	{
		return testlib::WaitUntil([&] {
			char buffer[64];
			ssize_t got = read(journal, buffer, sizeof(buffer));
			if (got > 0)
				seen.append(buffer, got);
			return seen.find(text) != std::string::npos;
		});
	}
};

Child StartApp(bool accept, int raiseInReady = 0)
{
	int ends[2];
	EXPECT_EQ(pipe2(ends, O_NONBLOCK), 0);
	Child child;
	child.pid = fork();
	if (child.pid == 0) {
		close(ends[0]);
		SignalledApp* app = new SignalledApp(ends[1], accept, raiseInReady);
		app->Run();
		delete app;
		(void)!write(ends[1], "ended\n", 6);
		_exit(0);
	}
	close(ends[1]);
	child.journal = ends[0];
	return child;
}

class QuitSignal : public ::testing::TestWithParam<int> {};

TEST_P(QuitSignal, IsAQuitRequestToTheApplication)
{
	Child child = StartApp(true);
	ASSERT_TRUE(child.Saw("ready\n")) << child.seen;
	ASSERT_EQ(kill(child.pid, GetParam()), 0);
	EXPECT_TRUE(child.Saw("asked\nended\n")) << child.seen;
	int status = -1;
	ASSERT_TRUE(testlib::WaitForExit(child.pid, &status));
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
	close(child.journal);
}

TEST_P(QuitSignal, ASecondOneEndsAnApplicationThatStays)
{
	Child child = StartApp(false);
	ASSERT_TRUE(child.Saw("ready\n")) << child.seen;
	ASSERT_EQ(kill(child.pid, GetParam()), 0);
	ASSERT_TRUE(child.Saw("asked\n")) << child.seen;
	ASSERT_EQ(kill(child.pid, GetParam()), 0);
	int status = -1;
	ASSERT_TRUE(testlib::WaitForExit(child.pid, &status));
	EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << status;
	EXPECT_EQ(child.seen.find("ended"), std::string::npos);
	close(child.journal);
}

// Caught on the application's own thread in the middle of a hook: the
// hook runs to its end, then the request is handled.
TEST_P(QuitSignal, CaughtDuringAHookIsHandledAfterIt)
{
	Child child = StartApp(true, GetParam());
	EXPECT_TRUE(child.Saw("ready\nraised\nasked\nended\n")) << child.seen;
	int status = -1;
	ASSERT_TRUE(testlib::WaitForExit(child.pid, &status));
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
	close(child.journal);
}

INSTANTIATE_TEST_SUITE_P(LogoutAndHangUp, QuitSignal, ::testing::Values(SIGTERM, SIGHUP),
	[](const auto& info) { return std::string(info.param == SIGTERM ? "Term" : "HangUp"); });

} // namespace
