// The team's listening socket, runtime_directory()/teams/<pid>, and the
// thread that serves every connection made to it.
//
// One poll loop reads all connections without blocking on any of them, so
// a peer that sends half a frame and stalls holds up nobody else. Frames
// that break the format close their connection with a debug line.
#ifndef APP_IPC_LISTENER_H
#define APP_IPC_LISTENER_H

#include "app/ipc/Receiver.h"
#include "app/ipc/Socket.h"

#include <list>
#include <memory>
#include <string>
#include <thread>

namespace be::ipc {

class ConnectionPool;
class PeerLink;

class Listener {
public:
	Listener(Receiver* receiver, std::shared_ptr<ConnectionPool> pool);
	// Stops the thread and removes the socket.
	~Listener();
	Listener(const Listener&) = delete;
	Listener& operator=(const Listener&) = delete;

	// Binds the socket (0600, in a 0700 folder; the sockets of dead teams
	// found there are removed first) and starts serving.
	status_t Start();
	const std::string& Path() const { return fPath; }

	// For a forked child: closes the inherited descriptors and leaves the
	// parent's socket alone. The object must then be left undestroyed
	// (its thread lives on in the parent only).
	void Abandon();

private:
	struct Peer;

	void Run();
	void AcceptAll();
	bool RefuseOne();
	bool Admit(int fd);
	bool ReadFrom(Peer& peer);
	void Dispatch(Peer& peer);

	Receiver* fReceiver;
	std::shared_ptr<ConnectionPool> fPool;
	std::string fPath;
	UniqueFd fSocket;
	UniqueFd fWake;
	// Kept open to be given up when the team runs out of descriptors.
	UniqueFd fReserve;
	std::list<Peer> fPeers;
	std::thread fThread;
};

} // namespace be::ipc

#endif
