// Low-level pieces of the transport: owned descriptors, deadlines and whole
// frames moved over a non-blocking Unix stream socket.
#ifndef APP_IPC_SOCKET_H
#define APP_IPC_SOCKET_H

#include "app/ipc/ByteBuffer.h"
#include "app/ipc/Frame.h"

#include <String.h>

namespace be::ipc {

class UniqueFd {
public:
	UniqueFd() = default;
	explicit UniqueFd(int fd) : fFd(fd) {}
	UniqueFd(UniqueFd&& other) noexcept : fFd(other.Release()) {}
	UniqueFd& operator=(UniqueFd&& other) noexcept;
	~UniqueFd() { Reset(); }
	UniqueFd(const UniqueFd&) = delete;
	UniqueFd& operator=(const UniqueFd&) = delete;

	int Get() const { return fFd; }
	bool IsValid() const { return fFd >= 0; }
	int Release();
	void Reset(int fd = -1);

private:
	int fFd = -1;
};

// A point on the monotonic clock, or never (for B_INFINITE_TIMEOUT).
class Deadline {
public:
	explicit Deadline(bigtime_t timeout);
	bool IsInfinite() const { return fAt < 0; }
	// Milliseconds for poll(): -1 for never, rounded up so that a short
	// wait does not spin, 0 once passed.
	int PollTimeout() const;
	bool HasPassed() const;

private:
	bigtime_t fAt;
};

bigtime_t MonotonicMicroseconds();

// Waits until fd is ready for events (POLLIN or POLLOUT). B_TIMED_OUT when
// the deadline passes first; a hang-up counts as ready, so that the read or
// write that follows reports it.
status_t WaitReady(int fd, short events, const Deadline& deadline);

// Writes the header and the payload in one go (one sendmsg when the socket
// takes it all). A frame cut by the deadline leaves the stream unusable:
// *partial tells the caller (when not NULL).
status_t WriteFrame(int fd, const FrameHeader& header, const void* payload,
	const Deadline& deadline, bool* partial = nullptr);

// The same, telling how many bytes of the frame (header first) went out
// before a failure: with a deadline already passed, it sends what the
// socket takes at once and gives B_TIMED_OUT for the rest.
status_t SendFrame(int fd, const FrameHeader& header, const void* payload,
	const Deadline& deadline, size_t* done);

// Reads exactly size bytes. B_BAD_PORT_ID when the peer closed or reset the
// connection, B_TIMED_OUT when the deadline passed.
status_t ReadFully(int fd, void* buffer, size_t size, const Deadline& deadline);

// Reads one whole frame; a malformed header gives B_BAD_DATA, an oversized
// one B_BAD_VALUE. The payload's buffer grows with the bytes that arrive,
// not with the length the header announces.
status_t ReadFrame(int fd, const Deadline& deadline, FrameHeader* header, ByteBuffer* payload);

// The uid and pid of the process at the other end (SO_PEERCRED).
status_t PeerCredentials(int fd, uid_t* uid, pid_t* pid);

// runtime_directory() + "/teams", created 0700.
status_t TeamsFolder(BString* path);
status_t TeamSocketPath(team_id team, BString* path);

// A connected, non-blocking, close-on-exec stream socket to path, whose
// listener must belong to our uid (else B_PERMISSION_DENIED). A missing or
// refusing socket gives B_BAD_PORT_ID.
status_t ConnectTo(const char* path, const Deadline& deadline, UniqueFd* fd);

} // namespace be::ipc

#endif
