// Thread names seen from another team: a real second process, told what
// to do through a pipe.
#include <OS.h>

#include <gtest/gtest.h>

#include <ScratchHome.h>
#include <Wait.h>

#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs a helper program as a second process and checks what the thread calls in this process
// report about it. Peer ties the helper's stdin and stdout to two pipes, and Ask does one round
// trip over them: a command line out, a number back. Between commands the tests look at the helper
// from outside, with Walk taking a snapshot of a team's threads and NameIn picking one name out of
// it. Each test has its own Peer, whose destructor kills and reaps the helper if Kill has not
// already done so.
class Peer {
public:
	explicit Peer(const std::string& program)
	{
		int toPeer[2], fromPeer[2];
		if (pipe(toPeer) != 0 || pipe(fromPeer) != 0)
			return;
		fPid = fork();
		if (fPid == 0) {
			dup2(toPeer[0], STDIN_FILENO);
			dup2(fromPeer[1], STDOUT_FILENO);
			close(toPeer[1]);
			close(fromPeer[0]);
			// Returns only on failure; _exit then ends the child without flushing stdio buffers
			// copied from the test process.
			execl(program.c_str(), program.c_str(), (char*)NULL);
			_exit(127);
		}
		close(toPeer[0]);
		// While this process kept its own copy of the write end, a dead peer would never show up
		// as end of file in Ask.
		close(fromPeer[1]);
		fIn = fdopen(toPeer[1], "w");
		fOut = fdopen(fromPeer[0], "r");
	}

	~Peer()
	{
		if (fIn != NULL)
			fclose(fIn);
		if (fOut != NULL)
			fclose(fOut);
		if (fPid > 0) {
			kill(fPid, SIGKILL);
			waitpid(fPid, NULL, 0);
		}
	}

	pid_t Pid() const { return fPid; }

	// Returns the number on the peer's reply line, or -1 on timeout or end of file. The wait
	// watches the descriptor, not stdio's buffer, so each command must get exactly one line back.
	int Ask(const std::string& command)
	{
		fprintf(fIn, "%s\n", command.c_str());
		// A stream on a pipe is fully buffered, so without the flush the command would stay here
		// and the wait would time out.
		fflush(fIn);
		char line[64];
		auto deadline = std::chrono::steady_clock::now() + testlib::kWaitTimeout;
		if (!testlib::ReadableBy(fileno(fOut), deadline)) {
			ADD_FAILURE() << "the peer did not answer \"" << command << "\"";
			return -1;
		}
		if (fgets(line, sizeof(line), fOut) == NULL)
			return -1;
		return atoi(line);
	}

	// Ends the peer without letting it clean up, as a crash would.
	void Kill()
	{
		kill(fPid, SIGKILL);
		waitpid(fPid, NULL, 0);
		// Keeps the destructor from signalling a process id that has been reaped and may be
		// reused.
		fPid = -1;
	}

private:
	pid_t fPid = -1;
	FILE* fIn = NULL;
	FILE* fOut = NULL;
};

std::vector<thread_info> Walk(team_id team)
{
	std::vector<thread_info> threads;
	int32 cookie = 0;
	thread_info info;
	status_t status;
	while ((status = get_next_thread_info(team, &cookie, &info)) == B_OK)
		threads.push_back(info);
	// B_BAD_VALUE marks the normal end of the list; any other status fails the test, though the
	// threads gathered so far are still returned.
	EXPECT_EQ(status, B_BAD_VALUE);
	return threads;
}

std::string NameIn(const std::vector<thread_info>& threads, thread_id thread)
{
	for (const thread_info& info : threads) {
		if (info.thread == thread)
			return info.name;
	}
	return "<absent>";
}

// At 24 characters this exceeds the kernel's limit, which would cut it to "kernel_thread_n".
const char kPeerName[] = "kernel_thread_names_peer";

TEST(CrossTeamTest, NamesRenamesAndEndsAreSeenFromAnotherTeam)
{
	Peer peer(testlib::BuiltProgram(kPeerName));
	ASSERT_GT(peer.Pid(), 0);
	const std::string folderName = "w>A folder with a long name";
	int thread = peer.Ask("spawn " + folderName);
	ASSERT_GT(thread, 0);

	std::vector<thread_info> threads = Walk(peer.Pid());
	// Longer than the kernel's 15 bytes: these come from the peer's table.
	EXPECT_EQ(NameIn(threads, peer.Pid()), kPeerName);
	EXPECT_EQ(NameIn(threads, thread), folderName);
	for (const thread_info& info : threads)
		EXPECT_EQ(info.team, peer.Pid());
	thread_info info;
	ASSERT_EQ(get_thread_info(thread, &info), B_OK);
	EXPECT_EQ(info.team, peer.Pid());
	EXPECT_EQ(std::string(info.name), folderName);

	ASSERT_EQ(peer.Ask("rename " + std::to_string(thread) + " w>Another folder, renamed now"),
		B_OK);
	EXPECT_EQ(NameIn(Walk(peer.Pid()), thread), "w>Another folder, renamed now");

	ASSERT_EQ(peer.Ask("end " + std::to_string(thread)), B_OK);
	EXPECT_EQ(NameIn(Walk(peer.Pid()), thread), "<absent>");
	EXPECT_EQ(get_thread_info(thread, &info), B_BAD_THREAD_ID);
}

TEST(CrossTeamTest, RenamingAnotherTeamsThreadIsRefused)
{
	Peer peer(testlib::BuiltProgram(kPeerName));
	int thread = peer.Ask("spawn mine");
	ASSERT_GT(thread, 0);
	EXPECT_EQ(rename_thread(thread, "yours"), B_NOT_ALLOWED);
	EXPECT_EQ(NameIn(Walk(peer.Pid()), thread), "mine");
}

TEST(CrossTeamTest, ADeadTeamIsGone)
{
	Peer peer(testlib::BuiltProgram(kPeerName));
	ASSERT_GT(peer.Ask("spawn w>Soon gone"), 0);
	// Saved first because Kill resets the peer's id to -1.
	pid_t pid = peer.Pid();
	peer.Kill();
	int32 cookie = 0;
	thread_info info;
	EXPECT_EQ(get_next_thread_info(pid, &cookie, &info), B_BAD_TEAM_ID);
}

std::string KernelName(pid_t team)
{
	char name[32] = "";
	FILE* file = fopen(("/proc/" + std::to_string(team) + "/comm").c_str(), "r");
	if (file == NULL)
		return "";
	if (fgets(name, sizeof(name), file) == NULL)
		name[0] = '\0';
	fclose(file);
	// The kernel ends the name with a newline: "sleep\n" becomes "sleep".
	name[strcspn(name, "\n")] = '\0';
	return name;
}

// A team that named its thread and then exec'd a program without the kits
// leaves its table behind, under the same id and start time: the new
// program's own name must win.
TEST(CrossTeamTest, ATableLeftBehindByExecNamesNothing)
{
	Peer peer(testlib::BuiltProgram(kPeerName));
	pid_t child = peer.Ask("fork-exec w>Name from before exec");
	ASSERT_GT(child, 0);
	// The reply can arrive before the exec has happened, so poll until the kernel's name changes.
	ASSERT_TRUE(testlib::WaitUntil([&] { return KernelName(child) == "sleep"; }))
		<< "the child never exec'd sleep: it is " << KernelName(child);
	std::string table = testlib::ScratchHome() + "/run/be/threads/" + std::to_string(child);
	// Without a leftover table, the name check below would prove nothing.
	EXPECT_TRUE(std::filesystem::exists(table));
	std::vector<thread_info> threads = Walk(child);
	EXPECT_EQ(NameIn(threads, child), "sleep");
	// Killing the peer does not end this process, so it needs its own signal.
	kill(child, SIGKILL);
}

} // namespace
