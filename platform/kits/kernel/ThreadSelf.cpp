#include "kernel/ThreadSelf.h"

#include <pthread.h>
#include <unistd.h>

namespace be::kernel {

namespace {

// Initial-exec TLS is a plain load, which keeps it usable in signal
// handlers; libbe is loaded at start-up, where that model is available.
__attribute__((tls_model("initial-exec"))) thread_local thread_id tSelf = 0;

// A forked child's thread has a new id but the parent's cached one.
struct ForkReset {
	ForkReset() { pthread_atfork(NULL, NULL, [] { tSelf = 0; }); }
} gForkReset;

} // namespace

thread_id current_thread_id()
{
	if (tSelf == 0)
		tSelf = gettid();
	return tSelf;
}

} // namespace be::kernel
