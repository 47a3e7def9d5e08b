#include "app/QuitSignals.h"

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>

#include "app/LooperPrivate.h"
#include "app/MessageData.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace be::app {

namespace {

const int kQuitSignals[] = {SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof(kQuitSignals) / sizeof(kQuitSignals[0]);

// The handler may only count and write: the count tells the loop between
// two messages, the byte in the pipe wakes it while it sleeps.
int sPipe[2] = {-1, -1};
std::atomic<int> sCaught{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler counts");
// A child forked without exec keeps the handler but not the loop: the
// signal is then its own to die of, not a request to the parent.
pid_t sOwner = -1;
bool sWatched[kSignalCount];
struct sigaction sPrevious[kSignalCount];

void on_quit_signal(int number)
{
	int saved = errno;
	struct sigaction fallback = {};
	fallback.sa_handler = SIG_DFL;
	sigaction(number, &fallback, nullptr);
	if (getpid() != sOwner) {
		raise(number);
		return;
	}
	sCaught.fetch_add(1);
	char byte = char(number);
	ssize_t written = write(sPipe[1], &byte, 1);
	(void)written;
	errno = saved;
}

// Each signal caught becomes a request queued behind what waits. Queued
// past the capacity, as the looper's own events are: its thread is the
// one that would have to make room.
class QuitSignalSource final : public LooperEventSource {
public:
	int FileDescriptor() override { return sPipe[0]; }
	bool HasPending() override { return sCaught.load() != 0; }
	void Dispatch() override
	{
		char bytes[16];
		while (read(sPipe[0], bytes, sizeof(bytes)) > 0) {
		}
		for (int caught = sCaught.exchange(0); caught > 0; caught--)
			looper_enqueue(be_app, new BMessage(B_QUIT_REQUESTED), kTargetLooper);
	}
};

QuitSignalSource sSource;
bool sSourceActive = false;

} // namespace

LooperEventSource* watch_quit_signals()
{
	if (sSourceActive && sOwner == getpid())
		return &sSource;
	if (pipe2(sPipe, O_CLOEXEC | O_NONBLOCK) != 0)
		return nullptr;
	sOwner = getpid();
	sCaught = 0;
	sSourceActive = true;
	for (int i = 0; i < kSignalCount; i++) {
		struct sigaction handling = {};
		handling.sa_handler = on_quit_signal;
		sigemptyset(&handling.sa_mask);
		handling.sa_flags = SA_RESTART;
		sigaction(kQuitSignals[i], nullptr, &sPrevious[i]);
		sWatched[i] = sPrevious[i].sa_handler == SIG_DFL;
		if (sWatched[i])
			sigaction(kQuitSignals[i], &handling, nullptr);
	}
	return &sSource;
}

void stop_watching_quit_signals()
{
	if (!sSourceActive)
		return;
	for (int i = 0; i < kSignalCount; i++) {
		if (sWatched[i])
			sigaction(kQuitSignals[i], &sPrevious[i], nullptr);
	}
	close(sPipe[0]);
	close(sPipe[1]);
	sPipe[0] = sPipe[1] = -1;
	sSourceActive = false;
}

} // namespace be::app
