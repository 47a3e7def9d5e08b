// This team's end of the messaging between teams: its listener (made when
// the app kit starts listening) and its pool of connections to others.
//
// The app kit calls Send()/Request() to reach a looper of another team and
// implements Receiver to take what arrives. Asynchronous answers to a
// handler of this team arrive through the Receiver too, as kReply frames.
#ifndef APP_IPC_TRANSPORT_H
#define APP_IPC_TRANSPORT_H

#include "app/ipc/ConnectionPool.h"
#include "app/ipc/Receiver.h"

#include <memory>
#include <mutex>

namespace be::ipc {

class Listener;

class Transport {
public:
	Transport();
	// Stops listening (the socket goes) and closes every connection.
	~Transport();
	Transport(const Transport&) = delete;
	Transport& operator=(const Transport&) = delete;

	// The transport of the calling team, made on first use and kept to the
	// end; its socket is removed at exit. A child forked without exec gets
	// a fresh one: nothing of the parent's leaks into it.
	static Transport& Default();

	// Opens runtime_directory()/teams/<pid> and serves it until the end;
	// every incoming frame goes to receiver (which must live as long).
	// Listening again is a no-op that returns B_OK for the same receiver.
	status_t Listen(Receiver* receiver);
	bool IsListening() const;

	// Asynchronous: returns once the frame is handed to the team's socket.
	// With replyTo (a handler of this team, which must be listening), its
	// answer arrives later through the Receiver.
	status_t Send(const Address& target, const void* data, size_t size,
		bigtime_t deliveryTimeout, const Address* replyTo = nullptr);

	// Synchronous: the answer, read on the same connection by the calling
	// thread; see Connection::Request for the errors.
	status_t Request(const Address& target, const void* data, size_t size,
		bigtime_t deliveryTimeout, bigtime_t replyTimeout, Reply* reply);

	// The fork handlers' part: everything other threads touch is locked
	// before a fork and unlocked after it in parent and child; in between
	// a child forked without exec abandons the object (it stays, unused).
	void LockForFork();
	void UnlockAfterFork();
	void AbandonInChildForFork();

private:

	mutable std::mutex fLock;
	std::shared_ptr<ConnectionPool> fPool;
	std::unique_ptr<Listener> fListener;
	Receiver* fReceiver = nullptr;
};

} // namespace be::ipc

#endif
