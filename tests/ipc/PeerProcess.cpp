/*
 * Runs a test peer as a child process and talks to it over pipes. The constructor forks and
 * executes it, ReadLine() cuts its output into lines, and Finish() closes its input and then reaps
 * it. The destructor calls Finish() too, which does nothing more once the pid is cleared.
 */
#include "PeerProcess.h"

#include "ScratchHome.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

PeerProcess::PeerProcess(const std::vector<std::string>& arguments)
{
	static std::atomic<int> counter{0};
	fErrorPath = testlib::ScratchHome() + "/peer-stderr-" + std::to_string(counter++);
	std::string program = testlib::BuiltProgram("test_ipc_peer");
	int input[2], output[2];
	// The dup2() copies lose the close-on-exec flag and survive execv(), the originals do not.
	// Otherwise the peer would keep the write end of its own input and never see it close.
	if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
		abort();
	fPid = fork();
	if (fPid == 0) {
		int error = open(fErrorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		dup2(input[0], STDIN_FILENO);
		dup2(output[1], STDOUT_FILENO);
		dup2(error, STDERR_FILENO);
		std::vector<char*> argv;
		argv.push_back(program.data());
		for (const std::string& argument : arguments)
			argv.push_back(const_cast<char*>(argument.c_str()));
		argv.push_back(nullptr);
		execv(program.c_str(), argv.data());
		_exit(127);
	}
	close(input[0]);
	close(output[1]);
	fInput = input[1];
	fOutput = output[0];
}

PeerProcess::~PeerProcess()
{
	Finish();
	if (fOutput >= 0)
		close(fOutput);
}

// Bytes after the line stay in fPending for the next call: having read "won\nab", it returns "won"
// and keeps "ab". Each read gets a fresh deadline, and only a missed one is a test failure; the
// end of output just gives an empty string.
std::string PeerProcess::ReadLine()
{
	for (;;) {
		size_t end = fPending.find('\n');
		if (end != std::string::npos) {
			std::string line = fPending.substr(0, end);
			fPending.erase(0, end + 1);
			return line;
		}
		char buffer[256];
		auto deadline = std::chrono::steady_clock::now() + testlib::kWaitTimeout;
		if (!testlib::ReadableBy(fOutput, deadline)) {
			ADD_FAILURE() << "the peer printed no line within " << testlib::kWaitTimeout.count()
						  << " ms";
			return std::string();
		}
		ssize_t got = read(fOutput, buffer, sizeof(buffer));
		if (got <= 0)
			return std::string();
		fPending.append(buffer, size_t(got));
	}
}

bool PeerProcess::WaitReady()
{
	return ReadLine() == "ready " + std::to_string(fPid);
}

std::string PeerProcess::ErrorOutput() const
{
	std::ifstream file(fErrorPath);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

int PeerProcess::Finish()
{
	if (fPid < 0)
		return -1;
	if (fInput >= 0) {
		close(fInput);
		fInput = -1;
	}
	int status = 0;
	bool ended = testlib::ReapWithin(fPid, &status);
	EXPECT_TRUE(ended) << "the peer did not end when its input closed";
	fPid = -1;
	return status;
}

void PeerProcess::Kill()
{
	if (fPid > 0)
		kill(fPid, SIGKILL);
}
