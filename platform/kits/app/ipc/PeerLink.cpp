#include "app/ipc/PeerLink.h"

#include "app/ipc/PeerTrouble.h"

#include <errno.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace be::ipc {

namespace {

// What a peer may leave unread beyond the frame being written: a waiting
// sender has one answer outstanding, so only a peer that asks without
// reading ever comes near it.
constexpr size_t kMaxUnread = 1 << 20;

} // namespace

void PeerLink::Watch(int epoll, void* cookie, bool reading)
{
	std::lock_guard<std::mutex> lock(fLock);
	fEpoll = epoll;
	fCookie = cookie;
	fReading = reading;
	UpdateEvents();
}

void PeerLink::Unwatch()
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fEvents != 0)
		epoll_ctl(fEpoll, EPOLL_CTL_DEL, fFd.Get(), nullptr);
	fEvents = 0;
	fEpoll = -1;
}

// Lock held.
void PeerLink::UpdateEvents()
{
	if (fEpoll < 0 || fBroken)
		return;
	uint32 wanted = uint32(EPOLLRDHUP) | (fReading ? uint32(EPOLLIN) : 0u)
		| (Queued() > 0 ? uint32(EPOLLOUT) : 0u);
	if (wanted == fEvents)
		return;
	struct epoll_event event = {};
	event.events = wanted;
	event.data.ptr = fCookie;
	epoll_ctl(fEpoll, fEvents == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fFd.Get(), &event);
	fEvents = wanted;
}

status_t PeerLink::Write(const FrameHeader& header, const void* data)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fBroken)
		return B_BAD_PORT_ID;
	size_t total = kFrameHeaderSize + header.payloadLength;
	size_t done = 0;
	if (Queued() == 0) {
		status_t status = SendFrame(fFd.Get(), header, data, Deadline(0), &done);
		if (status == B_OK)
			return B_OK;
		if (status != B_TIMED_OUT) {
			Break();
			return status;
		}
	} else if (Queued() + total > kMaxUnread) {
		report_peer_trouble("libbe: team %d: team %d leaves its answers unread; closing\n",
			int(getpid()), int(fTeam));
		Break();
		return B_BAD_PORT_ID;
	}
	uint8 head[kFrameHeaderSize];
	EncodeFrameHeader(header, head);
	const uint8* payload = static_cast<const uint8*>(data);
	status_t status = B_OK;
	if (done < kFrameHeaderSize)
		status = fQueue.Append(head + done, kFrameHeaderSize - done);
	size_t payloadDone = done > kFrameHeaderSize ? done - kFrameHeaderSize : 0;
	if (status == B_OK)
		status = fQueue.Append(payload + payloadDone, header.payloadLength - payloadDone);
	if (status != B_OK) {
		Break();
		return status;
	}
	UpdateEvents();
	return B_OK;
}

// Lock held. False when the peer went away.
bool PeerLink::SendQueued()
{
	while (Queued() > 0) {
		ssize_t sent = send(fFd.Get(), fQueue.Data() + fQueueSent, Queued(),
			MSG_NOSIGNAL | MSG_DONTWAIT);
		if (sent < 0) {
			if (errno == EINTR)
				continue;
			return errno == EAGAIN;
		}
		fQueueSent += size_t(sent);
	}
	fQueue.Clear();
	fQueueSent = 0;
	return true;
}

bool PeerLink::Flush()
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fBroken)
		return false;
	if (!SendQueued()) {
		Break();
		return false;
	}
	// What went out stops counting against the peer; the memory goes
	// once the queue is half spent.
	if (fQueueSent > fQueue.Size() / 2) {
		fQueue.Consume(fQueueSent);
		fQueueSent = 0;
	}
	UpdateEvents();
	return true;
}

bool PeerLink::HasQueued()
{
	std::lock_guard<std::mutex> lock(fLock);
	return Queued() > 0;
}

// Lock held.
void PeerLink::Break()
{
	fBroken = true;
	fQueue.Clear();
	fQueueSent = 0;
	shutdown(fFd.Get(), SHUT_RDWR);
}

void PeerLink::AbandonInChild()
{
	fBroken = true;
	fFd.Reset();
}

void PeerLink::Shut()
{
	std::lock_guard<std::mutex> lock(fLock);
	Break();
}

} // namespace be::ipc
