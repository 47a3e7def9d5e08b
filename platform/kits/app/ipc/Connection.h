// A connection from this team to another team's listener.
//
// One connection serves one caller at a time (the pool hands it out
// exclusively). A synchronous request writes its frame and then reads the
// answer itself from the same socket, so no other thread is involved and
// the answer costs one wake-up.
#ifndef APP_IPC_CONNECTION_H
#define APP_IPC_CONNECTION_H

#include "app/ipc/Socket.h"

#include <utility>


namespace be::ipc {

struct Reply {
	// kReply with the answer's bytes, or kNoReply (the target dropped the
	// message unanswered; the app kit turns it into a B_NO_REPLY message).
	FrameKind kind = FrameKind::kNoReply;
	ByteBuffer payload;
};

class Connection {
public:
	// A new connection, the caller's to delete. B_BAD_PORT_ID when the team
	// has no listener (not running, or not talking), B_PERMISSION_DENIED
	// when its socket is not our user's.
	static status_t Open(team_id team, bigtime_t timeout, Connection** connection);
	static status_t OpenPath(const char* path, team_id team, bigtime_t timeout,
		Connection** connection);

	// Made and deleted by libbe's allocator whoever deletes it (a program
	// or a test has a C++ runtime of its own).
	static void* operator new(size_t size);
	static void operator delete(void* connection);

	team_id Team() const { return fTeam; }
	// False once a frame was cut or timed out, a request was left unanswered
	// or the peer went away: such a connection is dropped rather than
	// reused. (A frame the team did not take in time means its frames wait
	// for room in a looper there; the next one may be for another.)
	bool IsUsable() const { return fUsable; }
	// The last failure happened before a byte of its frame went out (an
	// idle connection whose team closed it), so trying again elsewhere
	// cannot deliver the frame twice.
	bool FailedUnsent() const { return fFailedUnsent; }
	// When the pool last had it back.
	bigtime_t LastUsed() const { return fLastUsed; }
	void MarkUsed() { fLastUsed = MonotonicMicroseconds(); }

	// An asynchronous frame (kMessage, or kReply for an answer to a handler
	// there); replyTo, when given, is where an answer to it goes.
	status_t Send(FrameKind kind, const Address& target, const void* data, size_t size,
		bigtime_t deliveryTimeout, const Address* replyTo = nullptr);

	// deliveryTimeout bounds the write, replyTimeout the wait that follows.
	// B_TIMED_OUT when either passes, B_BAD_PORT_ID at once when the peer
	// dies or closes meanwhile, B_BAD_REPLY for an answer that makes no sense.
	status_t Request(const Address& target, const void* data, size_t size,
		bigtime_t deliveryTimeout, bigtime_t replyTimeout, Reply* reply);

private:
	Connection(UniqueFd fd, team_id team) : fFd(std::move(fd)), fTeam(team) {}

	status_t Write(const FrameHeader& header, const void* data, bigtime_t timeout);
	status_t AwaitAnswer(uint64 id, bigtime_t timeout, Reply* reply);

	UniqueFd fFd;
	team_id fTeam;
	uint64 fNextId = 1;
	bool fUsable = true;
	bool fFailedUnsent = false;
	bigtime_t fLastUsed = 0;
};

} // namespace be::ipc

#endif
