#include "app/QuitSignals.h"

#include <AppDefs.h>
#include <Application.h>
#include <Messenger.h>
#include <OS.h>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace be::app {

namespace {

const int kQuitSignals[] = {SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof(kQuitSignals) / sizeof(kQuitSignals[0]);

// The handler may only write: a byte per signal into the pipe, read by a
// thread of the application's that posts the request.
int sPipe[2] = {-1, -1};
// A child forked without exec keeps the handler but not the reader: the
// signal is then its own to die of, not a request to the parent.
pid_t sOwner = -1;
bool sWatched[kSignalCount];
struct sigaction sPrevious[kSignalCount];
thread_id sReader = -1;

// The byte that tells the reader to stop.
constexpr char kStop = 0;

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
	char byte = char(number);
	ssize_t written = write(sPipe[1], &byte, 1);
	(void)written;
	errno = saved;
}

status_t read_quit_signals(void*)
{
	char byte;
	while (read(sPipe[0], &byte, 1) == 1 && byte != kStop)
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
	return B_OK;
}

} // namespace

void watch_quit_signals()
{
	if (sReader >= 0 && sOwner == getpid())
		return;
	if (pipe2(sPipe, O_CLOEXEC) != 0)
		return;
	sOwner = getpid();
	fcntl(sPipe[1], F_SETFL, O_NONBLOCK);
	sReader = spawn_thread(read_quit_signals, "quit signals", B_NORMAL_PRIORITY, nullptr);
	if (sReader < 0 || resume_thread(sReader) != B_OK) {
		close(sPipe[0]);
		close(sPipe[1]);
		sReader = -1;
		return;
	}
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
}

void stop_watching_quit_signals()
{
	if (sReader < 0)
		return;
	for (int i = 0; i < kSignalCount; i++) {
		if (sWatched[i])
			sigaction(kQuitSignals[i], &sPrevious[i], nullptr);
	}
	ssize_t written = write(sPipe[1], &kStop, 1);
	(void)written;
	status_t ignored;
	wait_for_thread(sReader, &ignored);
	close(sPipe[0]);
	close(sPipe[1]);
	sReader = -1;
}

} // namespace be::app
