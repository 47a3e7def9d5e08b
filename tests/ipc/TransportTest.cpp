// The transport between teams, tested across real processes
// (test_ipc_peer, see IpcPeer.cpp for the commands it understands).
#include "IdleHolders.h"
#include "PeerProcess.h"
#include "Wait.h"
#include "ScratchHome.h"

#include "app/ipc/Connection.h"
#include "app/ipc/Transport.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

using namespace be::ipc;

namespace {

std::vector<uint8> Bytes(const std::string& text)
{
	return std::vector<uint8>(text.begin(), text.end());
}

std::string Text(const ByteBuffer& bytes)
{
	return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
}

Address TeamAddress(pid_t team)
{
	Address address;
	address.team = team;
	address.looper = 1;
	address.handler = 2;
	return address;
}

// Where the team listens ("" when the runtime folder is not there).
std::string SocketPathOf(pid_t team)
{
	BString path;
	return TeamSocketPath(team, &path) == B_OK ? path.String() : "";
}

// The transport's own connections, owned here.
status_t OpenConnection(pid_t team, bigtime_t timeout, std::unique_ptr<Connection>* owner)
{
	Connection* connection = nullptr;
	status_t status = Connection::Open(team, timeout, &connection);
	owner->reset(connection);
	return status;
}

status_t OpenConnectionAt(const std::string& path, pid_t team, bigtime_t timeout,
	std::unique_ptr<Connection>* owner)
{
	Connection* connection = nullptr;
	status_t status = Connection::OpenPath(path.c_str(), team, timeout, &connection);
	owner->reset(connection);
	return status;
}

bigtime_t Elapsed(bigtime_t since)
{
	return MonotonicMicroseconds() - since;
}

// What this test team receives, kept in arrival order.
class Inbox : public Receiver {
public:
	struct Item {
		Incoming message;
		ReplyChannel channel;
	};

	status_t Deliver(Incoming& message, ReplyChannel& channel) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		fItems.push_back({ std::move(message), std::move(channel) });
		fArrived.notify_all();
		return B_OK;
	}

	bool Take(Item* item, int milliseconds = 5000)
	{
		std::unique_lock<std::mutex> lock(fLock);
		if (!fArrived.wait_for(lock, std::chrono::milliseconds(milliseconds),
				[this] { return !fItems.empty(); })) {
			return false;
		}
		*item = std::move(fItems.front());
		fItems.pop_front();
		return true;
	}

private:
	std::mutex fLock;
	std::condition_variable fArrived;
	std::deque<Item> fItems;
};

class ServingPeer : public PeerProcess {
public:
	ServingPeer() : PeerProcess({ "serve" }) {}
};

// A client of its own that knows nothing of the frame format's rules.
int RawConnect(const std::string& path)
{
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	struct sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
	if (connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof(address)) != 0) {
		close(fd);
		return -1;
	}
	return fd;
}

int RawConnect(pid_t team)
{
	std::string path = SocketPathOf(team);
	return path.empty() ? -1 : RawConnect(path);
}

std::vector<uint8> EncodedFrame(uint64 id, const std::string& payload, uint32 announced)
{
	FrameHeader header;
	header.flags = kWantsReply;
	header.requestId = id;
	header.payloadLength = announced;
	std::vector<uint8> bytes(kFrameHeaderSize);
	EncodeFrameHeader(header, bytes.data());
	bytes.insert(bytes.end(), payload.begin(), payload.end());
	return bytes;
}

std::vector<uint8> EncodedRequest(uint64 id, const std::string& payload)
{
	return EncodedFrame(id, payload, uint32(payload.size()));
}

// True when the other end closes without sending anything back.
bool ClosedWithoutAnswer(int fd)
{
	struct timeval limit = { 5, 0 };
	setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
	char byte;
	ssize_t got = recv(fd, &byte, 1, 0);
	return got == 0 || (got < 0 && errno == ECONNRESET);
}

} // namespace

TEST(FrameTest, HeaderSurvivesEncodingAndBrokenHeadersAreRefused)
{
	FrameHeader header;
	header.kind = FrameKind::kReply;
	header.flags = kWantsReply | kHasReplyTarget;
	header.requestId = 0x0102030405060708ull;
	header.looper = -7;
	header.handler = 123456;
	header.replyTo = { 4242, 5, -2 };
	header.payloadLength = kMaxPayloadSize;
	uint8 bytes[kFrameHeaderSize];
	EncodeFrameHeader(header, bytes);
	EXPECT_EQ(bytes[0], 'B');
	EXPECT_EQ(bytes[8], 0x08) << "little-endian request id";
	FrameHeader decoded;
	ASSERT_EQ(DecodeFrameHeader(bytes, &decoded), B_OK);
	EXPECT_EQ(decoded.kind, header.kind);
	EXPECT_EQ(decoded.flags, header.flags);
	EXPECT_EQ(decoded.requestId, header.requestId);
	EXPECT_EQ(decoded.looper, -7);
	EXPECT_EQ(decoded.handler, 123456);
	EXPECT_EQ(decoded.replyTo.team, 4242);
	EXPECT_EQ(decoded.replyTo.looper, 5);
	EXPECT_EQ(decoded.replyTo.handler, -2);
	EXPECT_EQ(decoded.payloadLength, kMaxPayloadSize);

	const struct {
		const char* what;
		size_t offset;
		uint8 value;
		status_t expected;
	} broken[] = {
		{ "magic", 0, 'X', B_BAD_DATA },
		{ "version", 4, 2, B_BAD_DATA },
		{ "kind zero", 5, 0, B_BAD_DATA },
		{ "kind past the last", 5, 4, B_BAD_DATA },
		{ "unknown flag", 7, 0x80, B_BAD_DATA },
		{ "payload above the limit", 36, 0x01, B_BAD_VALUE },
	};
	for (const auto& test : broken) {
		uint8 copy[kFrameHeaderSize];
		memcpy(copy, bytes, sizeof(copy));
		copy[test.offset] = test.value;
		EXPECT_EQ(DecodeFrameHeader(copy, &decoded), test.expected) << test.what;
	}
}

TEST(TransportTest, RequestAndReplyBetweenTwoTeams)
{
	ServingPeer peer;
	ASSERT_TRUE(peer.WaitReady());
	Transport transport;

	std::string everyByte;
	for (int i = 0; i < (1 << 20); i++)
		everyByte += char(i * 7 + (i >> 8));
	const std::string payloads[] = { "", "x", std::string("a\0b\n\xff", 5), everyByte };
	for (const std::string& payload : payloads) {
		std::string request = "echo " + payload;
		Reply reply;
		ASSERT_EQ(transport.Request(TeamAddress(peer.Pid()), request.data(), request.size(),
			B_INFINITE_TIMEOUT, 5000000, &reply), B_OK) << payload.size();
		EXPECT_EQ(reply.kind, FrameKind::kReply);
		EXPECT_TRUE(Text(reply.payload) == payload) << "a " << payload.size() << "-byte answer";

		// The same through a connection of its own, made for this request.
		std::unique_ptr<Connection> connection;
		ASSERT_EQ(OpenConnection(peer.Pid(), 1000000, &connection), B_OK);
		Reply direct;
		ASSERT_EQ(connection->Request(TeamAddress(peer.Pid()), request.data(), request.size(),
			B_INFINITE_TIMEOUT, B_INFINITE_TIMEOUT, &direct), B_OK);
		EXPECT_TRUE(Text(direct.payload) == payload);
	}

	std::string socketPath = SocketPathOf(peer.Pid());
	ASSERT_FALSE(socketPath.empty());
	EXPECT_EQ(access(socketPath.c_str(), F_OK), 0);
	int status = peer.Finish();
	ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	EXPECT_NE(access(socketPath.c_str(), F_OK), 0) << "a team that exits removes its socket";
}

TEST(TransportTest, RequestWaitsWhileTheTargetAsksAThirdTeam)
{
	ServingPeer middle, last;
	ASSERT_TRUE(middle.WaitReady());
	ASSERT_TRUE(last.WaitReady());
	Transport transport;
	std::string request = "ask " + std::to_string(last.Pid()) + " hello";
	Reply reply;
	ASSERT_EQ(transport.Request(TeamAddress(middle.Pid()), request.data(), request.size(),
		B_INFINITE_TIMEOUT, 5000000, &reply), B_OK);
	EXPECT_EQ(Text(reply.payload), "via " + std::to_string(middle.Pid()) + ": hello");
}

TEST(TransportTest, MessageDroppedUnansweredGivesNoReply)
{
	ServingPeer peer;
	ASSERT_TRUE(peer.WaitReady());
	Transport transport;
	Reply reply;
	reply.kind = FrameKind::kReply;
	ASSERT_EQ(transport.Request(TeamAddress(peer.Pid()), "drop", 4, B_INFINITE_TIMEOUT,
		5000000, &reply), B_OK);
	EXPECT_EQ(reply.kind, FrameKind::kNoReply);
	EXPECT_TRUE(reply.payload.IsEmpty());
}

TEST(TransportTest, ReplyTimeoutAndLaterRequestsStayInStep)
{
	ServingPeer peer;
	ASSERT_TRUE(peer.WaitReady());
	Transport transport;
	Reply reply;
	bigtime_t start = MonotonicMicroseconds();
	EXPECT_EQ(transport.Request(TeamAddress(peer.Pid()), "late 300 first", 14,
		B_INFINITE_TIMEOUT, 200000, &reply), B_TIMED_OUT);
	bigtime_t waited = Elapsed(start);
	EXPECT_GE(waited, 190000);
	EXPECT_LT(waited, 3000000);

	// Zero means: do not wait at all.
	EXPECT_EQ(transport.Request(TeamAddress(peer.Pid()), "hold", 4, B_INFINITE_TIMEOUT,
		0, &reply), B_TIMED_OUT);

	// The late answer has come meanwhile; it must never be taken for the
	// answer to a later request.
	usleep(200000);
	ASSERT_EQ(transport.Request(TeamAddress(peer.Pid()), "echo second", 11,
		B_INFINITE_TIMEOUT, 5000000, &reply), B_OK);
	EXPECT_EQ(Text(reply.payload), "second");
}

TEST(TransportTest, DeliveryTimeoutWhenTheTeamStopsReading)
{
	ServingPeer peer;
	ASSERT_TRUE(peer.WaitReady());
	Transport transport;
	ASSERT_EQ(transport.Send(TeamAddress(peer.Pid()), "block", 5, 1000000), B_OK);
	std::string large = "echo " + std::string(8 << 20, 'z');
	Reply reply;
	bigtime_t start = MonotonicMicroseconds();
	EXPECT_EQ(transport.Request(TeamAddress(peer.Pid()), large.data(), large.size(),
		300000, B_INFINITE_TIMEOUT, &reply), B_TIMED_OUT);
	EXPECT_LT(Elapsed(start), 3000000);
	peer.Kill();
}

TEST(TransportTest, PeerDyingEndsTheWaitAtOnce)
{
	const bigtime_t kLongTimeout = 20000000;
	{
		ServingPeer peer;
		ASSERT_TRUE(peer.WaitReady());
		Transport transport;
		Reply reply;
		bigtime_t start = MonotonicMicroseconds();
		EXPECT_EQ(transport.Request(TeamAddress(peer.Pid()), "die", 3, B_INFINITE_TIMEOUT,
			kLongTimeout, &reply), B_BAD_PORT_ID);
		EXPECT_LT(Elapsed(start), 2000000);
	}
	{
		// Killed from outside while it holds the request, with no timeout.
		ServingPeer peer;
		ASSERT_TRUE(peer.WaitReady());
		Transport transport;
		std::thread killer([&] {
			usleep(100000);
			peer.Kill();
		});
		Reply reply;
		bigtime_t start = MonotonicMicroseconds();
		EXPECT_EQ(transport.Request(TeamAddress(peer.Pid()), "hold", 4, B_INFINITE_TIMEOUT,
			B_INFINITE_TIMEOUT, &reply), B_BAD_PORT_ID);
		EXPECT_LT(Elapsed(start), 2000000);
		killer.join();
		// And the team is gone for later senders too.
		EXPECT_EQ(transport.Request(TeamAddress(peer.Pid()), "echo x", 6, 1000000, 1000000,
			&reply), B_BAD_PORT_ID);
	}
}

TEST(TransportTest, AsynchronousMessagesArriveInOrder)
{
	ServingPeer peer;
	ASSERT_TRUE(peer.WaitReady());
	Transport transport;
	std::string expected;
	for (int i = 0; i < 200; i++) {
		std::string message = "remember " + std::to_string(i);
		ASSERT_EQ(transport.Send(TeamAddress(peer.Pid()), message.data(), message.size(),
			B_INFINITE_TIMEOUT), B_OK);
		expected += std::to_string(i) + ",";
	}
	Reply reply;
	ASSERT_EQ(transport.Request(TeamAddress(peer.Pid()), "recall", 6, B_INFINITE_TIMEOUT,
		5000000, &reply), B_OK);
	EXPECT_EQ(Text(reply.payload), expected);
}

TEST(TransportTest, AsynchronousAnswerReachesTheReplyHandler)
{
	ServingPeer peer;
	ASSERT_TRUE(peer.WaitReady());
	Inbox inbox;
	Transport transport;
	Address replyTo = { getpid(), 7, 9 };
	EXPECT_EQ(transport.Send(TeamAddress(peer.Pid()), "echo hi", 7, 1000000, &replyTo),
		B_BAD_HANDLER) << "answers need this team to listen";
	ASSERT_EQ(transport.Listen(&inbox), B_OK);
	ASSERT_EQ(transport.Send(TeamAddress(peer.Pid()), "echo hi", 7, 1000000, &replyTo), B_OK);
	Inbox::Item item;
	ASSERT_TRUE(inbox.Take(&item));
	EXPECT_EQ(item.message.kind, FrameKind::kReply);
	EXPECT_EQ(item.message.looper, 7);
	EXPECT_EQ(item.message.handler, 9);
	EXPECT_EQ(item.message.sender, peer.Pid());
	EXPECT_EQ(Text(item.message.payload), "hi");
	EXPECT_FALSE(item.channel.IsWaiting());
}

TEST(TransportTest, ReplyChannelAnswersOnceAndNoReplyWhenDropped)
{
	Inbox inbox;
	Transport transport;
	ASSERT_EQ(transport.Listen(&inbox), B_OK);
	Transport client;
	const Address self = TeamAddress(getpid());

	Reply first;
	status_t firstStatus = B_ERROR;
	std::thread asker([&] {
		firstStatus = client.Request(self, "question", 8, 1000000, 5000000, &first);
	});
	Inbox::Item item;
	ASSERT_TRUE(inbox.Take(&item));
	EXPECT_TRUE(item.channel.IsWaiting());
	EXPECT_EQ(item.message.looper, 1);
	EXPECT_EQ(item.message.handler, 2);
	EXPECT_EQ(Text(item.message.payload), "question");
	ReplyChannel copy = item.channel;
	EXPECT_EQ(copy.Reply("answer", 6), B_OK);
	EXPECT_EQ(item.channel.Reply("again", 5), B_DUPLICATE_REPLY);
	EXPECT_EQ(item.channel.NoReply(), B_DUPLICATE_REPLY);
	asker.join();
	ASSERT_EQ(firstStatus, B_OK);
	EXPECT_EQ(first.kind, FrameKind::kReply);
	EXPECT_EQ(Text(first.payload), "answer");

	Reply second;
	std::thread dropped([&] {
		firstStatus = client.Request(self, "ignored", 7, 1000000, 5000000, &second);
	});
	ASSERT_TRUE(inbox.Take(&item));
	item = Inbox::Item();
	dropped.join();
	ASSERT_EQ(firstStatus, B_OK);
	EXPECT_EQ(second.kind, FrameKind::kNoReply);

	// A message sent without any reply target has nowhere to answer.
	ASSERT_EQ(client.Send(self, "note", 4, 1000000), B_OK);
	ASSERT_TRUE(inbox.Take(&item));
	EXPECT_FALSE(item.channel.IsValid());
	EXPECT_EQ(item.channel.Reply("x", 1), B_BAD_REPLY);
}

TEST(TransportTest, TeamsThatDoNotListenAreUnreachable)
{
	Transport transport;
	Reply reply;
	pid_t child = fork();
	if (child == 0)
		_exit(0);
	waitpid(child, nullptr, 0);
	EXPECT_EQ(transport.Request(TeamAddress(child), "echo", 4, 1000000, 1000000, &reply),
		B_BAD_PORT_ID) << "a dead team";

	// A socket file left behind by a team that died: refused, then cleared
	// by the next team that starts listening.
	std::string stale = SocketPathOf(child);
	ASSERT_FALSE(stale.empty());
	int fd = socket(AF_UNIX, SOCK_STREAM, 0);
	struct sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	strncpy(address.sun_path, stale.c_str(), sizeof(address.sun_path) - 1);
	ASSERT_EQ(bind(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof(address)), 0);
	close(fd);
	EXPECT_EQ(transport.Send(TeamAddress(child), "x", 1, 1000000), B_BAD_PORT_ID);
	Inbox inbox;
	ASSERT_EQ(transport.Listen(&inbox), B_OK);
	EXPECT_NE(access(stale.c_str(), F_OK), 0);

	std::string own = SocketPathOf(getpid());
	ASSERT_FALSE(own.empty());
	struct stat st;
	ASSERT_EQ(stat(own.c_str(), &st), 0);
	EXPECT_TRUE(S_ISSOCK(st.st_mode));
	EXPECT_EQ(st.st_mode & 0777, 0600u);
	{
		Transport ending;
		Inbox other;
		EXPECT_EQ(ending.Listen(&other), B_OK);
	}
	EXPECT_NE(access(own.c_str(), F_OK), 0) << "the socket goes with its transport";
}

namespace {

// A listener names its thread after Listen() returns, and the files it
// opens meanwhile would upset tests of the runtime folder or of descriptors.
void WaitUntilListenerIsNamed()
{
	for (int i = 0; i < 200 && find_thread("team listener") < 0; i++)
		usleep(10000);
}

} // namespace

// A team out of descriptors cannot take a connection; it must close it
// rather than leave its peer waiting (and its own listener spinning).
TEST(TransportTest, ConnectionsAreRefusedWhenDescriptorsRunOut)
{
	Transport transport;
	Inbox inbox;
	ASSERT_EQ(transport.Listen(&inbox), B_OK);
	std::string path = SocketPathOf(getpid());
	ASSERT_FALSE(path.empty());
	WaitUntilListenerIsNamed();
	struct sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
	int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	ASSERT_GE(client, 0);

	struct rlimit saved;
	ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
	struct rlimit lowered = saved;
	lowered.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
	ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
	std::vector<int> filler;
	for (int fd; (fd = dup(client)) >= 0;)
		filler.push_back(fd);
	int connected = connect(client, reinterpret_cast<struct sockaddr*>(&address), sizeof(address));
	bool refused = connected == 0 && ClosedWithoutAnswer(client);
	for (int fd : filler)
		close(fd);
	setrlimit(RLIMIT_NOFILE, &saved);
	close(client);
	ASSERT_EQ(connected, 0);
	EXPECT_TRUE(refused) << "the connection was left waiting";

	// With descriptors back, connections are served again.
	int again = RawConnect(getpid());
	ASSERT_GE(again, 0);
	std::vector<uint8> request = EncodedRequest(1, "after");
	ASSERT_EQ(send(again, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
	Inbox::Item item;
	ASSERT_TRUE(inbox.Take(&item));
	EXPECT_EQ(Text(item.message.payload), "after");
	close(again);
}

TEST(TransportTest, BrokenFramesCloseOnlyTheirConnection)
{
	ServingPeer peer;
	ASSERT_TRUE(peer.WaitReady());
	Transport transport;
	// Stays open across the broken ones and must keep working.
	std::unique_ptr<Connection> bystander;
	ASSERT_EQ(OpenConnection(peer.Pid(), 1000000, &bystander), B_OK);

	std::vector<uint8> good = EncodedRequest(1, "echo x");
	std::vector<uint8> badMagic = good;
	badMagic[1] ^= 0xff;
	std::vector<uint8> oversized = good;
	oversized[36] = 0x01;
	oversized[38] = 0x00;
	oversized[39] = 0x01;
	std::vector<uint8> badKind = good;
	badKind[5] = 0x7f;
	const struct {
		const char* what;
		std::vector<uint8> bytes;
		const char* logged;
	} cases[] = {
		{ "garbage", Bytes(std::string(200, '\x5a')), "malformed" },
		{ "wrong magic", badMagic, "malformed" },
		{ "unknown kind", badKind, "malformed" },
		{ "oversized", oversized, "oversized" },
		{ "cut in the header", std::vector<uint8>(good.begin(), good.begin() + 17), "cut short" },
		{ "cut in the payload", std::vector<uint8>(good.begin(), good.end() - 2), "cut short" },
	};
	for (const auto& test : cases) {
		int fd = RawConnect(peer.Pid());
		ASSERT_GE(fd, 0) << test.what;
		ASSERT_EQ(send(fd, test.bytes.data(), test.bytes.size(), MSG_NOSIGNAL),
			ssize_t(test.bytes.size()));
		if (strcmp(test.logged, "cut short") == 0)
			shutdown(fd, SHUT_WR);
		EXPECT_TRUE(ClosedWithoutAnswer(fd)) << test.what;
		close(fd);

		Reply reply;
		ASSERT_EQ(bystander->Request(TeamAddress(peer.Pid()), "echo alive", 10, 1000000,
			5000000, &reply), B_OK) << "after " << test.what;
		EXPECT_EQ(Text(reply.payload), "alive");
		EXPECT_NE(peer.ErrorOutput().find(test.logged), std::string::npos) << test.what;
	}

	// The raw client speaking properly is answered.
	int fd = RawConnect(peer.Pid());
	ASSERT_EQ(send(fd, good.data(), good.size(), MSG_NOSIGNAL), ssize_t(good.size()));
	std::vector<uint8> answer(kFrameHeaderSize + 1);
	ASSERT_EQ(recv(fd, answer.data(), answer.size(), MSG_WAITALL), ssize_t(answer.size()));
	EXPECT_EQ(answer.back(), 'x');
	close(fd);
}

namespace {

// Lets another user reach this team's socket, for as long as it lives.
// The listener's thread is named first: naming it makes the team's
// thread-name table in the runtime folder, which tightens the folders.
class LoosenedFolders {
public:
	explicit LoosenedFolders(const std::string& socket)
	{
		WaitUntilListenerIsNamed();
		std::string folder = socket.substr(0, socket.rfind('/'));
		while (folder.size() >= testlib::ScratchHome().size()) {
			Loosen(folder, 0711);
			folder = folder.substr(0, folder.rfind('/'));
		}
		Loosen(socket, 0666);
	}
	~LoosenedFolders()
	{
		for (auto& [path, mode] : fSaved)
			chmod(path.c_str(), mode);
	}

private:
	void Loosen(const std::string& path, mode_t mode)
	{
		struct stat st;
		if (stat(path.c_str(), &st) == 0)
			fSaved.emplace_back(path, st.st_mode & 07777);
		chmod(path.c_str(), mode);
	}

	std::vector<std::pair<std::string, mode_t>> fSaved;
};

constexpr uid_t kNobody = 65534;

} // namespace

TEST(TransportTest, PeersOfAnotherUserAreRefusedBothWays)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "needs root to run a process as another user";
	Inbox inbox;
	Transport transport;
	ASSERT_EQ(transport.Listen(&inbox), B_OK);
	std::string ownSocket = SocketPathOf(getpid());
	ASSERT_FALSE(ownSocket.empty());

	{
		// The folders are opened up, so only the credentials check stands
		// between the other user and this team.
		LoosenedFolders open(ownSocket);
		pid_t child = fork();
		if (child == 0) {
			if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
				_exit(3);
			int fd = RawConnect(ownSocket);
			if (fd < 0)
				_exit(2);
			std::vector<uint8> request = EncodedRequest(1, "from nobody");
			// Refused before the write goes through is refused all the same.
			send(fd, request.data(), request.size(), MSG_NOSIGNAL);
			_exit(ClosedWithoutAnswer(fd) ? 0 : 1);
		}
		int status = -1;
		ASSERT_TRUE(testlib::ReapWithin(child, &status)) << "the client of another user hung";
		ASSERT_TRUE(WIFEXITED(status));
		EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not connect, 1: was served";
	}
	// Our own user still gets through, and its message is the first the
	// inbox holds: nothing of the other user's came before it.
	Inbox::Item item;
	Transport client;
	ASSERT_EQ(client.Send(TeamAddress(getpid()), "ours", 4, 1000000), B_OK);
	ASSERT_TRUE(inbox.Take(&item));
	EXPECT_EQ(Text(item.message.payload), "ours") << "the other user's request got through";

	// The other way round: a listener of the other user is not talked to.
	std::string folder = testlib::MakeScratchDir("foreign");
	chmod(testlib::ScratchHome().c_str(), 0711);
	chmod(folder.c_str(), 0777);
	std::string foreign = folder + "/socket";
	int ready[2];
	ASSERT_EQ(pipe(ready), 0);
	pid_t child = fork();
	if (child == 0) {
		if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
			_exit(3);
		int fd = socket(AF_UNIX, SOCK_STREAM, 0);
		struct sockaddr_un address = {};
		address.sun_family = AF_UNIX;
		strncpy(address.sun_path, foreign.c_str(), sizeof(address.sun_path) - 1);
		if (bind(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof(address)) != 0
			|| listen(fd, 4) != 0) {
			_exit(4);
		}
		if (write(ready[1], "r", 1) != 1)
			_exit(5);
		pause();
		_exit(0);
	}
	char byte = 0;
	ASSERT_EQ(read(ready[0], &byte, 1), 1);
	std::unique_ptr<Connection> connection;
	EXPECT_EQ(OpenConnectionAt(foreign, child, 1000000, &connection), B_PERMISSION_DENIED);
	EXPECT_FALSE(connection);
	kill(child, SIGKILL);
	waitpid(child, nullptr, 0);
	close(ready[0]);
	close(ready[1]);
	chmod(testlib::ScratchHome().c_str(), 0700);
}

namespace {

// Resident memory of a process, in kilobytes (-1 when unknown).
long ResidentKilobytes(pid_t pid)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.compare(0, 6, "VmRSS:") == 0)
			return strtol(line.c_str() + 6, nullptr, 10);
	}
	return -1;
}

size_t BytesAllocated()
{
	struct mallinfo2 usage = mallinfo2();
	return usage.uordblks + usage.hblkhd;
}


// Socket calls on a raw client give up after seconds instead of hanging.
void BoundWaits(int fd, int seconds = 10)
{
	struct timeval limit = { seconds, 0 };
	setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
	setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
}

bool SendAll(int fd, const std::vector<uint8>& bytes)
{
	size_t done = 0;
	while (done < bytes.size()) {
		ssize_t sent = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
		if (sent <= 0)
			return false;
		done += size_t(sent);
	}
	return true;
}

// Reads one answer frame from a raw client; false when none came.
bool ReadAnswer(int fd, FrameHeader* header, std::string* payload)
{
	uint8 head[kFrameHeaderSize];
	if (recv(fd, head, sizeof(head), MSG_WAITALL) != ssize_t(sizeof(head))
		|| DecodeFrameHeader(head, header) != B_OK) {
		return false;
	}
	payload->assign(header->payloadLength, '\0');
	return header->payloadLength == 0
		|| recv(fd, payload->data(), payload->size(), MSG_WAITALL) == ssize_t(payload->size());
}

// Asks the team on a connection of its own, made after everything before:
// its answer means the team's listener has taken in all that came first.
std::string EchoOnNewConnection(pid_t team, const std::string& text,
	bigtime_t timeout = 5000000)
{
	std::unique_ptr<Connection> connection;
	if (OpenConnection(team, 1000000, &connection) != B_OK)
		return "(no connection)";
	std::string request = "echo " + text;
	Reply reply;
	status_t status = connection->Request(TeamAddress(team), request.data(), request.size(),
		timeout, timeout, &reply);
	return status == B_OK ? Text(reply.payload) : "(failed " + std::to_string(status) + ")";
}

bool IsClosedByPeer(int fd)
{
	char byte;
	return recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

} // namespace

// A header's promise of a large payload costs the team nothing until the
// bytes come, and holds up nobody else.
TEST(TransportTest, PromisedPayloadsCostNothingUntilTheirBytesCome)
{
	ServingPeer peer;
	ASSERT_TRUE(peer.WaitReady());
	ASSERT_EQ(EchoOnNewConnection(peer.Pid(), "warm"), "warm");
	long before = ResidentKilobytes(peer.Pid());
	std::vector<int> promisers;
	for (int i = 0; i < 20; i++) {
		int fd = RawConnect(peer.Pid());
		ASSERT_GE(fd, 0);
		BoundWaits(fd);
		ASSERT_TRUE(SendAll(fd, EncodedFrame(1, "echo ", kMaxPayloadSize)));
		promisers.push_back(fd);
	}
	EXPECT_EQ(EchoOnNewConnection(peer.Pid(), "behind them"), "behind them");
	long grown = ResidentKilobytes(peer.Pid()) - before;
	EXPECT_LT(grown, 32 * 1024) << "kB taken for 20 frames that promised 16 MB each";

	// One of them keeps its promise: its frame arrives whole.
	std::string rest(kMaxPayloadSize - 5, 'p');
	ASSERT_TRUE(SendAll(promisers[0], std::vector<uint8>(rest.begin(), rest.end())));
	FrameHeader header;
	std::string answer;
	ASSERT_TRUE(ReadAnswer(promisers[0], &header, &answer));
	EXPECT_EQ(header.kind, FrameKind::kReply);
	EXPECT_TRUE(answer == rest) << answer.size() << " bytes came back";
	for (int fd : promisers)
		close(fd);
}

// The same for the sender that waits for an answer: a reply that promises
// 16 MB and stalls costs it nothing while it waits.
TEST(TransportTest, AReplyThatPromisesMuchCostsTheWaitingSenderNothing)
{
	std::string path = testlib::MakeScratchDir("fake-team") + "/socket";
	int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	struct sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
	ASSERT_EQ(bind(server, reinterpret_cast<struct sockaddr*>(&address), sizeof(address)), 0);
	ASSERT_EQ(listen(server, 4), 0);

	// Bytes in use by malloc, not resident pages: this process's heap
	// holds pages freed by other tests that a new buffer could reuse.
	size_t before = BytesAllocated();
	std::atomic<size_t> peak{before};
	std::atomic<bool> done{false};
	std::thread fake([&] {
		int fd = accept(server, nullptr, nullptr);
		BoundWaits(fd);
		FrameHeader request;
		std::string question;
		if (fd < 0 || !ReadAnswer(fd, &request, &question))
			return;
		FrameHeader header;
		header.kind = FrameKind::kReply;
		header.requestId = request.requestId;
		header.payloadLength = kMaxPayloadSize;
		std::vector<uint8> bytes(kFrameHeaderSize + 1, 'a');
		EncodeFrameHeader(header, bytes.data());
		SendAll(fd, bytes);
		while (!done) {
			peak = std::max(peak.load(), BytesAllocated());
			usleep(2000);
		}
		close(fd);
	});
	std::unique_ptr<Connection> connection;
	ASSERT_EQ(OpenConnectionAt(path, getpid(), 1000000, &connection), B_OK);
	Reply reply;
	EXPECT_EQ(connection->Request(TeamAddress(getpid()), "q", 1, 1000000, 300000, &reply),
		B_TIMED_OUT);
	done = true;
	fake.join();
	close(server);
	EXPECT_LT(peak - before, size_t(4 << 20)) << "bytes taken while waiting for the promised answer";
}

// Answers owed to a peer that never reads them wait beside its connection
// (within bounds) and never hold up the team's listener; past the bound
// the peer is dropped.
TEST(TransportTest, APeerThatNeverReadsItsAnswersStallsNobody)
{
	ServingPeer peer;
	ASSERT_TRUE(peer.WaitReady());
	int hoarder = RawConnect(peer.Pid());
	ASSERT_GE(hoarder, 0);
	BoundWaits(hoarder);
	// Each is dropped on the listener's own thread, which owes it a no-reply.
	constexpr int kRequests = 20000;
	std::vector<uint8> requests;
	for (int i = 1; i <= kRequests; i++) {
		std::vector<uint8> frame = EncodedRequest(uint64(i), "refuse");
		requests.insert(requests.end(), frame.begin(), frame.end());
	}
	ASSERT_TRUE(SendAll(hoarder, requests)) << "the team stopped reading";
	EXPECT_EQ(EchoOnNewConnection(peer.Pid(), "served"), "served");

	// Nothing owed was lost on the way: every answer, in order.
	int inOrder = 0;
	FrameHeader header;
	std::string payload;
	while (inOrder < kRequests && ReadAnswer(hoarder, &header, &payload)
		&& header.kind == FrameKind::kNoReply && header.requestId == uint64(inOrder + 1)) {
		inOrder++;
	}
	EXPECT_EQ(inOrder, kRequests);

	// A peer that keeps asking and never reads is dropped.
	bool sent = true;
	for (int round = 0; round < 20 && sent; round++)
		sent = SendAll(hoarder, requests);
	EXPECT_FALSE(sent) << "the team took 400,000 requests whose answers were never read";
	close(hoarder);
	EXPECT_EQ(EchoOnNewConnection(peer.Pid(), "still served"), "still served");
	EXPECT_NE(peer.ErrorOutput().find("leaves its answers unread"), std::string::npos);
}

// A team may not hold more than its share of connections: past it, the
// ones idle longest are shed; a busy one (an answer outstanding) is kept.
TEST(TransportTest, IdleConnectionsOfATeamPastItsAllowanceAreShed)
{
	ServingPeer peer;
	ASSERT_TRUE(peer.WaitReady());
	int busy = RawConnect(peer.Pid());
	ASSERT_GE(busy, 0);
	BoundWaits(busy);
	std::vector<uint8> held = EncodedRequest(1, "hold");
	std::vector<uint8> echo = EncodedRequest(2, "echo x");
	held.insert(held.end(), echo.begin(), echo.end());
	ASSERT_TRUE(SendAll(busy, held));
	FrameHeader header;
	std::string payload;
	ASSERT_TRUE(ReadAnswer(busy, &header, &payload));
	ASSERT_EQ(header.requestId, 2u) << "the held request is answered later";

	constexpr int kIdle = 100;
	std::vector<int> idle;
	for (int i = 0; i < kIdle; i++) {
		int fd = RawConnect(peer.Pid());
		ASSERT_GE(fd, 0) << i;
		idle.push_back(fd);
	}
	ASSERT_EQ(EchoOnNewConnection(peer.Pid(), "marker"), "marker");
	int shed = 0, firstKept = -1;
	for (int i = 0; i < kIdle; i++) {
		if (IsClosedByPeer(idle[i]))
			shed++;
		else if (firstKept < 0)
			firstKept = i;
	}
	// 1 busy + 100 idle + the marker's, 64 kept: the oldest idle ones went.
	EXPECT_EQ(shed, kIdle + 2 - 64);
	EXPECT_EQ(firstKept, shed) << "the connections idle longest are shed first";
	EXPECT_FALSE(IsClosedByPeer(busy));
	for (int fd : idle)
		close(fd);
	close(busy);
}

// A peer sending garbage in a loop gets a few debug lines, not one each.
TEST(TransportTest, DebugLinesAboutMisbehavingPeersAreRateLimited)
{
	ServingPeer peer;
	ASSERT_TRUE(peer.WaitReady());
	const std::string garbage(64, '\x5a');
	auto sendGarbage = [&] {
		int fd = RawConnect(peer.Pid());
		if (fd >= 0) {
			send(fd, garbage.data(), garbage.size(), MSG_NOSIGNAL);
			close(fd);
		}
	};
	for (int i = 0; i < 500; i++)
		sendGarbage();
	ASSERT_EQ(EchoOnNewConnection(peer.Pid(), "marker"), "marker");
	std::string errors = peer.ErrorOutput();
	size_t lines = std::count(errors.begin(), errors.end(), '\n');
	EXPECT_GE(lines, 5u) << errors;
	EXPECT_LE(lines, 30u) << "debug lines for 500 garbage connections";

	// Later lines say how many were left out.
	bigtime_t start = MonotonicMicroseconds();
	while (peer.ErrorOutput().find("left out") == std::string::npos
		&& Elapsed(start) < 10000000) {
		sendGarbage();
		usleep(100000);
	}
	EXPECT_NE(peer.ErrorOutput().find("lines about misbehaving peers left out"),
		std::string::npos) << peer.ErrorOutput();
}

namespace {

size_t OpenDescriptors(pid_t pid)
{
	std::error_code error;
	auto entries = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
	return size_t(std::distance(entries, std::filesystem::directory_iterator()));
}

} // namespace

// Idle connections of many teams never fill the team's descriptor table:
// past its share of descriptors the ones idle longest are shed, and a new
// sender is served instead of finding the team seemingly dead.
TEST(TransportTest, IdleConnectionsNeverFillTheDescriptorTable)
{
	constexpr rlim_t kDescriptors = 256;
	struct rlimit saved;
	ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
	struct rlimit lowered = saved;
	lowered.rlim_cur = std::min(saved.rlim_cur, kDescriptors);
	ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
	ServingPeer peer;
	bool ready = peer.WaitReady();
	setrlimit(RLIMIT_NOFILE, &saved);
	ASSERT_TRUE(ready);

	// Five teams of 50 idle connections each: more than the team may open.
	std::vector<pid_t> holders;
	int release = HoldIdleConnections(SocketPathOf(peer.Pid()).c_str(), 5, 50, &holders);
	ASSERT_GE(release, 0) << "the holding teams did not start";
	EXPECT_EQ(EchoOnNewConnection(peer.Pid(), "still there"), "still there");
	EXPECT_LE(OpenDescriptors(peer.Pid()), size_t(lowered.rlim_cur) / 2 + 32)
		<< "descriptors the team holds";
	close(release);
	for (pid_t holder : holders)
		waitpid(holder, nullptr, 0);
}

// A burst of connections that comes while the team is at its share (here
// while it is stopped, as a busy machine may hold it back) is taken in one
// by one: each sheds an idle connection whose descriptor is given back at
// once, so the team never runs out of descriptors and refuses the newest.
TEST(TransportTest, ABurstOfConnectionsAtTheLimitIsServed)
{
	constexpr rlim_t kDescriptors = 128;
	struct rlimit saved;
	ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
	struct rlimit lowered = saved;
	lowered.rlim_cur = std::min(saved.rlim_cur, kDescriptors);
	ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
	ServingPeer peer;
	bool ready = peer.WaitReady();
	setrlimit(RLIMIT_NOFILE, &saved);
	ASSERT_TRUE(ready);
	const std::string path = SocketPathOf(peer.Pid());

	// The team holds its share of idle connections.
	std::vector<pid_t> holders;
	int release = HoldIdleConnections(path.c_str(), 2, 40, &holders);
	ASSERT_GE(release, 0) << "the first holding teams did not start";
	ASSERT_EQ(EchoOnNewConnection(peer.Pid(), "at its share"), "at its share");

	// 80 more and a sender behind them wait in the backlog, to be taken in
	// at one wake.
	ASSERT_EQ(kill(peer.Pid(), SIGSTOP), 0);
	int releaseBurst = HoldIdleConnections(path.c_str(), 2, 40, &holders);
	std::unique_ptr<Connection> sender;
	status_t opened = OpenConnection(peer.Pid(), 1000000, &sender);
	ASSERT_EQ(kill(peer.Pid(), SIGCONT), 0);
	ASSERT_GE(releaseBurst, 0) << "the holding teams of the burst did not start";
	ASSERT_EQ(opened, B_OK);
	const std::string request = "echo behind the burst";
	Reply reply;
	status_t status = sender->Request(TeamAddress(peer.Pid()), request.data(), request.size(),
		5000000, 5000000, &reply);
	EXPECT_EQ(status, B_OK);
	EXPECT_EQ(Text(reply.payload), "behind the burst");
	EXPECT_LE(OpenDescriptors(peer.Pid()), size_t(lowered.rlim_cur) / 2 + 32)
		<< "descriptors the team holds";
	close(release);
	close(releaseBurst);
	for (pid_t holder : holders)
		waitpid(holder, nullptr, 0);
}

// Large frames being read share a budget of what they announce; peers that
// announce large frames and stall hold it only until they are found
// stalled and closed, and a large frame waiting behind them then passes.
TEST(TransportTest, StalledLargeFramesAreClosedAndGiveTheirRoomBack)
{
	ServingPeer peer;
	ASSERT_TRUE(peer.WaitReady());
	std::vector<int> stalled;
	for (int i = 0; i < 4; i++) {
		int fd = RawConnect(peer.Pid());
		ASSERT_GE(fd, 0);
		BoundWaits(fd, 30);
		ASSERT_TRUE(SendAll(fd, EncodedFrame(1, "echo ", kMaxPayloadSize)));
		stalled.push_back(fd);
	}
	std::string large(8 << 20, 'l');
	bigtime_t start = MonotonicMicroseconds();
	EXPECT_TRUE(EchoOnNewConnection(peer.Pid(), large, 30000000) == large)
		<< "the large frame behind the stalled ones never got through";
	bigtime_t waited = Elapsed(start);
	EXPECT_GE(waited, 5000000) << "it did not wait for the budget";
	for (int fd : stalled) {
		EXPECT_TRUE(ClosedWithoutAnswer(fd)) << "a stalled frame's connection stayed open";
		close(fd);
	}
	EXPECT_NE(peer.ErrorOutput().find("stalled; closing"), std::string::npos) << peer.ErrorOutput();
}
