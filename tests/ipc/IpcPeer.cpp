// A team for the transport tests, run as a separate process.
//
//   test_ipc_peer serve      listens and answers; each message's payload is
//                            a command (see Perform), handled on a worker
//                            thread as a looper would; "refuse" is dropped
//                            as it arrives, on the listener's thread, as
//                            a message for a looper that is gone is
//   test_ipc_peer race SIG   tries to become the one instance of SIG:
//                            prints "won" or "found <pid>"
//
// Prints "ready <pid>" once listening, then runs until standard input closes.
#include "app/ipc/Registry.h"
#include "app/ipc/Transport.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace be::ipc;

namespace {

std::string Text(const ByteBuffer& bytes)
{
	return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
}

status_t Answer(ReplyChannel& channel, const std::string& text)
{
	return channel.Reply(text.data(), text.size());
}

class Worker : public Receiver {
public:
	Worker() : fThread([this] { Run(); }) { fThread.detach(); }

	status_t Deliver(Incoming& message, ReplyChannel& channel) override
	{
		// Stalls the listener itself, as a receiver that never returns would.
		if (Text(message.payload) == "block") {
			sleep(60);
			return B_OK;
		}
		if (Text(message.payload) == "refuse")
			return B_BAD_PORT_ID;
		std::lock_guard<std::mutex> lock(fLock);
		fQueue.push_back({ std::move(message), std::move(channel) });
		fQueued.notify_one();
		return B_OK;
	}

private:
	struct Job {
		Incoming message;
		ReplyChannel channel;
	};

	void Run()
	{
		for (;;) {
			std::unique_lock<std::mutex> lock(fLock);
			fQueued.wait(lock, [this] { return !fQueue.empty(); });
			Job job = std::move(fQueue.front());
			fQueue.pop_front();
			lock.unlock();
			Perform(job);
		}
	}

	// echo X: answers X (a byte-exact copy of the rest of the payload)
	// drop: lets the message go unanswered; hold: keeps it unanswered
	// late MS X: answers X after MS milliseconds
	// die: ends the team at once
	// ask PID X: asks team PID "echo X", answers "via <own pid>: <answer>"
	// remember X / recall: collects X, answers what was collected so far
	void Perform(Job& job)
	{
		std::string text = Text(job.message.payload);
		if (text.compare(0, 5, "echo ") == 0) {
			job.channel.Reply(job.message.payload.Data() + 5, job.message.payload.Size() - 5);
		} else if (text.compare(0, 5, "late ") == 0) {
			size_t space = text.find(' ', 5);
			usleep(useconds_t(atoi(text.c_str() + 5)) * 1000);
			Answer(job.channel, text.substr(space + 1));
		} else if (text == "hold") {
			fHeld.push_back(std::move(job.channel));
		} else if (text == "die") {
			_exit(0);
		} else if (text.compare(0, 4, "ask ") == 0) {
			Ask(text.substr(4), job.channel);
		} else if (text.compare(0, 9, "remember ") == 0) {
			fRemembered += text.substr(9) + ",";
		} else if (text == "recall") {
			Answer(job.channel, fRemembered);
		}
	}

	void Ask(const std::string& rest, ReplyChannel& channel)
	{
		Address target;
		target.team = atoi(rest.c_str());
		std::string question = "echo " + rest.substr(rest.find(' ') + 1);
		Reply reply;
		status_t status = Transport::Default().Request(target, question.data(), question.size(),
			B_INFINITE_TIMEOUT, B_INFINITE_TIMEOUT, &reply);
		if (status != B_OK)
			Answer(channel, "failed " + std::to_string(status));
		else
			Answer(channel, "via " + std::to_string(getpid()) + ": " + Text(reply.payload));
	}

	std::mutex fLock;
	std::condition_variable fQueued;
	std::deque<Job> fQueue;
	std::vector<ReplyChannel> fHeld;
	std::string fRemembered;
	std::thread fThread;
};

void WaitForStdinToClose()
{
	char buffer[64];
	while (read(STDIN_FILENO, buffer, sizeof(buffer)) > 0) {
	}
}

int Serve()
{
	// Never destroyed: its thread waits on it until the process ends.
	Worker* worker = new Worker;
	status_t status = Transport::Default().Listen(worker);
	if (status != B_OK) {
		fprintf(stderr, "listen: %d\n", int(status));
		return 1;
	}
	printf("ready %d\n", int(getpid()));
	fflush(stdout);
	WaitForStdinToClose();
	return 0;
}

// What a starting single-launch application does: under the launch lock,
// look for a running instance; without one, listen and register.
int Race(const char* signature)
{
	Worker* worker = new Worker;
	LaunchLock lock;
	if (lock.Lock(signature) != B_OK)
		return 1;
	RunningApp running;
	if (FindRunningApp(signature, &running) == B_OK) {
		printf("found %d\n", int(running.team));
	} else {
		// Slow start: the other launcher must wait for it, not overtake it.
		usleep(50000);
		if (Transport::Default().Listen(worker) != B_OK
			|| RegisterApp(signature, getpid(), 0, "/bin/test_ipc_peer") != B_OK) {
			return 1;
		}
		printf("won\n");
	}
	lock.Unlock();
	fflush(stdout);
	WaitForStdinToClose();
	return 0;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc >= 2 && strcmp(argv[1], "serve") == 0)
		return Serve();
	if (argc >= 3 && strcmp(argv[1], "race") == 0)
		return Race(argv[2]);
	fprintf(stderr, "usage: test_ipc_peer serve | race SIGNATURE\n");
	return 2;
}
