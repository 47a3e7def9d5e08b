#include "app/ipc/Listener.h"

#include "app/ipc/ConnectionPool.h"
#include "app/ipc/PeerLink.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <system_error>
#include <vector>

namespace be::ipc {

namespace {

// Frames taken from one connection before the others get their turn.
constexpr int kFramesPerTurn = 32;
constexpr int kBacklog = 128;

bool TeamIsAlive(pid_t team)
{
	return kill(team, 0) == 0 || errno == EPERM;
}

// Sockets left behind by teams that died without cleaning up.
void RemoveDeadTeamsSockets(const std::string& folder)
{
	DIR* dir = opendir(folder.c_str());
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

} // namespace

struct Listener::Peer {
	std::shared_ptr<PeerLink> link;
	uint8 head[kFrameHeaderSize];
	size_t headFill = 0;
	bool haveHeader = false;
	FrameHeader header;
	std::vector<uint8> payload;
	size_t payloadFill = 0;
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
	std::string folder;
	status_t status = TeamsFolder(&folder);
	if (status != B_OK)
		return status;
	RemoveDeadTeamsSockets(folder);
	fPath = folder + "/" + std::to_string(getpid());

	struct sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	if (fPath.size() >= sizeof(address.sun_path))
		return B_NAME_TOO_LONG;
	memcpy(address.sun_path, fPath.c_str(), fPath.size() + 1);

	UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
	UniqueFd wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
	if (!fd.IsValid() || !wake.IsValid())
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
	fReserve.Reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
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
	fSocket.Reset();
	fWake.Reset();
	fReserve.Reset();
	fPeers.clear();
}

void Listener::Run()
{
	std::vector<struct pollfd> watched;
	std::vector<std::list<Peer>::iterator> order;
	for (;;) {
		watched.assign({ { fWake.Get(), POLLIN, 0 }, { fSocket.Get(), POLLIN, 0 } });
		order.clear();
		for (auto peer = fPeers.begin(); peer != fPeers.end(); ++peer) {
			watched.push_back({ peer->link->Fd(), POLLIN, 0 });
			order.push_back(peer);
		}
		if (poll(watched.data(), watched.size(), -1) < 0) {
			if (errno == EINTR)
				continue;
			_debugPrintf("libbe: team listener: poll failed: %s\n", strerror(errno));
			return;
		}
		if (watched[0].revents != 0)
			return;
		for (size_t i = 0; i < order.size(); i++) {
			if (watched[i + 2].revents == 0 || ReadFrom(*order[i]))
				continue;
			order[i]->link->Shut();
			fPeers.erase(order[i]);
		}
		if (watched[1].revents != 0)
			AcceptAll();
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
		if (!Admit(fd))
			close(fd);
	}
}

// Out of descriptors, a connection left waiting would wake poll() again at
// once, for ever. The reserve makes room to take it and close it, so that
// its peer sees the team gone instead of waiting.
bool Listener::RefuseOne()
{
	if (!fReserve.IsValid())
		return false;
	fReserve.Reset();
	int fd = accept4(fSocket.Get(), nullptr, nullptr, SOCK_CLOEXEC);
	if (fd >= 0) {
		_debugPrintf("libbe: team %d: out of descriptors; refused a connection\n",
			int(getpid()));
		close(fd);
	}
	fReserve.Reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
	return fd >= 0;
}

bool Listener::Admit(int fd)
{
	uid_t uid;
	pid_t pid;
	if (PeerCredentials(fd, &uid, &pid) != B_OK)
		return false;
	if (uid != geteuid()) {
		_debugPrintf("libbe: team %d: refused a connection from pid %d of uid %u\n",
			int(getpid()), int(pid), unsigned(uid));
		return false;
	}
	Peer& peer = fPeers.emplace_back();
	peer.link = std::make_shared<PeerLink>(UniqueFd(fd), team_id(pid));
	return true;
}

// Reads what the connection has, frame by frame, without blocking. False
// when the connection is to be closed: its end, or a frame that breaks
// the format (then with a debug line).
bool Listener::ReadFrom(Peer& peer)
{
	for (int frames = 0; frames < kFramesPerTurn;) {
		uint8* into;
		size_t wanted;
		if (!peer.haveHeader) {
			into = peer.head + peer.headFill;
			wanted = sizeof(peer.head) - peer.headFill;
		} else {
			into = peer.payload.data() + peer.payloadFill;
			wanted = peer.payload.size() - peer.payloadFill;
		}
		ssize_t got = wanted > 0 ? recv(peer.link->Fd(), into, wanted, MSG_DONTWAIT) : 0;
		if (got < 0 && (errno == EAGAIN || errno == EINTR))
			return true;
		if (got < 0 || (got == 0 && wanted > 0)) {
			if (peer.headFill > 0 || peer.haveHeader) {
				_debugPrintf("libbe: team %d: frame from team %d cut short; closing\n",
					int(getpid()), int(peer.link->Team()));
			}
			return false;
		}
		if (!peer.haveHeader) {
			peer.headFill += size_t(got);
			if (peer.headFill < sizeof(peer.head))
				continue;
			status_t status = DecodeFrameHeader(peer.head, &peer.header);
			if (status != B_OK) {
				_debugPrintf("libbe: team %d: %s frame from team %d; closing\n",
					int(getpid()), status == B_BAD_VALUE ? "oversized" : "malformed",
					int(peer.link->Team()));
				return false;
			}
			peer.haveHeader = true;
			peer.payload.resize(peer.header.payloadLength);
			peer.payloadFill = 0;
		} else {
			peer.payloadFill += size_t(got);
		}
		if (peer.payloadFill == peer.payload.size()) {
			Dispatch(peer);
			frames++;
		}
	}
	return true;
}

void Listener::Dispatch(Peer& peer)
{
	const FrameHeader& header = peer.header;
	Incoming message;
	message.kind = header.kind;
	message.looper = header.looper;
	message.handler = header.handler;
	message.sender = peer.link->Team();
	message.payload = std::move(peer.payload);
	ReplyChannel channel;
	if (header.kind != FrameKind::kNoReply) {
		if ((header.flags & kWantsReply) != 0)
			channel = ReplyChannel::ToWaitingSender(peer.link, header.requestId);
		else if ((header.flags & kHasReplyTarget) != 0)
			channel = ReplyChannel::ToHandler(header.replyTo, fPool);
	}
	peer.headFill = 0;
	peer.haveHeader = false;
	peer.payload.clear();
	peer.payloadFill = 0;
	fReceiver->Deliver(std::move(message), std::move(channel));
}

} // namespace be::ipc
