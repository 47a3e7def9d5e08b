// What other kits may do to a looper beyond its public interface.
//
// A looper's thread normally sleeps until a message arrives. A looper that
// must also react to a file descriptor of its own (a window and its X
// connection) gives it an event source before Run(): the thread then waits
// with poll() on the queue's descriptor and the source's together, and
// calls the source, with the looper locked, whenever the source has
// something. Between two messages the source is asked first, so neither
// side starves the other.
#ifndef APP_LOOPER_PRIVATE_H
#define APP_LOOPER_PRIVATE_H

#include <Looper.h>

#include <vector>

namespace be::app {

class LooperEventSource {
public:
	virtual ~LooperEventSource() = default;

	virtual int FileDescriptor() = 0;
	// Whether events are waiting that were already read from the
	// descriptor (and so would not wake poll()).
	virtual bool HasPending() = 0;
	// Handles what is waiting; on the looper's thread, looper locked.
	virtual void Dispatch() = 0;
};

// Not taken over; it must live as long as the looper runs. Set before Run().
void looper_set_event_source(BLooper* looper, LooperEventSource* source);
// The name the looper's thread is made with by Run(), in place of the
// looper's own.
void looper_set_thread_name(BLooper* looper, const char* name);

// The queue's descriptor: readable while messages wait.
int looper_queue_fd(const BLooper* looper);

// Hands a message to looper (taken over) for the given handler token
// (kTargetLooper, kTargetPreferred or a handler's token).
void looper_enqueue(BLooper* looper, BMessage* message, int32 handlerToken);

// Takes the messages waiting for looper that match out of its queue,
// oldest first (taken over by the caller).
std::vector<BMessage*> looper_take_queued(BLooper* looper, bool (*matches)(const BMessage& message));

} // namespace be::app

#endif
