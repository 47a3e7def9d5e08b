// Loopers: dispatch order and targets, locking across threads, quitting,
// and waiting on a descriptor of the looper's own.
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include "app/LooperPrivate.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include "KernelState.h"

#include <poll.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// What a handler saw, readable from the test's thread.
class Journal {
public:
	void Note(const std::string& entry)
	{
		std::lock_guard<std::mutex> lock(fLock);
		fEntries.push_back(entry);
		fChanged.notify_all();
	}
	// Waits (bounded, generously) until count entries are there.
	std::vector<std::string> WaitFor(size_t count)
	{
		std::unique_lock<std::mutex> lock(fLock);
		// The predicate is checked before sleeping, so WaitFor(0) is an immediate snapshot. On a
		// timeout the entries so far are returned, and the caller's comparison fails instead of
		// the test hanging.
		fChanged.wait_for(lock, std::chrono::seconds(10), [&] { return fEntries.size() >= count; });
		return fEntries;
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<std::string> fEntries;
};

class NotingHandler : public BHandler {
public:
	NotingHandler(const char* name, Journal* journal) : BHandler(name), fJournal(journal) {}
	void MessageReceived(BMessage* message) override
	{
		// Stays -1 when the message carries no "n", so such a message still leaves a recognizable
		// entry.
		int32 n = -1;
		message->FindInt32("n", &n);
		fJournal->Note(std::string(Name()) + ":" + std::to_string(n));
	}

private:
	Journal* fJournal;
};

class NotingLooper : public BLooper {
public:
	NotingLooper(Journal* journal, std::atomic<bool>* deleted = nullptr)
		: BLooper("noting looper"), fJournal(journal), fDeleted(deleted) {}
	// The flag belongs to the test and must outlive the looper, because it is written during
	// destruction.
	~NotingLooper() override
	{
		if (fDeleted != nullptr)
			*fDeleted = true;
	}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'thrd') {
			thread_info info;
			get_thread_info(find_thread(NULL), &info);
			fJournal->Note(std::string("thread:") + info.name + ":"
				+ (IsLocked() ? "locked" : "unlocked"));
			return;
		}
		int32 n = -1;
		message->FindInt32("n", &n);
		fJournal->Note("looper:" + std::to_string(n));
	}

private:
	Journal* fJournal;
	std::atomic<bool>* fDeleted;
};

BMessage numbered(int32 n)
{
	BMessage message('note');
	message.AddInt32("n", n);
	return message;
}

TEST(Looper, DispatchesInOrderToTheNamedHandler)
{
	Journal journal;
	auto* looper = new NotingLooper(&journal);
	NotingHandler first("first", &journal), preferred("preferred", &journal);
	looper->AddHandler(&first);
	looper->AddHandler(&preferred);
	looper->SetPreferredHandler(&preferred);
	// The looper counts as its own first handler: itself at 0, first at 1 and preferred at 2 make
	// three.
	EXPECT_EQ(looper->CountHandlers(), 3);
	EXPECT_EQ(looper->HandlerAt(0), looper);
	EXPECT_EQ(looper->IndexOf(&first), 1);
	looper->Run();

	BMessage m0 = numbered(0), m1 = numbered(1), m2 = numbered(2), m3 = numbered(3);
	ASSERT_EQ(looper->PostMessage(&m0), B_OK);
	ASSERT_EQ(looper->PostMessage(&m1, &first), B_OK);
	// An explicit null handler means the preferred handler, while the form without a handler
	// argument, used for m0, goes to the looper itself.
	ASSERT_EQ(looper->PostMessage(&m2, nullptr), B_OK);
	ASSERT_EQ(BMessenger(&first).SendMessage(&m3), B_OK);
	// This handler was added to no looper, so the post is refused at once and adds no fifth entry
	// to the journal.
	BHandler stranger("stranger");
	EXPECT_EQ(looper->PostMessage(&m0, &stranger), B_MISMATCHED_VALUES);

	EXPECT_EQ(journal.WaitFor(4), (std::vector<std::string>{"looper:0", "first:1",
		"preferred:2", "first:3"}));

	// Both handlers are locals whose destructors run after the looper is gone, so they are
	// detached first. Changing the handler list and calling Quit both need the lock.
	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(&first);
	looper->RemoveHandler(&preferred);
	looper->Quit();
}

TEST(Looper, RunsOnItsOwnNamedThreadWithTheLockHeld)
{
	Journal journal;
	auto* looper = new NotingLooper(&journal);
	EXPECT_TRUE(looper->IsLocked()) << "the constructor locks";
	thread_id thread = looper->Run();
	ASSERT_GE(thread, 0);
	EXPECT_FALSE(looper->IsLocked()) << "Run unlocks";
	EXPECT_EQ(looper->Thread(), thread);
	looper->PostMessage('thrd');
	EXPECT_EQ(journal.WaitFor(1), std::vector<std::string>{"thread:noting looper:locked"});
	looper->Lock();
	looper->Quit();
}

TEST(Looper, LockingFromAnotherThread)
{
	Journal journal;
	auto* looper = new NotingLooper(&journal);
	looper->Run();
	ASSERT_TRUE(looper->Lock());
	// The lock nests: after two Lock calls by one thread it takes two Unlock calls before another
	// thread can get in.
	ASSERT_TRUE(looper->Lock());
	EXPECT_EQ(looper->CountLocks(), 2);
	EXPECT_EQ(looper->LockingThread(), find_thread(NULL));

	// Another thread cannot have it while this one holds it.
	std::atomic<status_t> first{B_OK}, second{B_ERROR};
	std::atomic<bool> holdsIt{false};
	// The first attempt gives up after 20 ms, while the lock is surely held; the second allows 10
	// s, time enough for the test to see the first result and release. The starting values matter:
	// first leaves B_OK only by failing, and second leaves B_ERROR only when the attempt returns.
	std::thread other([&] {
		first = looper->LockWithTimeout(20000);
		second = looper->LockWithTimeout(10000000);
		holdsIt = looper->IsLocked();
		// Unlocking is right only if the lock was obtained, since a failed attempt leaves nothing
		// to release.
		if (second == B_OK)
			looper->Unlock();
	});
	ASSERT_TRUE(testlib::WaitUntil([&] { return first != B_OK; }))
		<< "the other thread took a lock this one holds";
	EXPECT_EQ(first.load(), B_TIMED_OUT);
	looper->Unlock();
	looper->Unlock();
	other.join();
	EXPECT_EQ(second.load(), B_OK);
	EXPECT_TRUE(holdsIt);

	// Messages wait while the lock is held elsewhere.
	ASSERT_TRUE(looper->Lock());
	BMessage seven = numbered(7);
	looper->PostMessage(&seven);
	// Taken from the queue, the message waits with the looper's thread
	// asleep on the lock: had it been handled, that would show by now.
	pollfd queue = { be::app::looper_queue_fd(looper), POLLIN, 0 };
	ASSERT_TRUE(testlib::WaitUntil([&] {
		// Both conditions are needed. A poll result of 0 means nothing is left to read, so the
		// message was taken, but the thread might still be on its way to the lock; a sleeping
		// thread alone might not have woken for the message yet.
		return poll(&queue, 1, 0) == 0 && testlib::KernelState(looper->Thread()) == 'S';
	})) << "the looper's thread never took the message";
	EXPECT_EQ(journal.WaitFor(0).size(), 0u);
	looper->Unlock();
	EXPECT_EQ(journal.WaitFor(1), std::vector<std::string>{"looper:7"});
	looper->Lock();
	looper->Quit();
}

TEST(Looper, HandlersLockTheLooperTheyBelongTo)
{
	Journal journal;
	auto* looper = new NotingLooper(&journal);
	looper->Run();
	BHandler handler("member");
	EXPECT_FALSE(handler.LockLooper()) << "no looper to lock";
	EXPECT_EQ(handler.LockLooperWithTimeout(1000), B_BAD_VALUE);

	ASSERT_TRUE(looper->Lock());
	looper->AddHandler(&handler);
	looper->Unlock();
	// Adding the handler ties it to the looper, so this takes the looper's own lock, as
	// LockingThread confirms.
	ASSERT_TRUE(handler.LockLooper());
	EXPECT_EQ(looper->LockingThread(), find_thread(NULL));
	handler.UnlockLooper();
	EXPECT_FALSE(looper->IsLocked());

	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(&handler);
	looper->Quit();
}

TEST(Looper, QuitFromOutsideWaitsUntilTheLooperIsGone)
{
	Journal journal;
	std::atomic<bool> deleted{false};
	auto* looper = new NotingLooper(&journal, &deleted);
	looper->Run();
	BMessenger messenger(looper);
	ASSERT_TRUE(messenger.IsValid());
	// Messages queued before the quit are still handled.
	BMessage early = numbered(1);
	looper->PostMessage(&early);
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
	// Checked without waiting: called from another thread, Quit returns only after the looper's
	// thread has finished and the object is deleted. The pointer must not be used from here on.
	EXPECT_TRUE(deleted);
	EXPECT_EQ(journal.WaitFor(1), std::vector<std::string>{"looper:1"});
	// The messenger outlives its target, so it has to report the loss through its results instead
	// of reaching for the deleted looper.
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_EQ(messenger.SendMessage('late'), B_BAD_PORT_ID);
	EXPECT_FALSE(messenger.LockTarget());
}

class QuittingLooper : public BLooper {
public:
	QuittingLooper(bool agree, std::atomic<bool>* deleted) : fAgree(agree), fDeleted(deleted) {}
	~QuittingLooper() override { *fDeleted = true; }
	bool QuitRequested() override { return fAgree; }

private:
	bool fAgree;
	std::atomic<bool>* fDeleted;
};

TEST(Looper, QuitRequestedDecidesAndAnswersAWaitingSender)
{
	for (bool agree : {false, true}) {
		std::atomic<bool> deleted{false};
		auto* looper = new QuittingLooper(agree, &deleted);
		looper->Run();
		BMessage reply;
		// Passing a reply message makes the send wait for an answer, so QuitRequested has already
		// decided when this returns.
		ASSERT_EQ(BMessenger(looper).SendMessage(B_QUIT_REQUESTED, &reply), B_OK);
		// Starts as the opposite of the expected answer, so a reply without the field cannot pass
		// the comparison by chance.
		bool result = !agree;
		EXPECT_EQ(reply.FindBool("result", &result), B_OK);
		EXPECT_EQ(result, agree);
		if (agree) {
			// The reply can arrive before the looper's thread has deleted the object, hence the
			// wait.
			EXPECT_TRUE(testlib::WaitUntil([&] { return deleted.load(); }))
				<< "the looper that agreed to quit was never deleted";
		}
		EXPECT_EQ(deleted.load(), agree);
		// A looper that refused is still running and has to be ended here. In the other case the
		// pointer is already dangling and must be left alone.
		if (!agree) {
			looper->Lock();
			looper->Quit();
		}
	}
}

TEST(Looper, QuitBeforeRunDeletes)
{
	std::atomic<bool> deleted{false};
	auto* looper = new QuittingLooper(true, &deleted);
	// No Lock call is needed because the constructor leaves the looper locked by this thread. With
	// no thread started, Quit deletes the object before returning.
	looper->Quit();
	EXPECT_TRUE(deleted);
}

TEST(Looper, DetachedCurrentMessageOutlivesDispatch)
{
	struct Detaching : BLooper {
		BMessage* kept = nullptr;
		std::atomic<bool> done{false};
		void MessageReceived(BMessage* message) override
		{
			EXPECT_EQ(CurrentMessage(), message);
			// Detaching passes ownership to the caller; otherwise the looper would delete the
			// message once dispatch ends.
			kept = DetachCurrentMessage();
			EXPECT_EQ(CurrentMessage(), nullptr);
			// Set last, because the test's thread reads kept after seeing this flag, and the
			// atomic store makes the earlier write visible to it.
			done = true;
		}
	};
	auto* looper = new Detaching;
	looper->Run();
	BMessage four = numbered(4);
	looper->PostMessage(&four);
	ASSERT_TRUE(testlib::WaitUntil([&] { return looper->done.load(); }))
		<< "the posted message was never dispatched";
	looper->Lock();
	// Takes the pointer over before Quit, which deletes the looper and its kept member with it.
	std::unique_ptr<BMessage> kept(looper->kept);
	looper->Quit();
	int32 n = 0;
	EXPECT_TRUE(kept->WasDelivered());
	EXPECT_EQ(kept->FindInt32("n", &n), B_OK);
	EXPECT_EQ(n, 4);
}

// A source that becomes readable when the test writes to its eventfd.
class CountingSource : public be::app::LooperEventSource {
public:
	CountingSource(BLooper* looper) : fLooper(looper), fEvent(eventfd(0, EFD_NONBLOCK)) {}
	~CountingSource() override { close(fEvent); }
	int FileDescriptor() override { return fEvent; }
	// The source buffers nothing of its own, so its readable descriptor is the one sign of an
	// event.
	bool HasPending() override { return false; }
	void Dispatch() override
	{
		uint64_t count;
		// Reading resets the eventfd's counter to zero, so the descriptor stops being readable.
		// Without that the looper would find it ready again straight away.
		if (read(fEvent, &count, sizeof(count)) == sizeof(count))
			fJournal.Note(fLooper->IsLocked() ? "event locked" : "event unlocked");
	}
	void Fire()
	{
		uint64_t one = 1;
		ASSERT_EQ(write(fEvent, &one, sizeof(one)), ssize_t(sizeof(one)));
	}
	Journal fJournal;

private:
	BLooper* fLooper;
	int fEvent;
};

TEST(Looper, WaitsOnItsQueueAndItsOwnDescriptor)
{
	Journal journal;
	auto* looper = new NotingLooper(&journal);
	// A local object that the looper keeps using, so it must live until Quit has returned at the
	// end of the test.
	CountingSource source(looper);
	be::app::looper_set_event_source(looper, &source);
	looper->Run();

	source.Fire();
	EXPECT_EQ(source.fJournal.WaitFor(1), std::vector<std::string>{"event locked"});
	BMessage one = numbered(1);
	looper->PostMessage(&one);
	EXPECT_EQ(journal.WaitFor(1), std::vector<std::string>{"looper:1"});
	// Fires again after a message was handled, to show that serving the queue does not end the
	// wait on the descriptor.
	source.Fire();
	EXPECT_EQ(source.fJournal.WaitFor(2).size(), 2u);
	looper->Lock();
	looper->Quit();
}

} // namespace

namespace {

// A looper whose first message keeps its thread until the test opens the
// gate; then it posts one message to itself and notes how that went.
class GatedLooper : public BLooper {
public:
	GatedLooper(Journal* journal, int32 capacity)
		: BLooper("gated looper", B_NORMAL_PRIORITY, capacity), fJournal(journal) {}

	void Open()
	{
		// A mutex separate from the looper's lock, which the looper's thread holds while it waits
		// at the gate. Open can therefore be called without locking the looper.
		std::lock_guard<std::mutex> lock(fLock);
		fOpen = true;
		fOpened.notify_all();
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'gate') {
			fJournal->Note("gate");
			std::unique_lock<std::mutex> lock(fLock);
			// The predicate covers a gate opened before the wait begins, and the limit keeps a
			// failed test from blocking the thread for good.
			fOpened.wait_for(lock, std::chrono::seconds(10), [this] { return fOpen; });
			lock.unlock();
			BMessage self = numbered(-1);
			// This thread is the one that empties the queue, so waiting here for room would never
			// end. The post has to fail at once instead.
			status_t status = PostMessage(&self);
			fJournal->Note("self:" + std::string(status == B_WOULD_BLOCK ? "would block"
				: std::to_string(status)));
			return;
		}
		int32 n = -1;
		message->FindInt32("n", &n);
		fJournal->Note(std::to_string(n));
	}

private:
	Journal* fJournal;
	std::mutex fLock;
	std::condition_variable fOpened;
	bool fOpen = false;
};

} // namespace

// A looper's queue holds as many messages as its port capacity: a sender
// to a full one waits until its timeout, and the looper's own thread is
// never made to wait for itself.
TEST(Looper, AFullQueueMakesSendersWaitUntilTheirTimeout)
{
	const struct {
		int32 asked;
		int32 holds;
	} capacities[] = {
		{ 5, 5 },
		{ 0, B_LOOPER_PORT_DEFAULT_CAPACITY },
	};
	for (const auto& capacity : capacities) {
		SCOPED_TRACE(testing::Message() << "capacity " << capacity.asked);
		Journal journal;
		GatedLooper* looper = new GatedLooper(&journal,
			capacity.asked > 0 ? capacity.asked : B_LOOPER_PORT_DEFAULT_CAPACITY);
		looper->Run();
		BMessenger target(looper);
		ASSERT_EQ(target.SendMessage('gate'), B_OK);
		// Once "gate" is noted, that message has left the queue and the thread is held, so the
		// full capacity is free and nothing drains it.
		ASSERT_EQ(journal.WaitFor(1).back(), "gate");

		for (int32 i = 0; i < capacity.holds; i++) {
			BMessage message = numbered(i);
			ASSERT_EQ(target.SendMessage(&message, (BHandler*)nullptr, 0), B_OK) << i;
		}
		BMessage over = numbered(capacity.holds);
		// A timeout of 0 fails at once with B_WOULD_BLOCK, while a positive one waits first and
		// ends in B_TIMED_OUT.
		EXPECT_EQ(target.SendMessage(&over, (BHandler*)nullptr, 0), B_WOULD_BLOCK);
		bigtime_t start = system_time();
		EXPECT_EQ(target.SendMessage(&over, (BHandler*)nullptr, 100000), B_TIMED_OUT);
		bigtime_t waited = system_time() - start;
		// Times are in microseconds: 95 ms leaves slack below the 100 ms asked for, and the wide
		// upper limit tolerates a busy machine.
		EXPECT_GE(waited, 95000);
		EXPECT_LT(waited, 5000000);

		// A patient sender gets through once there is room.
		status_t patient = B_ERROR;
		std::thread sender([&] { patient = target.SendMessage(&over, (BHandler*)nullptr); });
		// The queue stays full until the gate handler returns, so its post to itself fails whether
		// or not the sender is already waiting.
		looper->Open();
		sender.join();
		EXPECT_EQ(patient, B_OK);
		// The three extra entries are "gate", the "self:" note and the patient sender's message.
		// With capacity 5 that makes 8 entries, and number i stands at index i + 2.
		std::vector<std::string> seen = journal.WaitFor(size_t(capacity.holds) + 3);
		ASSERT_GE(seen.size(), size_t(capacity.holds) + 3);
		EXPECT_EQ(seen[1], "self:would block") << "the looper's own thread posting to its full queue";
		for (int32 i = 0; i <= capacity.holds; i++)
			EXPECT_EQ(seen[size_t(i) + 2], std::to_string(i));
		looper->Lock();
		looper->Quit();
	}
}
