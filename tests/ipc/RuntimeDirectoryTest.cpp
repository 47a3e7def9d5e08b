// The runtime folder: which XDG_RUNTIME_DIR is taken, and what a user is
// told when it is not.
//
// Each case runs in a forked child, since the warnings are given once per
// process. Run as root, the child gets a /tmp of its own (a tmpfs in a
// mount namespace) and becomes uid 65534 before it looks, so that the
// fallback folder of a real user is never touched and "someone else's"
// can be made for it.
#include "ScratchHome.h"

#include "kernel/RuntimeDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace {

constexpr uid_t kNobody = 65534;

struct Outcome {
	status_t status = B_ERROR;
	std::string path;
	std::string errors;
};

bool IsRoot()
{
	return geteuid() == 0;
}

uid_t LookingUser()
{
	return IsRoot() ? kNobody : geteuid();
}

std::string Fallback()
{
	return "/tmp/be-runtime-" + std::to_string(LookingUser());
}

// Everything a child wrote to fd until it closed it; bounded by 10 s.
std::string Drain(int fd)
{
	std::string text;
	char buffer[512];
	struct pollfd entry = { fd, POLLIN, 0 };
	while (poll(&entry, 1, 10000) > 0) {
		ssize_t got = read(fd, buffer, sizeof(buffer));
		if (got <= 0)
			break;
		text.append(buffer, size_t(got));
	}
	return text;
}

[[noreturn]] void RunChild(const std::function<void()>& prepare, int result, int errors)
{
	if (IsRoot()) {
		if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
			|| mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0) {
			_exit(10);
		}
	}
	prepare();
	if (IsRoot() && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
		_exit(11);
	dup2(errors, STDERR_FILENO);
	std::string path;
	status_t status = be::kernel::runtime_directory(&path);
	std::string line = std::to_string(status) + "\n" + path;
	_exit(write(result, line.data(), line.size()) == ssize_t(line.size()) ? 0 : 12);
}

// Runs prepare (as root when the test is, for making folders of other
// users) and then runtime_directory() as the looking user, in a child.
Outcome Look(const std::function<void()>& prepare)
{
	int result[2], errors[2];
	if (pipe(result) != 0 || pipe(errors) != 0)
		return {};
	pid_t child = fork();
	if (child == 0) {
		close(result[0]);
		close(errors[0]);
		RunChild(prepare, result[1], errors[1]);
	}
	close(result[1]);
	close(errors[1]);
	Outcome outcome;
	std::string line = Drain(result[0]);
	outcome.errors = Drain(errors[0]);
	close(result[0]);
	close(errors[0]);
	int status = 0;
	if (waitpid(child, &status, WNOHANG) == 0) {
		kill(child, SIGKILL);
		waitpid(child, &status, 0);
	}
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
		<< "the child failed to set up (status " << status << ")";
	size_t newline = line.find('\n');
	if (newline != std::string::npos) {
		outcome.status = status_t(strtol(line.c_str(), nullptr, 10));
		outcome.path = line.substr(newline + 1);
	}
	return outcome;
}

// A folder for XDG_RUNTIME_DIR, made by the child before it looks.
std::function<void()> RuntimeFolderWithMode(mode_t mode)
{
	return [mode] {
		std::string folder = IsRoot() ? "/tmp/xdg-runtime" : testlib::MakeScratchDir("xdg");
		mkdir(folder.c_str(), 0700);
		if (chown(folder.c_str(), LookingUser(), LookingUser()) != 0 || chmod(folder.c_str(), mode) != 0)
			_exit(13);
		setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
	};
}

} // namespace

TEST(RuntimeDirectoryTest, AFolderOpenToOthersIsRefusedAndTheUserToldWhy)
{
	const struct {
		mode_t mode;
		bool accepted;
	} cases[] = {
		{ 0700, true },
		{ 0777, false },
		{ 01777, false },
		{ 0750, false },
		{ 0701, false },
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(testing::Message() << "mode " << std::oct << test.mode);
		Outcome outcome = Look(RuntimeFolderWithMode(test.mode));
		ASSERT_EQ(outcome.status, B_OK) << outcome.errors;
		if (test.accepted) {
			EXPECT_EQ(outcome.path.substr(outcome.path.size() - 3), "/be");
			EXPECT_NE(outcome.path.find("xdg"), std::string::npos) << outcome.path;
			EXPECT_EQ(outcome.errors, "");
			continue;
		}
		EXPECT_EQ(outcome.path, Fallback());
		char mode[8];
		snprintf(mode, sizeof(mode), "%04o", unsigned(test.mode));
		EXPECT_NE(outcome.errors.find("XDG_RUNTIME_DIR"), std::string::npos) << outcome.errors;
		EXPECT_NE(outcome.errors.find("is open to other users"), std::string::npos) << outcome.errors;
		EXPECT_NE(outcome.errors.find(mode), std::string::npos) << outcome.errors;
		EXPECT_NE(outcome.errors.find(Fallback()), std::string::npos) << outcome.errors;
	}
}

TEST(RuntimeDirectoryTest, AFallbackTakenBySomeoneElseNamesTheOwnerAndTheWayOut)
{
	if (!IsRoot())
		GTEST_SKIP() << "needs root to make a folder of another user in a /tmp of its own";
	Outcome outcome = Look([] {
		unsetenv("XDG_RUNTIME_DIR");
		std::string taken = Fallback();
		if (mkdir(taken.c_str(), 0700) != 0)
			_exit(14);
	});
	EXPECT_EQ(outcome.status, B_PERMISSION_DENIED);
	EXPECT_NE(outcome.errors.find("XDG_RUNTIME_DIR is not set"), std::string::npos)
		<< outcome.errors;
	EXPECT_NE(outcome.errors.find(Fallback() + " is taken"), std::string::npos) << outcome.errors;
	EXPECT_NE(outcome.errors.find("uid 0 (root)"), std::string::npos) << outcome.errors;
	EXPECT_NE(outcome.errors.find("remove it, or set XDG_RUNTIME_DIR"), std::string::npos)
		<< outcome.errors;
}
