// The listener's side of one accepted connection, shared between the
// listener (which reads requests from it) and the reply channels of those
// requests (which write answers to it from any thread).
#ifndef APP_IPC_PEER_LINK_H
#define APP_IPC_PEER_LINK_H

#include "app/ipc/Socket.h"

#include <mutex>

namespace be::ipc {

class PeerLink {
public:
	PeerLink(UniqueFd fd, team_id team) : fFd(std::move(fd)), fTeam(team) {}

	int Fd() const { return fFd.Get(); }
	team_id Team() const { return fTeam; }

	// One frame at a time; a frame cut short breaks the link for good.
	status_t Write(const FrameHeader& header, const void* data, bigtime_t timeout);
	// Ends the conversation: the peer sees the end of the stream, pending
	// answers fail. The descriptor itself closes with the last owner.
	void Shut();

private:
	UniqueFd fFd;
	team_id fTeam;
	std::mutex fWriteLock;
	bool fBroken = false;
};

} // namespace be::ipc

#endif
