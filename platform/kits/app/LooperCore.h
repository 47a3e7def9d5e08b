// The part of a looper that messengers reach: its lock and its queue.
// Shared between the looper and the token table, so it outlives a looper
// that is deleted while another thread is about to lock or post to it.
#ifndef APP_LOOPER_CORE_H
#define APP_LOOPER_CORE_H

#include <Message.h>
#include <OS.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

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

// The messages waiting for a looper. Its descriptor is readable exactly
// while messages wait, so a looper's thread can poll() it together with
// descriptors of its own.
class LooperQueue {
public:
	LooperQueue();
	~LooperQueue();

	void Push(BMessage* message);
	// The oldest message (taken over by the caller), or null.
	BMessage* Pop();
	int FileDescriptor() const { return fEvent; }

private:
	std::mutex fLock;
	std::deque<BMessage*> fMessages;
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
