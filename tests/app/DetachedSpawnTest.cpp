// Starting a program detached: the caller learns the new team, or why the
// exec failed, and the program is neither its child nor in its session.
#include "app/DetachedSpawn.h"

#include <gtest/gtest.h>

#include "ScratchHome.h"
#include "Wait.h"

#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

// Both outcomes of spawn_detached() are tried with real files, using requests whose first argument
// is the program's own path. The success case starts a sleep, examines it from outside through
// /proc, its session and waitpid(), then kills it. The failure case expects a matching error and
// an untouched team.
be::app::SpawnRequest Request(const std::string& path, const std::string& argument = "")
{
	be::app::SpawnRequest request;
	request.path = path;
	request.arguments = { path };
	if (!argument.empty())
		request.arguments.push_back(argument);
	return request;
}

} // namespace

TEST(DetachedSpawn, TheNewTeamRunsOnItsOwn)
{
	team_id team = -1;
	ASSERT_EQ(be::app::spawn_detached(Request("/bin/sleep", "30"), &team), B_OK);
	ASSERT_GT(team, 0);
	EXPECT_TRUE(testlib::WaitUntil([&] {
		char target[64] = "";
		std::string link = "/proc/" + std::to_string(team) + "/exe";
		// readlink() adds no terminating zero, so the string below is built from the returned
		// length.
		ssize_t length = readlink(link.c_str(), target, sizeof(target) - 1);
		return length > 0 && std::string(target, size_t(length)).find("sleep") != std::string::npos;
	})) << "team " << team << " never became sleep";
	EXPECT_NE(getsid(team), getsid(0)) << "not in the caller's session";
	// WNOHANG keeps a wrong result quick: for a running child this returns 0 at once instead of
	// waiting for the sleep to end.
	EXPECT_EQ(waitpid(team, nullptr, WNOHANG), -1) << "not the caller's child";
	EXPECT_EQ(errno, ECHILD);
	kill(team, SIGKILL);
}

TEST(DetachedSpawn, AFailedExecGivesItsError)
{
	std::string folder = testlib::MakeScratchDir("spawn");
	std::string plain = folder + "/plain";
	std::ofstream(plain) << "not a program\n";
	// Without any execute bit the exec is refused, even for root.
	chmod(plain.c_str(), 0644);
	struct {
		std::string path;
		status_t status;
	} cases[] = {
		{ folder + "/missing", B_ENTRY_NOT_FOUND },
		{ plain, B_PERMISSION_DENIED },
	};
	for (const auto& test : cases) {
		team_id team = -1;
		EXPECT_EQ(be::app::spawn_detached(Request(test.path), &team), test.status) << test.path;
		EXPECT_EQ(team, -1) << test.path;
	}
}
