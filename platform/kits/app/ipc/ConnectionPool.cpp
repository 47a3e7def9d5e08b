#include "app/ipc/ConnectionPool.h"

namespace be::ipc {

namespace {

// Enough for a few threads talking to one team at once, small enough that
// an idle team costs next to nothing.
constexpr size_t kIdlePerTeam = 4;
constexpr size_t kIdleTotal = 64;
// Well before a team sheds a connection idle for long (see Listener), so
// a frame never goes out on one that the team is closing.
constexpr bigtime_t kIdleLifetime = 60000000;

} // namespace

std::unique_ptr<Connection> ConnectionPool::Take(team_id team)
{
	std::lock_guard<std::mutex> lock(fLock);
	bigtime_t now = MonotonicMicroseconds();
	for (auto found = fIdle.find(team); found != fIdle.end() && found->first == team;) {
		std::unique_ptr<Connection> connection = std::move(found->second);
		found = fIdle.erase(found);
		if (now - connection->LastUsed() < kIdleLifetime)
			return connection;
	}
	return nullptr;
}

void ConnectionPool::Give(std::unique_ptr<Connection> connection)
{
	if (!connection->IsUsable())
		return;
	connection->MarkUsed();
	std::lock_guard<std::mutex> lock(fLock);
	if (fIdle.count(connection->Team()) >= kIdlePerTeam)
		return;
	if (fIdle.size() >= kIdleTotal)
		fIdle.erase(fIdle.begin());
	// Inserted first among its team's, so that the next Take() finds it
	// again: one thread's frames then stay on one connection, in order.
	fIdle.emplace_hint(fIdle.lower_bound(connection->Team()), connection->Team(),
		std::move(connection));
}

template<typename Exchange>
status_t ConnectionPool::WithConnection(team_id team, bigtime_t timeout, Exchange exchange)
{
	std::unique_ptr<Connection> connection = Take(team);
	if (connection != nullptr) {
		status_t status = exchange(*connection);
		bool staleBeforeWriting = status == B_BAD_PORT_ID && connection->FailedUnsent();
		if (!staleBeforeWriting) {
			Give(std::move(connection));
			return status;
		}
	}
	Connection* made;
	status_t status = Connection::Open(team, timeout, &made);
	if (status != B_OK)
		return status;
	connection.reset(made);
	status = exchange(*connection);
	Give(std::move(connection));
	return status;
}

status_t ConnectionPool::Send(FrameKind kind, const Address& target, const void* data,
	size_t size, bigtime_t deliveryTimeout, const Address* replyTo)
{
	return WithConnection(target.team, deliveryTimeout, [&](Connection& connection) {
		return connection.Send(kind, target, data, size, deliveryTimeout, replyTo);
	});
}

status_t ConnectionPool::Request(const Address& target, const void* data, size_t size,
	bigtime_t deliveryTimeout, bigtime_t replyTimeout, Reply* reply)
{
	return WithConnection(target.team, deliveryTimeout, [&](Connection& connection) {
		return connection.Request(target, data, size, deliveryTimeout, replyTimeout, reply);
	});
}

void ConnectionPool::Clear()
{
	std::lock_guard<std::mutex> lock(fLock);
	fIdle.clear();
}


} // namespace be::ipc
