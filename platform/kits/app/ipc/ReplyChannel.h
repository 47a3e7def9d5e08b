// The way back from a message that came from another team.
//
// Handed to the app kit with each incoming frame. Copies share one answer:
// the first Reply() or NoReply() of any copy counts, later ones get
// B_DUPLICATE_REPLY. Any thread may answer, at any time. A sender waiting
// synchronously that nobody answered gets a no-reply when the last copy
// goes away, so a message deleted unanswered never leaves it hanging.
#ifndef APP_IPC_REPLY_CHANNEL_H
#define APP_IPC_REPLY_CHANNEL_H

#include "app/ipc/Frame.h"

#include <memory>

namespace be::ipc {

class ConnectionPool;
class PeerLink;

class ReplyChannel {
public:
	// Leads nowhere: Reply() gives B_BAD_REPLY.
	ReplyChannel();
	// Copies share the answer. Made and let go inside libbe, whichever
	// image holds the channel.
	ReplyChannel(const ReplyChannel& other);
	ReplyChannel(ReplyChannel&& other) noexcept;
	ReplyChannel& operator=(const ReplyChannel& other);
	ReplyChannel& operator=(ReplyChannel&& other) noexcept;
	~ReplyChannel();

	// The answer goes back on the connection the request came on.
	static ReplyChannel ToWaitingSender(std::shared_ptr<PeerLink> link, uint64 requestId);
	// The answer is sent as a kReply frame to that handler of another team.
	static ReplyChannel ToHandler(const Address& target, std::shared_ptr<ConnectionPool> pool);

	// A sender blocks until this channel answers.
	bool IsWaiting() const;
	// Reply() has somewhere to go.
	bool IsValid() const { return fState != nullptr; }
	// The handler an asynchronous answer goes to (team -1 for a waiting
	// sender or no target).
	Address ReturnAddress() const;
	bool WasAnswered() const;

	// To a waiting sender the answer goes out without waiting (queued when
	// its socket is full); timeout bounds the delivery to a handler.
	status_t Reply(const void* data, size_t size, bigtime_t timeout = B_INFINITE_TIMEOUT);
	// Tells a waiting sender that no answer will come (nothing is sent to a
	// handler: an asynchronous sender never waited).
	status_t NoReply();

private:
	struct State;
	explicit ReplyChannel(std::shared_ptr<State> state) : fState(std::move(state)) {}

	std::shared_ptr<State> fState;
};

} // namespace be::ipc

#endif
