/*
 * Sets up Unix stream connections to other teams' sockets and moves whole frames over them within
 * a time limit. ConnectTo builds the address, connects, checks who listens and then hands over an
 * owned descriptor; SendFrame and ReadFrame carry the traffic. A Deadline fixes the end once, so
 * the several polls behind one frame share a single budget instead of each getting the full
 * timeout. Errors that mean a vanished peer are folded into B_BAD_PORT_ID.
 */
#include "app/ipc/Socket.h"

#include "kernel/RuntimeDirectory.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace be::ipc {

// Release() empties other before Reset() stores the number here, so a descriptor has one owner at
// a time; the one held before is closed.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
	if (this != &other)
		Reset(other.Release());
	return *this;
}

int UniqueFd::Release()
{
	int fd = fFd;
	fFd = -1;
	return fd;
}

// Closes the old descriptor before taking the new one, so fd must not be the one already held.
// With the default -1 it just closes.
void UniqueFd::Reset(int fd)
{
	if (fFd >= 0)
		close(fFd);
	fFd = fd;
}

bigtime_t MonotonicMicroseconds()
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return bigtime_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

Deadline::Deadline(bigtime_t timeout)
{
	bigtime_t now = MonotonicMicroseconds();
	// Comparing against the difference keeps now + timeout from overflowing: huge timeouts turn
	// into -1, the mark for never. Zero and negative ones give a deadline that has already passed.
	if (timeout >= B_INFINITE_TIMEOUT - now)
		fAt = -1;
	else
		fAt = now + (timeout > 0 ? timeout : 0);
}

int Deadline::PollTimeout() const
{
	if (IsInfinite())
		return -1;
	bigtime_t left = fAt - MonotonicMicroseconds();
	if (left <= 0)
		return 0;
	// 1500 microseconds left become (1500 + 999) / 1000 = 2 ms, and 1 microsecond becomes 1 ms;
	// plain division would give 0 and make poll() return at once.
	bigtime_t milliseconds = (left + 999) / 1000;
	return milliseconds > INT32_MAX ? INT32_MAX : int(milliseconds);
}

bool Deadline::HasPassed() const
{
	return !IsInfinite() && MonotonicMicroseconds() >= fAt;
}

namespace {

// What a frame's payload is read in at first; later steps double with the
// bytes that came, so a large frame costs few reads and a promised one
// that never comes costs no more than this.
constexpr size_t kReadStep = 64 * 1024;

// What a vanished peer looks like, whichever call noticed it.
bool PeerGone(int error)
{
	return error == EPIPE || error == ECONNRESET || error == ENOTCONN
		|| error == ECONNREFUSED || error == ENOENT;
}

// Callers can test for B_BAD_PORT_ID alone to learn that the other team is gone, whether
// connecting, sending or receiving noticed it.
status_t StatusOf(int error)
{
	return PeerGone(error) ? B_BAD_PORT_ID : errno_to_status(error);
}

} // namespace

status_t WaitReady(int fd, short events, const Deadline& deadline)
{
	struct pollfd entry = { fd, events, 0 };
	for (;;) {
		// The timeout is worked out anew on each turn, so a wait interrupted by signals does not
		// stretch the deadline.
		int ready = poll(&entry, 1, deadline.PollTimeout());
		if (ready > 0)
			return B_OK;
		if (ready == 0)
			return B_TIMED_OUT;
		if (errno != EINTR)
			return errno_to_status(errno);
	}
}

status_t SendFrame(int fd, const FrameHeader& header, const void* payload,
	const Deadline& deadline, size_t* done)
{
	uint8 head[kFrameHeaderSize];
	EncodeFrameHeader(header, head);
	struct iovec parts[2] = {
		{ head, sizeof(head) },
		{ const_cast<void*>(payload), header.payloadLength },
	};
	struct msghdr message = {};
	message.msg_iov = parts;
	// An empty payload leaves its part out, so payload may then be NULL.
	message.msg_iovlen = header.payloadLength > 0 ? 2 : 1;
	size_t total = sizeof(head) + header.payloadLength;
	*done = 0;
	while (*done < total) {
		// MSG_DONTWAIT keeps this call from blocking even on a blocking socket, so waiting happens
		// in WaitReady, under the deadline. MSG_NOSIGNAL turns a closed peer into EPIPE instead of
		// a SIGPIPE that could end the process.
		ssize_t sent = sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
		if (sent < 0) {
			if (errno == EINTR)
				continue;
			status_t status = errno == EAGAIN ? WaitReady(fd, POLLOUT, deadline) : StatusOf(errno);
			if (status == B_OK)
				continue;
			return status;
		}
		*done += size_t(sent);
		// Step over what went out; the loop rarely runs twice.
		while (sent > 0 && message.msg_iovlen > 0) {
			// If the header and 40 bytes of a 100-byte payload went out, the first turn uses up
			// the header part and moves on; the second advances the payload's base by 40 and
			// leaves 60 for the next sendmsg.
			size_t step = size_t(sent) < message.msg_iov->iov_len
				? size_t(sent) : message.msg_iov->iov_len;
			message.msg_iov->iov_base = static_cast<uint8*>(message.msg_iov->iov_base) + step;
			message.msg_iov->iov_len -= step;
			sent -= ssize_t(step);
			if (message.msg_iov->iov_len == 0) {
				message.msg_iov++;
				message.msg_iovlen--;
			}
		}
	}
	return B_OK;
}

status_t WriteFrame(int fd, const FrameHeader& header, const void* payload,
	const Deadline& deadline, bool* partial)
{
	size_t done = 0;
	status_t status = SendFrame(fd, header, payload, deadline, &done);
	// A failure before the first byte leaves the stream at a frame boundary, hence false; once a
	// byte is out, the peer is waiting for the rest of this frame.
	if (partial != nullptr)
		*partial = status != B_OK && done > 0;
	return status;
}

status_t ReadFully(int fd, void* buffer, size_t size, const Deadline& deadline)
{
	uint8* at = static_cast<uint8*>(buffer);
	// With a deadline, poll first: the answer is rarely there yet. Without
	// one, a plain blocking read saves the poll.
	bool waitFirst = !deadline.IsInfinite();
	while (size > 0) {
		if (waitFirst) {
			status_t status = WaitReady(fd, POLLIN, deadline);
			if (status != B_OK)
				return status;
		}
		ssize_t got = recv(fd, at, size, waitFirst ? MSG_DONTWAIT : 0);
		// End of stream counts as a lost peer even if part of the buffer is already filled.
		if (got == 0)
			return B_BAD_PORT_ID;
		if (got < 0) {
			if (errno == EINTR)
				continue;
			if (errno != EAGAIN)
				return StatusOf(errno);
			// Reached without a deadline when the descriptor is non-blocking: from here on it
			// polls, with no time limit, rather than spinning on recv.
			waitFirst = true;
			continue;
		}
		at += got;
		size -= size_t(got);
	}
	return B_OK;
}

status_t ReadFrame(int fd, const Deadline& deadline, FrameHeader* header, ByteBuffer* payload)
{
	uint8 head[kFrameHeaderSize];
	status_t status = ReadFully(fd, head, sizeof(head), deadline);
	if (status != B_OK)
		return status;
	status = DecodeFrameHeader(head, header);
	if (status != B_OK)
		return status;
	payload->Clear();
	for (size_t left = header->payloadLength; left > 0;) {
		// A 300 KiB payload is read in steps of 64, 64, 128 and 44 KiB: the step follows the size
		// already held once that exceeds 64 KiB, and is cut to what is left.
		size_t step = payload->Size() > kReadStep ? payload->Size() : kReadStep;
		if (step > left)
			step = left;
		uint8* into = payload->Reserve(step);
		if (into == nullptr)
			return B_NO_MEMORY;
		status = ReadFully(fd, into, step, deadline);
		if (status != B_OK)
			return status;
		// Committed after the step has arrived in full, so Size() counts received bytes and can
		// set the next step.
		payload->Commit(step);
		left -= step;
	}
	return B_OK;
}

status_t PeerCredentials(int fd, uid_t* uid, pid_t* pid)
{
	struct ucred credentials;
	socklen_t length = sizeof(credentials);
	if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
		return errno_to_status(errno);
	*uid = credentials.uid;
	*pid = credentials.pid;
	return B_OK;
}

status_t TeamsFolder(BString* path)
{
	return be::kernel::runtime_subdirectory("teams", path);
}

status_t TeamSocketPath(team_id team, BString* path)
{
	if (team <= 0)
		return B_BAD_TEAM_ID;
	status_t status = TeamsFolder(path);
	if (status == B_OK)
		*path << "/" << int32(team);
	return status;
}

namespace {

status_t FillAddress(const char* path, struct sockaddr_un* address)
{
	size_t length = strlen(path);
	// The path's NUL must fit too: with the 108 bytes of sun_path on Linux, 107 characters is the
	// longest path accepted.
	if (length >= sizeof(address->sun_path))
		return B_NAME_TOO_LONG;
	memset(address, 0, sizeof(*address));
	address->sun_family = AF_UNIX;
	memcpy(address->sun_path, path, length + 1);
	return B_OK;
}

// A full accept queue makes a non-blocking connect fail at once; try again
// until the deadline rather than block without one.
status_t ConnectWithin(int fd, const struct sockaddr_un& address, const Deadline& deadline)
{
	for (;;) {
		if (connect(fd, reinterpret_cast<const struct sockaddr*>(&address), sizeof(address)) == 0)
			return B_OK;
		if (errno == EINTR)
			continue;
		if (errno != EAGAIN)
			return StatusOf(errno);
		// Checked after an attempt, so even a deadline already passed gets one try at connecting.
		if (deadline.HasPassed())
			return B_TIMED_OUT;
		usleep(500);
	}
}

} // namespace

status_t ConnectTo(const char* path, const Deadline& deadline, UniqueFd* result)
{
	struct sockaddr_un address;
	status_t status = FillAddress(path, &address);
	if (status != B_OK)
		return status;
	// Non-blocking so that a full accept queue shows up as EAGAIN in ConnectWithin, where the
	// deadline applies. UniqueFd closes the socket on every early return below.
	UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
	if (!fd.IsValid())
		return errno_to_status(errno);
	status = ConnectWithin(fd.Get(), address, deadline);
	if (status != B_OK)
		return status;
	uid_t uid;
	pid_t pid;
	status = PeerCredentials(fd.Get(), &uid, &pid);
	if (status != B_OK)
		return status;
	// Checked before the caller gets the descriptor, so no frame can go to another user's process
	// that listens at this path.
	if (uid != geteuid()) {
		_debugPrintf("libbe: %s belongs to uid %u, not to us; not talking to it\n",
			path, unsigned(uid));
		return B_PERMISSION_DENIED;
	}
	// Blocking from here: reads without a deadline then need no poll.
	fcntl(fd.Get(), F_SETFL, fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
	*result = std::move(fd);
	return B_OK;
}


} // namespace be::ipc
