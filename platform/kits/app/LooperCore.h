// The part of a looper that messengers reach: its lock and its queue.
// Shared between the looper and the token table, so it outlives a looper
// that is deleted while another thread is about to lock or post to it.
#ifndef APP_LOOPER_CORE_H
#define APP_LOOPER_CORE_H

#include <Looper.h>
#include <Message.h>
#include <OS.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace be::app {

// A recursive lock that knows its owner and can be waited for with a
// timeout.
class LooperLock {
public:
	// B_OK, B_TIMED_OUT (or B_WOULD_BLOCK for a zero timeout).
	status_t Lock(bigtime_t timeout);
	void Unlock();
	thread_id Owner() const;
	int32 Count() const;
	// Gives up every level the caller holds; returns how many.
	int32 UnlockAll();

private:
	mutable std::mutex fMutex;
	std::condition_variable fReleased;
	thread_id fOwner = -1;
	int32 fCount = 0;
};

// The messages waiting for a looper, as many as its port capacity. Its
// descriptor is readable exactly while messages wait, so a looper's thread
// can poll() it together with descriptors of its own.
class LooperQueue {
public:
	LooperQueue();
	~LooperQueue();

	void SetCapacity(int32 capacity);

	// Takes message over once there is room: while the queue is full the
	// sender waits up to timeout, then gets B_WOULD_BLOCK (zero timeout) or
	// B_TIMED_OUT, and B_BAD_PORT_ID once the looper is gone; the message
	// stays the caller's then.
	status_t Push(BMessage* message, bigtime_t timeout);
	// For the looper's own events and its quitting: past the capacity,
	// since its thread (the only reader) must never wait for itself.
	void PushAlways(BMessage* message);
	// The oldest message (taken over by the caller), or null.
	BMessage* Pop();
	// Takes the waiting messages that match out of the queue, oldest
	// first (taken over by the caller); the others keep their order.
	std::vector<BMessage*> TakeIf(bool (*matches)(const BMessage& message));
	// Wakes the senders waiting for room; later pushes fail.
	void Close();
	int FileDescriptor() const { return fEvent; }

private:
	void Append(BMessage* message);

	std::mutex fLock;
	std::condition_variable fRoom;
	std::deque<BMessage*> fMessages;
	size_t fCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY;
	bool fClosed = false;
	int fEvent;
};

class LooperCore {
public:
	LooperLock lock;
	LooperQueue queue;
	std::atomic<bool> alive{true};
	std::atomic<thread_id> thread{-1};
};

} // namespace be::app

#endif
