// Messaging and launching between teams against their raw baselines:
//   scripting round trip (B_GET_PROPERTY, two specifiers, answered through
//     ResolveSpecifier) vs an AF_UNIX ping-pong of the same bytes between
//     two processes (target: at most 3x)
//   the same with a messenger made per request (target: at most 5x)
//   be_roster->Launch until RefsReceived has the message vs fork and exec
//     of the same binary until its main runs (target: at most 2x)
// Runs in a scratch runtime folder and applications folder of its own.
#include <Entry.h>
#include <Message.h>
#include <Messenger.h>
#include <Roster.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Has to equal the signature BenchApp gives its BApplication, since launches and messengers here
// name the other team by it alone.
constexpr char kSignature[] = "application/x-vnd.test-teams-bench";

// Sorts the times and takes the one at index size / 2, so an even count gives the upper of the two
// middle values: index 20 of 40. rounds must be at least 1, or there is nothing to index.
double median_us(int rounds, const std::function<void()>& once)
{
	std::vector<double> times;
	for (int i = 0; i < rounds; i++) {
		auto start = std::chrono::steady_clock::now();
		once();
		times.push_back(std::chrono::duration<double, std::micro>(
			std::chrono::steady_clock::now() - start).count());
	}
	std::sort(times.begin(), times.end());
	return times[times.size() / 2];
}

void report(const char* what, double measured, const char* baseline, double base, double target)
{
	// Below the target or equal to it is ok: 30 us against 12 us is 2.50x, which meets a target of
	// 3.
	double ratio = measured / base;
	printf("%-44s %9.1f us   %-26s %9.1f us   %5.2fx (target <= %.0fx) %s\n", what, measured,
		baseline, base, ratio, target, ratio <= target ? "ok" : "MISSED");
}

// A stream may hand over fewer bytes than asked for, so this reads on until size is used up. End
// of file or an error ends the whole process, in the echo child as well as in the parent.
void read_exactly(int fd, void* buffer, size_t size)
{
	char* at = static_cast<char*>(buffer);
	while (size > 0) {
		ssize_t got = read(fd, at, size);
		if (got <= 0)
			exit(1);
		at += got;
		size -= size_t(got);
	}
}

BMessage scripting_request()
{
	BMessage request(B_GET_PROPERTY);
	// The specifier added last is resolved first: the application takes "Item" 1 and pops it, then
	// that item answers "Value".
	request.AddSpecifier("Value");
	request.AddSpecifier("Item", int32(1));
	return request;
}

// An echo process that answers each request-sized read with reply-sized bytes.
double raw_ping_pong(size_t requestSize, size_t replySize, int rounds)
{
	int fds[2];
	socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
	pid_t echo = fork();
	if (echo == 0) {
		close(fds[0]);
		std::vector<char> in(requestSize), out(replySize, 'r');
		// The child never leaves this loop for the code below; it ends by an exit in here or by
		// the parent's SIGKILL.
		for (;;) {
			read_exactly(fds[1], in.data(), in.size());
			if (write(fds[1], out.data(), out.size()) != ssize_t(out.size()))
				_exit(1);
		}
	}
	close(fds[1]);
	std::vector<char> request(requestSize, 'q'), reply(replySize);
	double result = median_us(rounds, [&] {
		if (write(fds[0], request.data(), request.size()) != ssize_t(request.size()))
			exit(1);
		read_exactly(fds[0], reply.data(), reply.size());
	});
	close(fds[0]);
	kill(echo, SIGKILL);
	waitpid(echo, nullptr, 0);
	return result;
}

void wait_byte(int fd)
{
	char byte;
	read_exactly(fd, &byte, 1);
}

std::string scratch(const char* tag)
{
	std::string pattern = std::string("/tmp/be-bench-") + tag + "-XXXXXX";
	char* made = mkdtemp(pattern.data());
	return made != nullptr ? made : "/tmp";
}

} // namespace

int main()
{
	// Resolving the /proc link gives this binary's real folder, where teams_bench_app is expected
	// beside it.
	std::string app = std::filesystem::canonical("/proc/self/exe").parent_path() / "teams_bench_app";
	std::string runtime = scratch("run"), data = scratch("data");
	// Set ahead of the first launch, because the teams started later inherit this environment.
	setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
	setenv("XDG_DATA_HOME", data.c_str(), 1);
	std::filesystem::create_directories(data + "/be/apps");
	std::filesystem::create_symlink(app, data + "/be/apps/teams_bench_app");

	int notify[2];
	if (pipe(notify) != 0)
		return 1;
	// The write end goes to the children by number. pipe() leaves close-on-exec off, so the same
	// number is still open after an exec.
	setenv("BENCH_NOTIFY_FD", std::to_string(notify[1]).c_str(), 1);

	// The scripting server.
	team_id server = -1;
	// Launched without refs, this team never gets to the Quit() in RefsReceived and stays up to
	// serve the requests.
	if (be_roster->Launch(kSignature, (BMessage*)nullptr, &server) != B_OK)
		return 1;
	BMessenger messenger(kSignature);
	BMessage request = scripting_request(), reply;
	// The team may not be answering yet: up to 100 tries with 10 ms between them, about a second
	// of sleeping.
	for (int i = 0; i < 100 && messenger.SendMessage(&request, &reply) != B_OK; i++)
		usleep(10000);
	const char* result = "";
	reply.FindString("result", &result);
	// Proves that both specifiers were resolved before anything is timed; the timed loops do not
	// look at their replies.
	if (strcmp(result, "item 1") != 0) {
		fprintf(stderr, "the server did not answer the request\n");
		return 1;
	}
	constexpr int kRounds = 5000;
	double scripting = median_us(kRounds, [&] {
		BMessage r;
		messenger.SendMessage(&request, &r);
	});
	double perRequest = median_us(kRounds, [&] {
		BMessage r;
		BMessenger(kSignature).SendMessage(&request, &r);
	});
	// The raw baseline moves as many bytes each way as these two messages take when flattened.
	ssize_t requestSize = request.FlattenedSize(), replySize = reply.FlattenedSize();
	double raw = raw_ping_pong(size_t(requestSize), size_t(replySize), kRounds);
	// Ended first, so that the launches below do not meet a team that is already running.
	kill(server, SIGKILL);

	// Launching.
	entry_ref ref;
	get_ref_for_path(app.c_str(), &ref);
	BMessage refs(B_REFS_RECEIVED);
	refs.AddRef("refs", &ref);
	constexpr int kLaunches = 40;
	double launch = median_us(kLaunches, [&] {
		be_roster->Launch(kSignature, &refs);
		// BenchApp writes the byte from RefsReceived, so the round lasts until the message has
		// arrived, not just until Launch returns.
		wait_byte(notify[0]);
	});
	double forkExec = median_us(kLaunches, [&] {
		pid_t child = fork();
		if (child == 0) {
			// Set in the child only: in the parent it would pass to later launches, whose main
			// would then return before making an application.
			setenv("BENCH_AT_MAIN", "1", 1);
			execl(app.c_str(), app.c_str(), (char*)nullptr);
			_exit(127);
		}
		wait_byte(notify[0]);
		waitpid(child, nullptr, 0);
	});

	printf("medians; request %zd bytes, reply %zd bytes\n", requestSize, replySize);
	report("scripting round trip, one messenger", scripting, "raw AF_UNIX ping-pong", raw, 3);
	report("scripting round trip, messenger per request", perRequest, "raw AF_UNIX ping-pong", raw, 5);
	report("be_roster->Launch until RefsReceived", launch, "fork+exec until main", forkExec, 2);
	std::filesystem::remove_all(runtime);
	std::filesystem::remove_all(data);
	return 0;
}
