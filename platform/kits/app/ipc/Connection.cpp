/*
 * Carries frames to another team over one socket, with or without waiting for an answer. Send and
 * Request fill in a header and pass it to Write, which records whether the connection can still be
 * used. Request then reads the answer on the calling thread through AwaitAnswer. Once a write or a
 * wait has failed, further frames are refused.
 */
#include "app/ipc/Connection.h"

namespace be::ipc {

status_t Connection::Open(team_id team, bigtime_t timeout, Connection** connection)
{
	BString path;
	status_t status = TeamSocketPath(team, &path);
	if (status != B_OK)
		return status;
	return OpenPath(path.String(), team, timeout, connection);
}

status_t Connection::OpenPath(const char* path, team_id team, bigtime_t timeout,
	Connection** connection)
{
	UniqueFd fd;
	status_t status = ConnectTo(path, Deadline(timeout), &fd);
	if (status != B_OK)
		return status;
	*connection = new Connection(std::move(fd), team);
	return B_OK;
}

void* Connection::operator new(size_t size)
{
	return ::operator new(size);
}

void Connection::operator delete(void* connection)
{
	::operator delete(connection);
}

status_t Connection::Write(const FrameHeader& header, const void* data, bigtime_t timeout)
{
	if (!fUsable)
		return B_BAD_PORT_ID;
	bool partial = false;
	status_t status = WriteFrame(fFd.Get(), header, data, Deadline(timeout), &partial);
	fFailedUnsent = status != B_OK && !partial;
	if (status != B_OK)
		fUsable = false;
	// A full team does not take the frame now: for a sender that would not
	// wait that is B_WOULD_BLOCK, as from a full port.
	if (status == B_TIMED_OUT && timeout <= 0)
		return B_WOULD_BLOCK;
	return status;
}

status_t Connection::Send(FrameKind kind, const Address& target, const void* data, size_t size,
	bigtime_t deliveryTimeout, const Address* replyTo)
{
	// Checked before an id is taken or a byte written, so an oversized payload leaves the
	// connection usable.
	if (size > kMaxPayloadSize)
		return B_BAD_VALUE;
	FrameHeader header;
	header.kind = kind;
	header.requestId = fNextId++;
	header.looper = target.looper;
	header.handler = target.handler;
	if (replyTo != nullptr) {
		header.flags |= kHasReplyTarget;
		header.replyTo = *replyTo;
	}
	header.payloadLength = uint32(size);
	return Write(header, data, deliveryTimeout);
}

status_t Connection::Request(const Address& target, const void* data, size_t size,
	bigtime_t deliveryTimeout, bigtime_t replyTimeout, Reply* reply)
{
	if (size > kMaxPayloadSize)
		return B_BAD_VALUE;
	FrameHeader header;
	header.flags = kWantsReply;
	header.requestId = fNextId++;
	header.looper = target.looper;
	header.handler = target.handler;
	header.payloadLength = uint32(size);
	// The two timeouts run one after the other: 1 s for delivery and 5 s for the reply can add up
	// to about 6 s.
	status_t status = Write(header, data, deliveryTimeout);
	if (status != B_OK)
		return status;
	status = AwaitAnswer(header.requestId, replyTimeout, reply);
	// An answer that never came may still come: the stream is out of step.
	if (status != B_OK) {
		fUsable = false;
		// The request went out whole, so it must not count as unsent: on B_BAD_PORT_ID the pool
		// would deliver it again over a new connection.
		fFailedUnsent = false;
	}
	return status;
}

status_t Connection::AwaitAnswer(uint64 id, bigtime_t timeout, Reply* reply)
{
	Deadline deadline(timeout);
	FrameHeader header;
	status_t status = ReadFrame(fFd.Get(), deadline, &header, &reply->payload);
	// Request gives B_BAD_VALUE for a caller's own oversized payload, so trouble with the answer's
	// frame gets a separate code.
	if (status == B_BAD_DATA || status == B_BAD_VALUE)
		return B_BAD_REPLY;
	if (status != B_OK)
		return status;
	// Only one request is outstanding at a time, so the next frame has to be its answer: after
	// request 7, a frame with id 6 is a bad reply.
	if (header.requestId != id || header.kind == FrameKind::kMessage)
		return B_BAD_REPLY;
	reply->kind = header.kind;
	return B_OK;
}

} // namespace be::ipc
