// Messengers inside one team: replies, reply handlers, unanswered
// messages, targets that went away, timeouts.
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include <gtest/gtest.h>

#include "Wait.h"

#include <atomic>
#include <memory>

namespace {

// Answers 'ping' with 'pong' carrying n + 1; drops 'drop' unanswered;
// keeps 'keep' a while before answering; answers 'self' by sending itself
// a synchronous message.
class Responder : public BLooper {
public:
	Responder() : BLooper("responder") {}
	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case 'ping': {
				int32 n = 0;
				message->FindInt32("n", &n);
				BMessage reply('pong');
				reply.AddInt32("n", n + 1);
				// Noted before the reply goes out, while the sender is still waiting for it.
				waiting = message->IsSourceWaiting();
				message->SendReply(&reply);
				// A message can be answered once; the status of this second attempt is kept for
				// the test to look at.
				duplicate = message->SendReply('twce');
				break;
			}
			case 'keep':
				// 200 ms, well beyond the 10 ms that ReplyTimeout is willing to wait.
				snooze(200000);
				message->SendReply('late');
				break;
			case 'self': {
				BMessage reply;
				// The thread that would have to answer is the one that would wait, so this must
				// fail at once instead of blocking for good.
				selfStatus = BMessenger(this).SendMessage('ping', &reply);
				message->SendReply('done');
				break;
			}
			case 'drop':
				break;
			default:
				BLooper::MessageReceived(message);
		}
	}
	// Atomic because the looper's thread writes these while the test's thread reads them. Both
	// statuses start as B_OK, which no test expects, so a case that never ran is noticed.
	std::atomic<bool> waiting{false};
	std::atomic<status_t> duplicate{B_OK};
	std::atomic<status_t> selfStatus{B_OK};
};

class ResponderTest : public testing::Test {
protected:
	void SetUp() override
	{
		// Allocated with new because Quit() deletes the looper; the fixture must not delete it
		// itself.
		responder = new Responder;
		responder->Run();
		target = BMessenger(responder);
	}
	void TearDown() override
	{
		// Quit() has to be called with the looper locked.
		if (responder->Lock())
			responder->Quit();
	}
	Responder* responder = nullptr;
	BMessenger target;
};

TEST_F(ResponderTest, SynchronousReply)
{
	BMessage request('ping');
	request.AddInt32("n", 41);
	BMessage reply;
	ASSERT_EQ(target.SendMessage(&request, &reply), B_OK);
	EXPECT_EQ(reply.what, uint32('pong'));
	int32 n = 0;
	EXPECT_EQ(reply.FindInt32("n", &n), B_OK);
	EXPECT_EQ(n, 42);
	EXPECT_TRUE(reply.IsReply());
	ASSERT_NE(reply.Previous(), nullptr);
	EXPECT_EQ(reply.Previous()->what, uint32('ping'));
	// The looper handles one message at a time: once the next one is
	// answered, the first handler has finished.
	BMessage after;
	ASSERT_EQ(target.SendMessage('drop', &after), B_OK);
	EXPECT_TRUE(responder->waiting);
	EXPECT_EQ(responder->duplicate.load(), B_DUPLICATE_REPLY);
}

TEST_F(ResponderTest, UnansweredMessageGivesNoReply)
{
	// Starts with a code of its own, so that B_NO_REPLY can only have come from the call.
	BMessage reply('xxxx');
	// The status tells of the delivery, which worked; that nobody answered shows only in the
	// reply's what.
	ASSERT_EQ(target.SendMessage('drop', &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_NO_REPLY));
}

TEST_F(ResponderTest, ReplyTimeout)
{
	BMessage reply;
	BMessage request('keep');
	// The first timeout is for delivering the request, the second, 10000 microseconds, for the
	// reply.
	EXPECT_EQ(target.SendMessage(&request, &reply, B_INFINITE_TIMEOUT, 10000), B_TIMED_OUT);
	// The late answer finds nobody and harms nothing; the next request
	// gets its own reply.
	BMessage ping('ping');
	ASSERT_EQ(target.SendMessage(&ping, &reply), B_OK);
	EXPECT_EQ(reply.what, uint32('pong'));
}

TEST_F(ResponderTest, ItsOwnThreadCannotWaitOnItself)
{
	BMessage reply;
	ASSERT_EQ(target.SendMessage('self', &reply), B_OK);
	EXPECT_EQ(reply.what, uint32('done'));
	EXPECT_EQ(responder->selfStatus.load(), B_MESSAGE_TO_SELF);
}

// Collects the replies it is sent.
class ReplyCatcher : public BLooper {
public:
	ReplyCatcher() : BLooper("catcher") {}
	void MessageReceived(BMessage* message) override
	{
		int32 n = 0;
		message->FindInt32("n", &n);
		// Anything else leaves got at 0, which the test takes as nothing received yet.
		if (message->what == 'pong' && message->IsReply())
			got = n;
	}
	std::atomic<int32> got{0};
};

TEST_F(ResponderTest, ReplyGoesToTheReplyHandler)
{
	auto* catcher = new ReplyCatcher;
	catcher->Run();
	BMessage request('ping');
	request.AddInt32("n", 9);
	// This form returns without waiting for the answer, which arrives on the catcher's own thread;
	// hence the wait.
	ASSERT_EQ(target.SendMessage(&request, catcher), B_OK);
	EXPECT_TRUE(testlib::WaitUntil([&] { return catcher->got != 0; })) << "no reply came";
	EXPECT_EQ(catcher->got.load(), 10);

	// Without the reset the next wait would end at once on the 10 of the first round.
	catcher->got = 0;
	request.ReplaceInt32("n", 19);
	ASSERT_EQ(target.SendMessage(&request, BMessenger(catcher)), B_OK);
	EXPECT_TRUE(testlib::WaitUntil([&] { return catcher->got != 0; })) << "no reply came";
	EXPECT_EQ(catcher->got.load(), 20);
	catcher->Lock();
	catcher->Quit();
}

TEST_F(ResponderTest, TargetAndLocking)
{
	BLooper* looper = nullptr;
	EXPECT_EQ(target.Target(&looper), responder);
	EXPECT_EQ(looper, responder);
	EXPECT_TRUE(target.IsTargetLocal());
	EXPECT_EQ(target.Team(), responder->Team());
	// On success this thread holds the looper's lock and has to release it, which happens two
	// lines on.
	ASSERT_TRUE(target.LockTarget());
	EXPECT_TRUE(responder->IsLocked());
	responder->Unlock();

	// A looper without a handler means the looper's preferred handler. The messenger is valid, yet
	// Target() has no handler to name and gives only the looper.
	BMessenger preferred(nullptr, responder);
	EXPECT_TRUE(preferred.IsValid());
	EXPECT_EQ(preferred.Target(&looper), nullptr);
	EXPECT_EQ(looper, responder);
	EXPECT_NE(preferred, target);
	// Which of the two sorts first is left open; they just must not count as equivalent.
	EXPECT_TRUE(preferred < target || target < preferred);
	EXPECT_EQ(BMessenger(responder), target);
}

TEST(Messenger, HandlerGoneMakesItInvalid)
{
	auto* looper = new BLooper("holder");
	looper->Run();
	auto* handler = new BHandler("short lived");
	// Adding and removing handlers requires the looper's lock.
	looper->Lock();
	looper->AddHandler(handler);
	looper->Unlock();
	BMessenger messenger(handler);
	EXPECT_TRUE(messenger.IsValid());

	looper->Lock();
	// The handler still exists here but belongs to no looper, which is enough to make the
	// messenger invalid. Deleting it afterwards must not change the answer.
	looper->RemoveHandler(handler);
	looper->Unlock();
	EXPECT_FALSE(messenger.IsValid()) << "no longer in that looper";
	EXPECT_EQ(messenger.SendMessage('ping'), B_BAD_HANDLER);
	delete handler;
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_EQ(messenger.SendMessage('ping'), B_BAD_HANDLER);
	looper->Lock();
	looper->Quit();
}

TEST(Messenger, ConstructionErrors)
{
	status_t status = B_OK;
	// It was never added to a looper, so there is nothing a message could be delivered to.
	BHandler loose("loose");
	BMessenger fromLoose(&loose, nullptr, &status);
	EXPECT_EQ(status, B_MISMATCHED_VALUES);
	EXPECT_FALSE(fromLoose.IsValid());
	// The cast chooses the constructor for handlers; a bare nullptr would fit the one for
	// signatures too.
	BMessenger none(static_cast<const BHandler*>(nullptr), nullptr, &status);
	EXPECT_EQ(status, B_BAD_VALUE);
	BMessenger empty;
	EXPECT_FALSE(empty.IsValid());
	// A messenger that never had a target fails on its port, unlike one whose handler has gone.
	EXPECT_EQ(empty.SendMessage('ping'), B_BAD_PORT_ID);
	BMessage reply;
	EXPECT_EQ(empty.SendMessage('ping', &reply), B_BAD_PORT_ID);
	BMessenger unknown("application/x-vnd.nobody-here", -1, &status);
	EXPECT_NE(status, B_OK);
	EXPECT_FALSE(unknown.IsValid());
}

} // namespace
