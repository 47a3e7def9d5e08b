// Round trips between two processes: a raw AF_UNIX ping-pong (the
// baseline), the transport's synchronous request/reply on a kept
// connection, and a connection made for each request (connect, request,
// reply, close). Medians, side by side with the baseline. Then the same
// request while the team holds 1,000 idle connections of other teams: a
// team's latency must not grow with the connections it merely holds.
#include "IdleHolders.h"

#include "app/ipc/Connection.h"
#include "app/ipc/Transport.h"

#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace be::ipc;

namespace {

constexpr int kRounds = 3000;
// These rounds run first and are not recorded, so 3200 round trips yield 3000 times.
constexpr int kWarmUp = 200;
constexpr int kHolders = 64;
// Together with kHolders this makes 64 * 60 = 3840 idle connections.
constexpr int kHeldEach = 60;

// A stream socket may move fewer bytes than asked, so this loops until the whole size is through.
// End of stream counts as failure, like an error.
bool Transfer(int fd, void* buffer, size_t size, bool sending)
{
	uint8* at = static_cast<uint8*>(buffer);
	while (size > 0) {
		ssize_t done = sending ? write(fd, at, size) : read(fd, at, size);
		if (done <= 0)
			return false;
		at += done;
		size -= size_t(done);
	}
	return true;
}

// One failed round trip abandons the measurement with -1. At least one round is needed, since the
// median is read from the recorded times.
double MedianMicroseconds(int rounds, const std::function<bool()>& roundTrip)
{
	std::vector<int64> times;
	for (int i = 0; i < kWarmUp + rounds; i++) {
		struct timespec before, after;
		clock_gettime(CLOCK_MONOTONIC, &before);
		if (!roundTrip())
			return -1;
		clock_gettime(CLOCK_MONOTONIC, &after);
		if (i >= kWarmUp) {
			times.push_back((after.tv_sec - before.tv_sec) * 1000000000LL
				+ (after.tv_nsec - before.tv_nsec));
		}
	}
	// Only the middle element has to be in its sorted place, so a full sort is not needed; for
	// 3000 times it is index 1500.
	std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
	return double(times[times.size() / 2]) / 1000.0;
}

double RawPingPong(size_t size)
{
	int pair[2];
	if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
		return -1;
	pid_t child = fork();
	if (child == 0) {
		// If the child kept its copy of the parent's end, its read would never see end of stream,
		// and the parent would wait for it forever.
		close(pair[0]);
		std::vector<uint8> buffer(size);
		// The whole message is read before any of it is sent back. The parent also writes
		// everything before it reads, so echoing early could leave both sides blocked on full
		// buffers.
		while (Transfer(pair[1], buffer.data(), size, false)
			&& Transfer(pair[1], buffer.data(), size, true)) {
		}
		_exit(0);
	}
	close(pair[1]);
	std::vector<uint8> buffer(size, 0x42);
	double median = MedianMicroseconds(kRounds, [&] {
		return Transfer(pair[0], buffer.data(), size, true)
			&& Transfer(pair[0], buffer.data(), size, false);
	});
	// Closing this end makes the child's read return 0, which ends its loop and lets waitpid
	// return.
	close(pair[0]);
	waitpid(child, nullptr, 0);
	return median;
}

// Answers every request at once with its own bytes, on the listener thread.
class Echo : public Receiver {
public:
	status_t Deliver(Incoming& message, ReplyChannel& channel) override
	{
		// Sending the payload back makes a request carry its bytes both ways, as the raw ping-pong
		// does, so the ratios compare equal work.
		channel.Reply(message.payload.Data(), message.payload.Size());
		return B_OK;
	}
};

// Returns once the child is listening. The child writes a byte only after Listen succeeds; if it
// exits earlier, the pipe closes and the parent's read returns 0, giving -1.
pid_t StartEchoTeam()
{
	int ready[2];
	if (pipe(ready) != 0)
		return -1;
	pid_t child = fork();
	if (child == 0) {
		close(ready[0]);
		// Room for the idle connections of the last measurement.
		struct rlimit limit;
		if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 16384) {
			// The soft limit cannot go above the hard one: with a hard limit of 4096 it becomes
			// 4096, not 16384.
			limit.rlim_cur = limit.rlim_max < 16384 ? limit.rlim_max : 16384;
			setrlimit(RLIMIT_NOFILE, &limit);
		}
		Echo* echo = new Echo;
		if (Transport::Default().Listen(echo) != B_OK)
			_exit(1);
		if (write(ready[1], "r", 1) != 1)
			_exit(1);
		// Requests are answered on another thread, so this one only has to keep the process alive
		// until a signal ends it.
		pause();
		_exit(0);
	}
	// The parent's write end must be closed before the read, or a child that failed would leave
	// the parent blocked.
	close(ready[1]);
	char byte;
	bool started = read(ready[0], &byte, 1) == 1;
	close(ready[0]);
	return started ? child : -1;
}

double KeptRequest(pid_t team, size_t size)
{
	Address target;
	target.team = team;
	std::vector<uint8> payload(size, 0x42);
	// One transport serves all rounds, so whatever the first request sets up falls into the
	// warm-up.
	Transport transport;
	return MedianMicroseconds(kRounds, [&] {
		Reply reply;
		return transport.Request(target, payload.data(), size, B_INFINITE_TIMEOUT,
			B_INFINITE_TIMEOUT, &reply) == B_OK && reply.payload.Size() == size;
	});
}

} // namespace

int main()
{
	pid_t team = StartEchoTeam();
	if (team < 0) {
		fprintf(stderr, "ipc_bench: the echo team did not start\n");
		return 1;
	}
	Address target;
	target.team = team;
	printf("round trip between two processes, median microseconds\n");
	printf("%8s %10s %12s %7s %14s %7s\n", "bytes", "raw", "request", "ratio",
		"connect+req", "ratio");
	for (size_t size : { size_t(64), size_t(1024), size_t(16384), size_t(262144) }) {
		double raw = RawPingPong(size);
		std::vector<uint8> payload(size, 0x42);
		double kept = KeptRequest(team, size);
		double fresh = MedianMicroseconds(kRounds, [&] {
			Connection* connection = nullptr;
			Reply reply;
			bool answered = Connection::Open(team, B_INFINITE_TIMEOUT, &connection) == B_OK
				&& connection->Request(target, payload.data(), size, B_INFINITE_TIMEOUT,
					B_INFINITE_TIMEOUT, &reply) == B_OK;
			// Deleting inside the timed function counts the closing of the connection in the
			// figure.
			delete connection;
			return answered;
		});
		// Either ratio can miss alone: with raw at 10, kept at 25 and fresh at 55, the 2.5x passes
		// but the 5.5x does not.
		bool missed = kept / raw > 3 || fresh / raw > 5;
		printf("%8zu %10.1f %12.1f %6.2fx %14.1f %6.2fx%s\n", size, raw, kept, kept / raw,
			fresh, fresh / raw, missed ? " MISSED" : "");
	}
	printf("targets once messages go through it: request <= 3x raw, connect+request <= 5x raw\n");

	// 64 teams of 60 idle connections each (a team may hold 64).
	double alone = KeptRequest(team, 64);
	BString socketPath;
	std::vector<pid_t> holderTeams;
	// A missing socket path and a failure to make the connections both end up as -1.
	int holders = TeamSocketPath(team, &socketPath) == B_OK
		? HoldIdleConnections(socketPath.String(), kHolders, kHeldEach, &holderTeams) : -1;
	if (holders < 0) {
		fprintf(stderr, "ipc_bench: the idle connections could not be made\n");
		return 1;
	}
	// Same team and size as the figure taken alone, so the idle connections are the intended
	// difference. It must be measured before the holders are closed.
	double crowded = KeptRequest(team, 64);
	close(holders);
	for (pid_t holder : holderTeams)
		waitpid(holder, nullptr, 0);
	double ratio = crowded / alone;
	printf("64-byte request, median microseconds: %.1f alone, %.1f beside %d idle "
		"connections: %.2fx (target <= 1.5x)%s\n", alone, crowded, kHolders * kHeldEach, ratio,
		ratio <= 1.5 ? "" : " MISSED");
	// The echo team sits in pause() and does not exit by itself, so it is ended by signal and then
	// reaped.
	kill(team, SIGTERM);
	waitpid(team, nullptr, 0);
	return 0;
}
