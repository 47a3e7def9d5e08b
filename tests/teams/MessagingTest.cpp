// Messages between teams: replies of every kind, scripting, timeouts, a
// peer that dies or sends garbage, entry_refs and thread names across teams.
#include "TeamsFixture.h"
#include "Wait.h"

#include <Application.h>
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <Path.h>

#include "Wait.h"
#include <ScratchHome.h>

#include "app/ipc/Frame.h"
#include "app/ipc/Socket.h"

#include <errno.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>

using namespace teams;

namespace {

// A handler of this team that keeps what it receives.
class Inbox : public BHandler {
public:
	Inbox() : BHandler("inbox") {}

	// Runs in the looper's thread while the test waits in Take, hence the lock. The message is
	// copied because the looper deletes the original once it has been handled.
	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		fMessages.push_back(*message);
		fArrived.notify_all();
	}

	// Hands out the oldest message first and removes it. Returns false after ten seconds without
	// one, leaving *message as it was, so callers must check the result before reading a reply.
	bool Take(BMessage* message)
	{
		std::unique_lock<std::mutex> lock(fLock);
		// The predicate also covers a message that arrived before the wait began, whose
		// notification has already passed, and it ignores spurious wakeups.
		if (!fArrived.wait_for(lock, std::chrono::seconds(10), [this] { return !fMessages.empty(); }))
			return false;
		*message = fMessages.front();
		fMessages.erase(fMessages.begin());
		return true;
	}

private:
	std::mutex fLock;
	std::condition_variable fArrived;
	std::vector<BMessage> fMessages;
};

int32 Int32(const BMessage& message, const char* name)
{
	int32 value = -1;
	message.FindInt32(name, &value);
	return value;
}

// Copies the text, as the pointer FindString gives belongs to the message and is good only as long
// as the message is.
std::string String(const BMessage& message, const char* name)
{
	const char* value = "";
	message.FindString(name, &value);
	return value;
}

// Callers pass the opposite of the value they expect as the fallback, so the starting value alone
// cannot satisfy the check.
bool Bool(const BMessage& message, const char* name, bool fallback)
{
	bool value = fallback;
	message.FindBool(name, &value);
	return value;
}

class MessagingTest : public TeamsTest {
protected:
	// Blocks until the target answers, with no timeout, so the peer must be running and able to
	// answer. The check is an EXPECT because ASSERT macros need a function that returns void;
	// after a failed send the caller still gets a reply object to look at.
	BMessage Ping(const BMessenger& target, const char* text = "hello")
	{
		BMessage ping('ping'), reply;
		ping.AddString("text", text);
		EXPECT_EQ(target.SendMessage(&ping, &reply), B_OK);
		return reply;
	}
};

TEST_F(MessagingTest, SynchronousRequestReachesTheApplicationAndTheReplyComesBack)
{
	team_id team = LaunchPeer(kMultiple);
	status_t status = B_ERROR;
	BMessenger messenger(kMultiple, -1, &status);
	ASSERT_EQ(status, B_OK);
	EXPECT_TRUE(messenger.IsValid());
	EXPECT_FALSE(messenger.IsTargetLocal());
	EXPECT_EQ(messenger.Team(), team);

	BMessage reply = Ping(messenger, "over there");
	EXPECT_EQ(reply.what, uint32('pong'));
	EXPECT_TRUE(reply.IsReply());
	// The peer fills "team" with its own getpid(), so this shows both that the launched process
	// answered and that team ids are process ids here.
	EXPECT_EQ(Int32(reply, "team"), team);
	EXPECT_EQ(String(reply, "text"), "over there");
	EXPECT_TRUE(Bool(reply, "waiting", false));
	EXPECT_TRUE(Bool(reply, "remote", false));

	EXPECT_EQ(BMessenger(kMultiple, team, &status).Team(), team);
	EXPECT_EQ(status, B_OK);
	// getpid() is the test's own team, which is not the one running kMultiple. A signature and a
	// team that disagree give B_BAD_TEAM_ID, while a signature nobody runs gives B_BAD_VALUE in
	// the next test.
	BMessenger wrongTeam(kMultiple, getpid(), &status);
	EXPECT_EQ(status, B_BAD_TEAM_ID);
	EXPECT_FALSE(wrongTeam.IsValid());
}

TEST_F(MessagingTest, ASignatureNobodyRunsGivesAnInvalidMessenger)
{
	status_t status = B_OK;
	BMessenger messenger("application/x-vnd.test-teams-nobody", -1, &status);
	EXPECT_EQ(status, B_BAD_VALUE);
	EXPECT_FALSE(messenger.IsValid());
	BMessage reply;
	EXPECT_EQ(messenger.SendMessage('ping', &reply), B_BAD_PORT_ID);
}

TEST_F(MessagingTest, AsynchronousRepliesComeBackToTheNamedHandler)
{
	team_id team = LaunchPeer(kMultiple);
	BLooper* looper = new BLooper("replies");
	Inbox* inbox = new Inbox;
	looper->AddHandler(inbox);
	looper->Run();
	BMessenger peer(kMultiple);

	BMessage ping('ping');
	ping.AddString("text", "to a handler");
	// Naming a handler makes the send return without waiting for the answer. The reply arrives
	// later as an ordinary message in the looper's thread, which is why the peer sees "waiting" as
	// false below but true for a synchronous request.
	ASSERT_EQ(peer.SendMessage(&ping, inbox), B_OK);
	BMessage reply;
	ASSERT_TRUE(inbox->Take(&reply));
	EXPECT_EQ(reply.what, uint32('pong'));
	EXPECT_EQ(Int32(reply, "team"), team);
	EXPECT_EQ(String(reply, "text"), "to a handler");
	EXPECT_FALSE(Bool(reply, "waiting", true));
	EXPECT_TRUE(Bool(reply, "remote", false));
	EXPECT_EQ(Int32(reply, "return team"), getpid());

	// The same message is sent again with another text, so a leftover first reply could not pass
	// for the second.
	ping.ReplaceString("text", "to a messenger");
	ASSERT_EQ(peer.SendMessage(&ping, BMessenger(inbox)), B_OK);
	ASSERT_TRUE(inbox->Take(&reply));
	EXPECT_EQ(String(reply, "text"), "to a messenger");

	// Quit must be called with the looper locked. It also deletes the looper, so the pointer is
	// dead afterwards.
	looper->Lock();
	looper->Quit();
}

TEST_F(MessagingTest, AMessengerFromAReplyAndScriptingReachHandlersInside)
{
	team_id team = LaunchPeer(kMultiple);
	BMessenger peer(kMultiple);
	BMessenger item;
	// Pong puts a messenger to fItems[2] in its reply, so requests sent to it go straight to that
	// handler and answer "item 2" below.
	ASSERT_EQ(Ping(peer).FindMessenger("item", &item), B_OK);
	EXPECT_EQ(item.Team(), team);
	EXPECT_TRUE(item.IsValid());

	BMessage get(B_GET_PROPERTY), reply;
	get.AddSpecifier("Value");
	ASSERT_EQ(item.SendMessage(&get, &reply), B_OK);
	EXPECT_EQ(String(reply, "result"), "item 2");

	BMessage scripted(B_GET_PROPERTY);
	// Specifiers are resolved last added first. The peer's application takes "Item" 1, pops it and
	// hands the message to fItems[1], which then resolves "Value" itself; added the other way
	// round, "Value" would reach the application first.
	scripted.AddSpecifier("Value");
	scripted.AddSpecifier("Item", int32(1));
	ASSERT_EQ(peer.SendMessage(&scripted, &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_REPLY));
	EXPECT_EQ(String(reply, "result"), "item 1");
}

TEST_F(MessagingTest, ThreeTeamsTalk)
{
	team_id first = LaunchPeer(kMultiple);
	team_id second = LaunchPeer(kSingle);
	BMessage forward('fwd '), reply;
	forward.AddString("to", kSingle);
	// The first team pings the second from inside its own message handling and passes on the
	// "team" it got, so the id checked below has crossed two connections.
	ASSERT_EQ(BMessenger(kMultiple, first).SendMessage(&forward, &reply), B_OK);
	EXPECT_EQ(Int32(reply, "status"), B_OK);
	EXPECT_EQ(Int32(reply, "team"), second);
}

TEST_F(MessagingTest, UnansweredMessagesGiveNoReplyAndTimeoutsBoundTheWait)
{
	team_id team = LaunchPeer(kMultiple);
	BMessenger peer(kMultiple);
	BMessage reply;
	BMessage drop('drop');
	// An unanswered message is no send error: the status is B_OK, and only the reply's what tells
	// that nobody answered.
	ASSERT_EQ(peer.SendMessage(&drop, &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_NO_REPLY));

	BMessage hold('hold');
	// The two timeouts are separate, in microseconds: delivery may take forever, but the reply
	// only 100 ms. The peer detaches the message, so it stays alive there without a reply until
	// 'rels'.
	EXPECT_EQ(peer.SendMessage(&hold, &reply, B_INFINITE_TIMEOUT, 100000), B_TIMED_OUT);
	// Answering a sender that gave up hurts nobody.
	BMessage release('rels');
	EXPECT_EQ(peer.SendMessage(&release), B_OK);
	EXPECT_EQ(Int32(Ping(peer), "team"), team);

	// A stopped team takes the small message but never answers.
	ASSERT_EQ(kill(team, SIGSTOP), 0);
	BMessage ping('ping');
	EXPECT_EQ(peer.SendMessage(&ping, &reply, 100000, 200000), B_TIMED_OUT);
	// The team must run again before Ping, which has no timeout and would otherwise block for
	// good.
	ASSERT_EQ(kill(team, SIGCONT), 0);
	EXPECT_EQ(Int32(Ping(peer), "team"), team);
}

// Windows run their own threads: a request for one of them, addressed
// through the application, is answered while the application's thread is
// busy.
TEST_F(MessagingTest, WindowsAnswerWhileTheApplicationIsBusy)
{
	team_id team = LaunchPeer(kMultiple);
	BMessenger peer(kMultiple);
	BMessage busy('busy');
	// Must outlast all the requests below: two that pass in under 2 s each and one that gives up
	// after 300 ms come to at most about 4.3 s, less than these 5 s.
	busy.AddInt32("ms", 5000);
	ASSERT_EQ(peer.SendMessage(&busy), B_OK);
	// The peer journals "busy" just before it sleeps, so from here on its application thread
	// cannot answer anything.
	ASSERT_GE(WaitFor("busy", team), 0);

	struct { const char* label; std::function<void(BMessage*)> specify; } forms[] = {
		{ "by name", [](BMessage* m) { m->AddSpecifier("Window", "panel"); } },
		{ "by index", [](BMessage* m) { m->AddSpecifier("Window", int32(0)); } },
	};
	for (const auto& form : forms) {
		BMessage request(B_GET_PROPERTY), reply;
		request.AddSpecifier("InternalName");
		// The window specifier goes in after "InternalName" so that it is resolved first and picks
		// the looper that answers the property. Index 0 works because "panel" is the one window
		// the peer adds.
		form.specify(&request);
		bigtime_t start = system_time();
		ASSERT_EQ(peer.SendMessage(&request, &reply, 2000000, 2000000), B_OK) << form.label;
		EXPECT_LT(system_time() - start, 2000000) << form.label;
		const char* name = nullptr;
		EXPECT_EQ(reply.FindString("result", &name), B_OK) << form.label;
		EXPECT_STREQ(name, "panel") << form.label;
	}

	// A window that does not exist is still the application's to answer.
	BMessage missing(B_GET_PROPERTY), reply;
	missing.AddSpecifier("InternalName");
	missing.AddSpecifier("Window", "nowhere");
	EXPECT_EQ(peer.SendMessage(&missing, &reply, 2000000, 300000), B_TIMED_OUT)
		<< "answered by the busy application thread, after it is done";
}

TEST_F(MessagingTest, APeerThatDiesReleasesItsWaitingSenderAtOnce)
{
	team_id team = LaunchPeer(kMultiple);
	BMessenger peer(kMultiple);
	// The send blocks, so it runs in a thread of its own. The future's destructor waits for that
	// thread, and it is destroyed before the messenger the lambda holds by reference.
	auto waited = std::async(std::launch::async, [&] {
		BMessage hold('hold'), reply;
		return peer.SendMessage(&hold, &reply);
	});
	// The kill has to come after the message is held; earlier, it could hit the delivery instead
	// of a sender waiting for its reply.
	ASSERT_GE(WaitFor("held", team), 0);
	ASSERT_EQ(kill(team, SIGKILL), 0);
	ASSERT_EQ(waited.wait_for(std::chrono::seconds(5)), std::future_status::ready);
	EXPECT_NE(waited.get(), B_OK);
	// The connection closes while the team is still on its way out: it
	// counts as gone once it has gone.
	EXPECT_TRUE(testlib::WaitUntil([&] { return !peer.IsValid(); }, std::chrono::seconds(5)))
		<< "the killed team's messenger stayed valid";
}

TEST_F(MessagingTest, GarbageFromARawClientNeverHurtsTheReceiver)
{
	team_id team = LaunchPeer(kMultiple);
	BString socketPath;
	ASSERT_EQ(be::ipc::TeamSocketPath(team, &socketPath), B_OK);
	std::string path = socketPath.String();
	// Connects past BMessenger so that any bytes can be sent. Each caller closes the descriptor it
	// gets. The address starts zeroed and the copy stops one byte short, so the path stays
	// terminated.
	auto connect_raw = [&] {
		int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		struct sockaddr_un address = {};
		address.sun_family = AF_UNIX;
		strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
		EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
		return fd;
	};

	// Not a frame at all: the connection is closed.
	int fd = connect_raw();
	const char junk[64] = "GET / HTTP/1.0\r\n\r\n this is not a frame";
	ASSERT_EQ(send(fd, junk, sizeof(junk), MSG_NOSIGNAL), ssize_t(sizeof(junk)));
	char byte;
	ssize_t got = recv(fd, &byte, 1, 0);
	// Closing a socket with unread bytes can show as a reset instead of an end of stream, so both
	// count as closed.
	EXPECT_TRUE(got == 0 || (got < 0 && errno == ECONNRESET)) << "answered garbage";
	close(fd);

	// A good frame whose message is garbage: a waiting sender hears no-reply.
	fd = connect_raw();
	be::ipc::FrameHeader header;
	header.flags = be::ipc::kWantsReply;
	header.requestId = 7;
	header.looper = -3;
	header.handler = -2;
	const char payload[] = "\x01\x02not a flattened message at all";
	// sizeof counts the terminating zero, and the same size is sent below, so the frame is
	// complete and only its content is bad.
	header.payloadLength = sizeof(payload);
	uint8 head[be::ipc::kFrameHeaderSize];
	be::ipc::EncodeFrameHeader(header, head);
	ASSERT_EQ(send(fd, head, sizeof(head), MSG_NOSIGNAL), ssize_t(sizeof(head)));
	ASSERT_EQ(send(fd, payload, sizeof(payload), MSG_NOSIGNAL), ssize_t(sizeof(payload)));
	uint8 answer[be::ipc::kFrameHeaderSize];
	// A stream may deliver the header in pieces; MSG_WAITALL waits for all of it. The request id
	// must come back as 7, as that is how a sender matches an answer to its request.
	ASSERT_EQ(recv(fd, answer, sizeof(answer), MSG_WAITALL), ssize_t(sizeof(answer)));
	be::ipc::FrameHeader decoded;
	ASSERT_EQ(be::ipc::DecodeFrameHeader(answer, &decoded), B_OK);
	EXPECT_EQ(decoded.kind, be::ipc::FrameKind::kNoReply);
	EXPECT_EQ(decoded.requestId, 7u);
	close(fd);

	EXPECT_EQ(Int32(Ping(BMessenger(kMultiple)), "team"), team);
}

TEST_F(MessagingTest, ATeamOfAnotherUserCannotTalkToOurs)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "needs root to run a process as another user";
	team_id team = LaunchPeer(kMultiple);
	pid_t child = fork();
	if (child == 0) {
		// The group goes first, since after setuid the process may no longer change it. The child
		// leaves through _exit so that it does not run the test program's exit handlers. Its codes
		// are 3 for not switching user, 1 for not being refused and 0 for refused.
		if (setgid(65534) != 0 || setuid(65534) != 0)
			_exit(3);
		BMessenger messenger(kMultiple);
		BMessage ping('ping');
		ping.AddString("text", "from nobody");
		bool refused = !messenger.IsValid() && messenger.SendMessage(&ping) != B_OK;
		_exit(refused ? 0 : 1);
	}
	int status = -1;
	ASSERT_TRUE(testlib::ReapWithin(child, &status)) << "the child of another user hung";
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
	EXPECT_EQ(Int32(Ping(BMessenger(kMultiple)), "team"), team);
	EXPECT_LT(Find("msg ping from nobody", team), 0);
}

TEST_F(MessagingTest, ThreadNamesOfAnotherTeamAreReadWhole)
{
	team_id team = LaunchPeer(kMultiple);
	BMessage request('wnam'), reply;
	ASSERT_EQ(BMessenger(kMultiple).SendMessage(&request, &reply), B_OK);
	thread_id window = Int32(reply, "thread");
	ASSERT_GT(window, 0);

	std::string windowName, listener;
	int32 cookie = 0;
	thread_info info;
	// The cookie starts at 0 and is advanced by each call until no thread is left. Names are
	// copied out because info is overwritten every round.
	while (get_next_thread_info(team, &cookie, &info) == B_OK) {
		EXPECT_EQ(info.team, team);
		if (info.thread == window)
			windowName = info.name;
		if (strcmp(info.name, "team listener") == 0)
			listener = info.name;
	}
	// These 28 characters exceed the 15 that the Linux kernel keeps for a thread name, so a name
	// read from there alone would come back cut.
	EXPECT_EQ(windowName, "w>Some Long Folder Name 1234");
	EXPECT_EQ(listener, "team listener");
}

TEST_F(MessagingTest, EntryRefsResolveInATeamThatNeverSawTheFolder)
{
	team_id team = LaunchPeer(kMultiple);
	// Made after the peer started, so it cannot have seen it.
	std::string folder = testlib::MakeScratchDir("refs") + "/a folder/deeper";
	ASSERT_EQ(create_directory(folder.c_str(), 0700), B_OK);
	std::string file = folder + "/the file";
	// The temporary creates an empty file and closes it at the end of the statement.
	BFile(file.c_str(), B_READ_WRITE | B_CREATE_FILE);
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(file.c_str(), &ref), B_OK);

	BMessage where('ref?'), reply;
	where.AddRef("refs", &ref);
	ASSERT_EQ(BMessenger(kMultiple, team).SendMessage(&where, &reply), B_OK);
	EXPECT_EQ(String(reply, "path"), file);
}

TEST_F(MessagingTest, AMessengerMadePerRequestWorksEveryTime)
{
	team_id team = LaunchPeer(kMultiple);
	for (int i = 0; i < 50; i++) {
		BMessage ping('ping'), reply;
		ping.AddString("text", std::to_string(i).c_str());
		// A new messenger is made and dropped in each round, and the round's number as text ties
		// every reply to its own request.
		ASSERT_EQ(BMessenger(kMultiple).SendMessage(&ping, &reply), B_OK);
		ASSERT_EQ(Int32(reply, "team"), team);
		ASSERT_EQ(String(reply, "text"), std::to_string(i));
	}
}

} // namespace

// A stalled application's queue fills up to its capacity; senders in other
// teams then get B_WOULD_BLOCK or wait until their timeout, as senders in
// its own team do, and nothing they were told was sent is lost.
TEST_F(MessagingTest, AFullApplicationMakesSendersOfOtherTeamsWait)
{
	team_id team = LaunchPeer(kMultiple);
	BMessenger peer(kMultiple);
	std::string release = testlib::MakeScratchDir("release") + "/go";
	BMessage stall('stal');
	stall.AddString("until", release.c_str());
	ASSERT_EQ(peer.SendMessage(&stall), B_OK);
	ASSERT_GE(WaitFor("stalled", team), 0);

	BMessage note('note');
	note.AddString("text", "flood");
	std::string filler(1024, 'f');
	note.AddData("filler", B_RAW_TYPE, filler.data(), filler.size());
	// Ends both loops if the queue never fills; the checks on the status then fail instead of the
	// test running on.
	constexpr int kBound = 20000;
	int accepted = 0;
	status_t status = B_OK;
	// A timeout of 0 never waits, so a full queue shows at once as B_WOULD_BLOCK. The cast picks
	// the overload with a reply handler, as a bare nullptr would also fit the one with a reply
	// message.
	while (accepted < kBound && (status = peer.SendMessage(&note, (BHandler*)nullptr, 0)) == B_OK)
		accepted++;
	EXPECT_EQ(status, B_WOULD_BLOCK) << "after " << accepted << " messages";
	bigtime_t waited = 0;
	// Room may still appear after the first refusal, so sending goes on with 100 ms of patience
	// until one send waits that out in full. Messages accepted here count too.
	while (accepted < kBound) {
		bigtime_t start = system_time();
		status = peer.SendMessage(&note, (BHandler*)nullptr, 100000);
		waited = system_time() - start;
		if (status != B_OK)
			break;
		accepted++;
	}
	EXPECT_EQ(status, B_TIMED_OUT);
	// Allows 5 ms less than the 100 ms asked for, to tolerate timer inaccuracy.
	EXPECT_GE(waited, 95000);
	EXPECT_GE(accepted, B_LOOPER_PORT_DEFAULT_CAPACITY);
	EXPECT_LT(accepted, 4000) << "1 KB messages a stalled application took in";

	// Creating the file ends the peer's stall, which checks for it every 10 ms; it then works
	// through the queue and journals each note.
	BFile(release.c_str(), B_CREATE_FILE | B_WRITE_ONLY);
	EXPECT_EQ(Int32(Ping(peer), "team"), team);
	auto delivered = [&] {
		int count = 0;
		for (const std::string& line : Journal())
			count += line == std::to_string(team) + " msg note flood";
		return count;
	};
	testlib::WaitUntil([&] { return delivered() >= accepted; }, std::chrono::seconds(10));
	// Equality catches more than loss: a message delivered twice, or one delivered although its
	// sender was told it failed, would make the count too high.
	EXPECT_EQ(delivered(), accepted) << "messages sent that never arrived";
}
