#include "app/ipc/Listener.h"

#include "app/ipc/ConnectionPool.h"
#include "app/ipc/PeerLink.h"
#include "app/ipc/PeerTrouble.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace be::ipc {

namespace {

// Frames taken from one connection before the others get their turn.
constexpr int kFramesPerTurn = 32;
constexpr int kBacklog = 128;
constexpr int kEventsPerWake = 64;

// A team holds a connection per thread talking to us at once, and keeps
// a few idle ones; far more is a leak (or an attack).
constexpr size_t kMaxConnectionsPerTeam = 64;
// In all, and never more than half the descriptors the team may open.
constexpr size_t kMaxConnections = 4096;
// An idle connection is shed after this; a sender's pool gives its idle
// connections up sooner (ConnectionPool), so no sender reuses one that
// is about to be shed.
constexpr bigtime_t kIdleLimit = 120000000;
// A frame whose bytes stop coming for this long is never finished (a
// sender writes a frame in one go): it is closed, and gives back its part
// of the budget.
constexpr bigtime_t kStallLimit = 10000000;
constexpr bigtime_t kShedInterval = 5000000;
// What the large frames being read may announce in all. Such a frame
// counts with its whole length from its header on (its buffer only grows
// as bytes come); one that would pass the budget waits until others are
// done, so peers announcing large frames cannot make the team hold more.
// Small frames, most messages, never wait for it.
constexpr size_t kMaxCommitted = 64u << 20;
constexpr size_t kLargeFrame = 1u << 20;
// First read of a payload; later reads double with what came.
constexpr size_t kReadStep = 64 * 1024;
// How often frames waiting for room are offered again.
constexpr int kRetryMilliseconds = 2;

bool TeamIsAlive(pid_t team)
{
	return kill(team, 0) == 0 || errno == EPERM;
}

// Sockets left behind by teams that died without cleaning up.
void RemoveDeadTeamsSockets(const char* folder)
{
	DIR* dir = opendir(folder);
	if (dir == nullptr)
		return;
	while (struct dirent* entry = readdir(dir)) {
		char* end;
		long team = strtol(entry->d_name, &end, 10);
		if (end == entry->d_name || *end != '\0' || team <= 0 || team > INT32_MAX)
			continue;
		if (!TeamIsAlive(pid_t(team)))
			unlinkat(dirfd(dir), entry->d_name, 0);
	}
	closedir(dir);
}

size_t ConnectionLimit()
{
	struct rlimit limit;
	if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
		return kMaxConnections;
	return std::clamp<size_t>(size_t(limit.rlim_cur / 2), 16, kMaxConnections);
}

bool AddToEpoll(int epoll, int fd, void* cookie)
{
	struct epoll_event event = {};
	event.events = EPOLLIN;
	event.data.ptr = cookie;
	return epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

} // namespace

struct Listener::Peer {
	std::shared_ptr<PeerLink> link;
	uint8 head[kFrameHeaderSize];
	size_t headFill = 0;
	bool haveHeader = false;
	FrameHeader header;
	ByteBuffer payload;
	// The payload length counted against the team's budget.
	size_t committed = 0;
	bigtime_t lastActive = 0;
	bool closing = false;
	// Waiting for room: a whole frame for a full target (in waiting), or
	// the budget for the frame begun (waiting is empty then).
	bool parked = false;
	bool hasWaiting = false;
	Incoming waiting;
	ReplyChannel waitingChannel;

	bool InFrame() const { return headFill > 0 || haveHeader; }
	// Nothing of it is in flight: no frame begun or waiting, no answer
	// outstanding (a reply channel shares the link) or queued.
	bool IsIdle() const
	{
		return !InFrame() && !parked && link.use_count() == 1 && !link->HasQueued();
	}
};

Listener::Listener(Receiver* receiver, std::shared_ptr<ConnectionPool> pool)
	: fReceiver(receiver), fPool(std::move(pool))
{
}

Listener::~Listener()
{
	if (fThread.joinable()) {
		uint64 one = 1;
		if (write(fWake.Get(), &one, sizeof(one)) == sizeof(one))
			fThread.join();
		else
			fThread.detach();
	}
	if (fSocket.IsValid())
		unlink(fPath.c_str());
	for (Peer& peer : fPeers)
		peer.link->Shut();
}

status_t Listener::Start()
{
	BString folder;
	status_t status = TeamsFolder(&folder);
	if (status != B_OK)
		return status;
	RemoveDeadTeamsSockets(folder.String());
	fPath = std::string(folder.String()) + "/" + std::to_string(getpid());

	struct sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	if (fPath.size() >= sizeof(address.sun_path))
		return B_NAME_TOO_LONG;
	memcpy(address.sun_path, fPath.c_str(), fPath.size() + 1);

	UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
	UniqueFd wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
	UniqueFd epoll(epoll_create1(EPOLL_CLOEXEC));
	if (!fd.IsValid() || !wake.IsValid() || !epoll.IsValid())
		return errno_to_status(errno);
	if (!AddToEpoll(epoll.Get(), wake.Get(), &fWake) || !AddToEpoll(epoll.Get(), fd.Get(), &fSocket))
		return errno_to_status(errno);
	// Whatever has our pid's name is a leftover of an earlier team.
	unlink(fPath.c_str());
	if (bind(fd.Get(), reinterpret_cast<struct sockaddr*>(&address), sizeof(address)) != 0)
		return errno_to_status(errno);
	if (chmod(fPath.c_str(), 0600) != 0 || listen(fd.Get(), kBacklog) != 0) {
		status = errno_to_status(errno);
		unlink(fPath.c_str());
		return status;
	}
	fSocket = std::move(fd);
	fWake = std::move(wake);
	fEpoll = std::move(epoll);
	fReserve.Reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
	fMaxConnections = ConnectionLimit();
	fNextShed = MonotonicMicroseconds() + kShedInterval;
	// The thread names itself; Start does not wait for that, as making the
	// team's thread-name table is the slowest part of a team's start. Peers
	// reach the socket meanwhile: it is listening already.
	try {
		fThread = std::thread([this] {
			rename_thread(find_thread(NULL), "team listener");
			Run();
		});
	} catch (const std::system_error&) {
		unlink(fPath.c_str());
		fSocket.Reset();
		return B_NO_MORE_THREADS;
	}
	return B_OK;
}

void Listener::Abandon()
{
	// The parent's threads are gone here: nothing is locked or destroyed
	// (a reply channel going would write to the parent's peers), the
	// descriptors are closed and the rest is left as it is.
	fSocket.Reset();
	fWake.Reset();
	fEpoll.Reset();
	fReserve.Reset();
	for (Peer& peer : fPeers)
		peer.link->AbandonInChild();
}

int Listener::WaitTimeout() const
{
	if (!fParked.empty())
		return kRetryMilliseconds;
	if (fPeers.empty())
		return -1;
	bigtime_t left = fNextShed - MonotonicMicroseconds();
	return left <= 0 ? 0 : int((left + 999) / 1000);
}

void Listener::Run()
{
	struct epoll_event events[kEventsPerWake];
	for (;;) {
		int count = epoll_wait(fEpoll.Get(), events, kEventsPerWake, WaitTimeout());
		if (count < 0) {
			if (errno == EINTR)
				continue;
			_debugPrintf("libbe: team listener: epoll_wait failed: %s\n", strerror(errno));
			return;
		}
		std::lock_guard<std::mutex> state(fStateLock);
		bool accept = false;
		for (int i = 0; i < count; i++) {
			void* cookie = events[i].data.ptr;
			if (cookie == &fWake)
				return;
			if (cookie == &fSocket) {
				accept = true;
				continue;
			}
			Peer& peer = *static_cast<Peer*>(cookie);
			if (!peer.closing)
				Serve(peer, events[i].events);
		}
		if (accept)
			AcceptAll();
		if (!fParked.empty())
			RetryParked();
		if (MonotonicMicroseconds() >= fNextShed)
			ShedIdle();
		Reap();
	}
}

void Listener::AcceptAll()
{
	for (;;) {
		int fd = accept4(fSocket.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
		if (fd < 0) {
			if (errno == EINTR || errno == ECONNABORTED)
				continue;
			if ((errno == EMFILE || errno == ENFILE) && RefuseOne())
				continue;
			return;
		}
		Admit(fd);
	}
}

// Out of descriptors, a connection left waiting would wake the loop again
// at once, for ever. The reserve makes room to take it and close it, so
// that its peer sees the team gone instead of waiting.
bool Listener::RefuseOne()
{
	if (!fReserve.IsValid())
		return false;
	fReserve.Reset();
	int fd = accept4(fSocket.Get(), nullptr, nullptr, SOCK_CLOEXEC);
	if (fd >= 0) {
		report_peer_trouble("libbe: team %d: out of descriptors; refused a connection\n",
			int(getpid()));
		close(fd);
	}
	fReserve.Reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
	return fd >= 0;
}

void Listener::Admit(int fd)
{
	UniqueFd owned(fd);
	uid_t uid;
	pid_t pid;
	if (PeerCredentials(fd, &uid, &pid) != B_OK)
		return;
	if (uid != geteuid()) {
		report_peer_trouble("libbe: team %d: refused a connection from pid %d of uid %u\n",
			int(getpid()), int(pid), unsigned(uid));
		return;
	}
	if (!MakeRoom(pid))
		return;
	Peer& peer = fPeers.emplace_back();
	peer.link = std::make_shared<PeerLink>(std::move(owned), team_id(pid));
	peer.lastActive = MonotonicMicroseconds();
	peer.link->Watch(fEpoll.Get(), &peer, true);
	fPerTeam[pid]++;
	fOpen++;
}

// Makes room for one more connection of team, shedding an idle one of its
// own (or of anyone's, when the team's whole allowance is too much)
// when at a limit. False when every connection is busy.
bool Listener::MakeRoom(team_id team)
{
	auto held = fPerTeam.find(team);
	if (held != fPerTeam.end() && held->second >= kMaxConnectionsPerTeam && !ShedOldestIdle(team)) {
		report_peer_trouble("libbe: team %d: team %d holds %zu busy connections; refused one more\n",
			int(getpid()), int(team), held->second);
		return false;
	}
	if (fOpen >= fMaxConnections && !ShedOldestIdle(-1)) {
		report_peer_trouble("libbe: team %d: %zu connections, all busy; refused one from team %d\n",
			int(getpid()), fOpen, int(team));
		return false;
	}
	return true;
}

// The idle connection (of team, or of any team for -1) that has been idle
// longest is closed. Its sender notices before it writes the next frame
// (it looks like a team that closed an idle connection) and connects anew.
// Nothing else holds an idle connection, so its descriptor is given back
// at once: a burst of connections accepted at one wake, each shedding
// one, would otherwise use up the descriptors before the loop reaps.
bool Listener::ShedOldestIdle(team_id team)
{
	auto oldest = fPeers.end();
	for (auto peer = fPeers.begin(); peer != fPeers.end(); ++peer) {
		if (peer->closing || (team >= 0 && peer->link->Team() != team) || !peer->IsIdle())
			continue;
		if (oldest == fPeers.end() || peer->lastActive < oldest->lastActive)
			oldest = peer;
	}
	if (oldest == fPeers.end())
		return false;
	Close(*oldest);
	fPeers.erase(oldest);
	return true;
}

void Listener::Serve(Peer& peer, uint32 events)
{
	if ((events & EPOLLOUT) != 0 && !peer.link->Flush()) {
		Close(peer);
		return;
	}
	if ((events & (EPOLLIN | EPOLLHUP | EPOLLERR | EPOLLRDHUP)) != 0 && !ReadFrom(peer))
		Close(peer);
}

// Reads what the connection has, frame by frame, without blocking. False
// when the connection is to be closed: its end, or a frame that breaks
// the format (then with a debug line).
bool Listener::ReadFrom(Peer& peer)
{
	for (int frames = 0; frames < kFramesPerTurn && !peer.parked;) {
		uint8* into;
		size_t wanted;
		if (!peer.haveHeader) {
			into = peer.head + peer.headFill;
			wanted = sizeof(peer.head) - peer.headFill;
		} else {
			size_t left = peer.header.payloadLength - peer.payload.Size();
			wanted = std::min(left, std::max(kReadStep, peer.payload.Size()));
			into = peer.payload.Reserve(wanted);
			if (into == nullptr) {
				report_peer_trouble("libbe: team %d: no memory for a frame from team %d; "
					"closing\n", int(getpid()), int(peer.link->Team()));
				return false;
			}
		}
		ssize_t got = wanted > 0 ? recv(peer.link->Fd(), into, wanted, MSG_DONTWAIT) : 0;
		if (got < 0 && (errno == EAGAIN || errno == EINTR))
			return true;
		if (got < 0 || (got == 0 && wanted > 0)) {
			if (peer.InFrame()) {
				report_peer_trouble("libbe: team %d: frame from team %d cut short; closing\n",
					int(getpid()), int(peer.link->Team()));
			}
			return false;
		}
		peer.lastActive = MonotonicMicroseconds();
		if (!peer.haveHeader) {
			peer.headFill += size_t(got);
			if (peer.headFill < sizeof(peer.head))
				continue;
			if (!TakeHeader(peer))
				return false;
			if (peer.parked)
				return true;
		} else {
			peer.payload.Commit(size_t(got));
		}
		if (peer.payload.Size() == peer.header.payloadLength) {
			Dispatch(peer);
			frames++;
		}
	}
	return true;
}

bool Listener::TakeHeader(Peer& peer)
{
	status_t status = DecodeFrameHeader(peer.head, &peer.header);
	if (status != B_OK) {
		report_peer_trouble("libbe: team %d: %s frame from team %d; closing\n", int(getpid()),
			status == B_BAD_VALUE ? "oversized" : "malformed", int(peer.link->Team()));
		return false;
	}
	peer.haveHeader = true;
	peer.payload.Clear();
	if (!Commit(peer))
		Park(peer);
	return true;
}

// Counts the frame begun against the team's budget; false when it does
// not fit now.
bool Listener::Commit(Peer& peer)
{
	size_t length = peer.header.payloadLength;
	if (length <= kLargeFrame)
		return true;
	if (fCommitted + length > kMaxCommitted)
		return false;
	fCommitted += length;
	peer.committed = length;
	return true;
}

void Listener::Dispatch(Peer& peer)
{
	const FrameHeader& header = peer.header;
	peer.waiting.kind = header.kind;
	peer.waiting.looper = header.looper;
	peer.waiting.handler = header.handler;
	peer.waiting.sender = peer.link->Team();
	peer.waiting.payload = std::move(peer.payload);
	peer.waitingChannel = ReplyChannel();
	if (header.kind != FrameKind::kNoReply) {
		if ((header.flags & kWantsReply) != 0)
			peer.waitingChannel = ReplyChannel::ToWaitingSender(peer.link, header.requestId);
		else if ((header.flags & kHasReplyTarget) != 0)
			peer.waitingChannel = ReplyChannel::ToHandler(header.replyTo, fPool);
	}
	peer.headFill = 0;
	peer.haveHeader = false;
	peer.hasWaiting = true;
	if (!Offer(peer))
		Park(peer);
}

// Hands the waiting frame to the receiver; false when its target has no
// room (the frame keeps waiting).
bool Listener::Offer(Peer& peer)
{
	if (fReceiver->Deliver(peer.waiting, peer.waitingChannel) == B_WOULD_BLOCK)
		return false;
	peer.hasWaiting = false;
	peer.waiting = Incoming();
	peer.waitingChannel = ReplyChannel();
	fCommitted -= peer.committed;
	peer.committed = 0;
	return true;
}

// The connection is not read until its frame found room (or its frame
// fits the budget): its sender's socket fills and its writes wait, as a
// sender's to a full port do.
void Listener::Park(Peer& peer)
{
	if (peer.parked)
		return;
	peer.parked = true;
	peer.link->Unwatch();
	fParked.push_back(&peer);
}

void Listener::RetryParked()
{
	std::vector<Peer*> parked;
	parked.swap(fParked);
	for (Peer* peer : parked) {
		if (peer->closing)
			continue;
		if (!peer->link->Flush()) {
			Close(*peer);
			continue;
		}
		bool ready = peer->hasWaiting ? Offer(*peer) : Commit(*peer);
		if (!ready) {
			fParked.push_back(peer);
			continue;
		}
		peer->parked = false;
		peer->lastActive = MonotonicMicroseconds();
		peer->link->Watch(fEpoll.Get(), peer, true);
	}
}

void Listener::ShedIdle()
{
	bigtime_t now = MonotonicMicroseconds();
	fNextShed = now + kShedInterval;
	for (Peer& peer : fPeers) {
		if (peer.closing || peer.parked || now - peer.lastActive < kStallLimit)
			continue;
		if (peer.InFrame()) {
			report_peer_trouble("libbe: team %d: frame from team %d stalled; closing\n",
				int(getpid()), int(peer.link->Team()));
			Close(peer);
		} else if (now - peer.lastActive >= kIdleLimit && peer.IsIdle()) {
			Close(peer);
		}
	}
}

void Listener::Close(Peer& peer)
{
	if (peer.closing)
		return;
	peer.closing = true;
	peer.link->Unwatch();
	peer.link->Shut();
	fCommitted -= peer.committed;
	peer.committed = 0;
	if (--fPerTeam[peer.link->Team()] == 0)
		fPerTeam.erase(peer.link->Team());
	fOpen--;
}

void Listener::Reap()
{
	fParked.erase(std::remove_if(fParked.begin(), fParked.end(),
		[](Peer* peer) { return peer->closing; }), fParked.end());
	fPeers.remove_if([](const Peer& peer) { return peer.closing; });
}

} // namespace be::ipc
