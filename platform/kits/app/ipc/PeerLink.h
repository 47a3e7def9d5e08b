// The listener's side of one accepted connection, shared between the
// listener (which reads requests from it) and the reply channels of those
// requests (which write answers to it from any thread).
//
// Nobody ever waits for the peer to read: an answer goes into the socket
// at once as far as it fits, the rest is queued and written by the
// listener when the socket takes more. What a peer may leave unread is
// bounded (one frame of any size, and a little more): a peer that keeps
// asking without reading its answers is dropped.
#ifndef APP_IPC_PEER_LINK_H
#define APP_IPC_PEER_LINK_H

#include "app/ipc/ByteBuffer.h"
#include "app/ipc/Socket.h"

#include <mutex>

namespace be::ipc {

class PeerLink {
public:
	PeerLink(UniqueFd fd, team_id team) : fFd(std::move(fd)), fTeam(team) {}

	int Fd() const { return fFd.Get(); }
	team_id Team() const { return fTeam; }

	// Puts the link into the listener's epoll set (cookie is what the
	// events carry): readable while reading, writable while answers wait.
	// Unwatch() takes it out (a link whose requests wait for room).
	void Watch(int epoll, void* cookie, bool reading);
	void Unwatch();

	// One frame, written or queued without waiting. B_BAD_PORT_ID when the
	// link is broken, or is dropped now for what its peer left unread.
	status_t Write(const FrameHeader& header, const void* data);
	// Writes what is queued as far as the socket takes it; false when the
	// link broke meanwhile.
	bool Flush();
	bool HasQueued();
	// Ends the conversation: the peer sees the end of the stream, pending
	// answers fail. The descriptor itself closes with the last owner.
	void Shut();
	// In a forked child: the descriptor closes, nothing is sent or locked.
	void AbandonInChild();

private:
	size_t Queued() const { return fQueue.Size() - fQueueSent; }
	bool SendQueued();
	void Break();
	void UpdateEvents();

	UniqueFd fFd;
	team_id fTeam;
	std::mutex fLock;
	bool fBroken = false;
	ByteBuffer fQueue;
	size_t fQueueSent = 0;
	int fEpoll = -1;
	void* fCookie = nullptr;
	bool fReading = false;
	uint32 fEvents = 0;  // what the epoll set has; 0 while unwatched
};

} // namespace be::ipc

#endif
