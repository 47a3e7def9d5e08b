/*
 * Carries one answer back to another team by one of two routes, fixed when the channel is made:
 * with a link it goes out on the request's own connection, with a pool it is sent as a new frame
 * to the target handler. Copies share one State, whose atomic flag lets a single answer through
 * and whose destructor tells a still waiting sender that none will come.
 */
#include "app/ipc/ReplyChannel.h"

#include "app/ipc/ConnectionPool.h"
#include "app/ipc/PeerLink.h"

#include <atomic>

namespace be::ipc {

struct ReplyChannel::State {
	std::shared_ptr<PeerLink> link;
	uint64 requestId = 0;
	Address target;
	std::shared_ptr<ConnectionPool> pool;
	std::atomic<bool> answered{false};

	// Often on the listener's thread (a message dropped as it arrives):
	// the link never waits for its peer.
	~State()
	{
		// No copy is left that could answer now, so reading the flag is enough. Channels to a
		// handler have no link and end silently.
		if (link != nullptr && !answered)
			Send(FrameKind::kNoReply, nullptr, 0, 0);
	}

	status_t Send(FrameKind kind, const void* data, size_t size, bigtime_t timeout)
	{
		if (size > kMaxPayloadSize)
			return B_BAD_VALUE;
		// Only this route uses the timeout; the link queues what does not fit.
		if (pool != nullptr)
			return pool->Send(kind, target, data, size, timeout);
		FrameHeader header;
		header.kind = kind;
		header.requestId = requestId;
		header.payloadLength = uint32(size);
		return link->Write(header, data);
	}
};

ReplyChannel::ReplyChannel() = default;
ReplyChannel::ReplyChannel(const ReplyChannel& other) = default;
ReplyChannel::ReplyChannel(ReplyChannel&& other) noexcept = default;
ReplyChannel& ReplyChannel::operator=(const ReplyChannel& other) = default;
ReplyChannel& ReplyChannel::operator=(ReplyChannel&& other) noexcept = default;
ReplyChannel::~ReplyChannel() = default;

ReplyChannel ReplyChannel::ToWaitingSender(std::shared_ptr<PeerLink> link, uint64 requestId)
{
	auto state = std::make_shared<State>();
	state->link = std::move(link);
	state->requestId = requestId;
	return ReplyChannel(std::move(state));
}

ReplyChannel ReplyChannel::ToHandler(const Address& target, std::shared_ptr<ConnectionPool> pool)
{
	auto state = std::make_shared<State>();
	state->target = target;
	state->pool = std::move(pool);
	return ReplyChannel(std::move(state));
}

bool ReplyChannel::IsWaiting() const
{
	return fState != nullptr && fState->link != nullptr;
}

Address ReplyChannel::ReturnAddress() const
{
	return fState != nullptr && fState->pool != nullptr ? fState->target : Address();
}

bool ReplyChannel::WasAnswered() const
{
	return fState != nullptr && fState->answered;
}

status_t ReplyChannel::Reply(const void* data, size_t size, bigtime_t timeout)
{
	if (fState == nullptr)
		return B_BAD_REPLY;
	// Test and mark are one step, so of two threads answering at once only one gets to send.
	if (fState->answered.exchange(true))
		return B_DUPLICATE_REPLY;
	return fState->Send(FrameKind::kReply, data, size, timeout);
}

status_t ReplyChannel::NoReply()
{
	if (fState == nullptr)
		return B_BAD_REPLY;
	if (fState->answered.exchange(true))
		return B_DUPLICATE_REPLY;
	// For a handler nothing is sent, but the flag is set all the same, so a later Reply() gets
	// B_DUPLICATE_REPLY.
	return IsWaiting() ? fState->Send(FrameKind::kNoReply, nullptr, 0, 0) : B_OK;
}

} // namespace be::ipc
