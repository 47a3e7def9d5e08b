// This team's idle connections to other teams, reused by later sends.
#ifndef APP_IPC_CONNECTION_POOL_H
#define APP_IPC_CONNECTION_POOL_H

#include "app/ipc/Connection.h"

#include <map>
#include <memory>
#include <mutex>

namespace be::ipc {

class ConnectionPool {
public:
	status_t Send(FrameKind kind, const Address& target, const void* data, size_t size,
		bigtime_t deliveryTimeout, const Address* replyTo = nullptr);
	status_t Request(const Address& target, const void* data, size_t size,
		bigtime_t deliveryTimeout, bigtime_t replyTimeout, Reply* reply);

	// Drops every idle connection (a forked child must not share them).
	void Clear();
	// For the fork handlers: the lock around a fork, and Clear() with the
	// lock held.
	void LockForFork() { fLock.lock(); }
	void UnlockAfterFork() { fLock.unlock(); }
	void ClearLocked() { fIdle.clear(); }

private:
	// Runs one exchange on an idle connection to the team, or on a new one;
	// an idle connection the team had closed meanwhile (nothing went out)
	// is replaced once.
	template<typename Exchange>
	status_t WithConnection(team_id team, bigtime_t timeout, Exchange exchange);

	std::unique_ptr<Connection> Take(team_id team);
	void Give(std::unique_ptr<Connection> connection);

	std::mutex fLock;
	std::multimap<team_id, std::unique_ptr<Connection>> fIdle;
};

} // namespace be::ipc

#endif
