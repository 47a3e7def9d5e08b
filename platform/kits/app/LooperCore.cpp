/*
 * Provides the recursive lock and the message queue that a looper shares with the threads posting
 * to it. Senders append under fLock and wait on fRoom when the queue is full, while the looper's
 * thread pops or polls the eventfd in fEvent. That eventfd is written when the queue stops being
 * empty and read when it becomes empty, always under fLock, so the two stay in step. The queue
 * owns its messages until Pop() or TakeIf() gives them out.
 */
#include "app/LooperCore.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>

namespace be::app {

status_t LooperLock::Lock(bigtime_t timeout)
{
	thread_id me = find_thread(NULL);
	std::unique_lock<std::mutex> guard(fMutex);
	if (fOwner == me) {
		fCount++;
		return B_OK;
	}
	auto isFree = [this] { return fCount == 0; };
	if (timeout == B_INFINITE_TIMEOUT) {
		fReleased.wait(guard, isFree);
	} else if (!fReleased.wait_for(guard, std::chrono::microseconds(timeout), isFree)) {
		// A zero timeout tests the lock once and does not wait.
		return timeout == 0 ? B_WOULD_BLOCK : B_TIMED_OUT;
	}
	fOwner = me;
	fCount = 1;
	return B_OK;
}

void LooperLock::Unlock()
{
	std::lock_guard<std::mutex> guard(fMutex);
	// A call from a thread that does not own the lock is ignored, so it cannot release somebody
	// else's.
	if (fOwner != find_thread(NULL) || fCount == 0)
		return;
	if (--fCount == 0) {
		fOwner = -1;
		fReleased.notify_one();
	}
}

thread_id LooperLock::Owner() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fOwner;
}

int32 LooperLock::Count() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fCount;
}

// Frees the lock whatever its depth: a thread that locked three times gets 3 back and owns
// nothing, and a thread that does not own it gets 0.
int32 LooperLock::UnlockAll()
{
	std::lock_guard<std::mutex> guard(fMutex);
	if (fOwner != find_thread(NULL))
		return 0;
	int32 held = fCount;
	fCount = 0;
	fOwner = -1;
	fReleased.notify_one();
	return held;
}

LooperQueue::LooperQueue()
	: fEvent(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

LooperQueue::~LooperQueue()
{
	for (BMessage* message : fMessages)
		delete message;
	if (fEvent >= 0)
		close(fEvent);
}

void LooperQueue::SetCapacity(int32 capacity)
{
	std::lock_guard<std::mutex> guard(fLock);
	fCapacity = capacity > 0 ? size_t(capacity) : B_LOOPER_PORT_DEFAULT_CAPACITY;
}

// Lock held.
void LooperQueue::Append(BMessage* message)
{
	fMessages.push_back(message);
	// Only the first message writes, so the counter never passes 1. Three pushes in a row write
	// once, and the single read in Pop() that takes the last one clears it.
	if (fMessages.size() == 1) {
		uint64_t one = 1;
		[[maybe_unused]] ssize_t written = write(fEvent, &one, sizeof(one));
	}
}

status_t LooperQueue::Push(BMessage* message, bigtime_t timeout)
{
	std::unique_lock<std::mutex> guard(fLock);
	// Being closed counts as having room so that Close() ends the wait; the test of fClosed below
	// then refuses the message.
	auto hasRoom = [this] { return fClosed || fMessages.size() < fCapacity; };
	if (!hasRoom()) {
		if (timeout <= 0)
			return B_WOULD_BLOCK;
		if (timeout == B_INFINITE_TIMEOUT)
			fRoom.wait(guard, hasRoom);
		else if (!fRoom.wait_for(guard, std::chrono::microseconds(timeout), hasRoom))
			return B_TIMED_OUT;
	}
	if (fClosed)
		return B_BAD_PORT_ID;
	Append(message);
	return B_OK;
}

void LooperQueue::PushAlways(BMessage* message)
{
	std::lock_guard<std::mutex> guard(fLock);
	Append(message);
}

BMessage* LooperQueue::Pop()
{
	std::lock_guard<std::mutex> guard(fLock);
	if (fMessages.empty())
		return nullptr;
	BMessage* message = fMessages.front();
	fMessages.pop_front();
	if (fMessages.empty()) {
		uint64_t count;
		[[maybe_unused]] ssize_t got = read(fEvent, &count, sizeof(count));
	}
	// PushAlways() may have gone past the capacity. With 103 messages and room for 100, the pops
	// down to 100 wake nobody, and the one that leaves 99 does.
	if (fMessages.size() < fCapacity)
		fRoom.notify_all();
	return message;
}

std::vector<BMessage*> LooperQueue::TakeIf(bool (*matches)(const BMessage& message))
{
	std::lock_guard<std::mutex> guard(fLock);
	std::vector<BMessage*> taken;
	std::deque<BMessage*> kept;
	for (BMessage* message : fMessages) {
		if (matches(*message))
			taken.push_back(message);
		else
			kept.push_back(message);
	}
	if (taken.empty())
		return taken;
	fMessages.swap(kept);
	// The descriptor has to be cleared here as in Pop(), or poll() in the looper's thread would
	// keep returning at once for an empty queue.
	if (fMessages.empty()) {
		uint64_t count;
		[[maybe_unused]] ssize_t got = read(fEvent, &count, sizeof(count));
	}
	fRoom.notify_all();
	return taken;
}

void LooperQueue::Close()
{
	std::lock_guard<std::mutex> guard(fLock);
	// Messages already queued stay and can still be popped; what is left goes with the destructor.
	// PushAlways() does not look at this flag.
	fClosed = true;
	fRoom.notify_all();
}

} // namespace be::app
