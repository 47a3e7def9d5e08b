// The team's listening socket, runtime_directory()/teams/<pid>, and the
// thread that serves every connection made to it.
//
// One epoll loop serves all connections and never waits for any one peer:
// reads take what has arrived, answers go out as far as the socket takes
// them (the rest is queued, see PeerLink), and a frame whose target has no
// room waits beside its connection, which is not read meanwhile, so its
// sender feels the back-pressure. Frames that break the format close their
// connection with a debug line.
//
// What peers may hold is bounded: connections per team and in all (the
// oldest idle one is shed to make room), bytes of unfinished frames
// (buffers grow with what arrives, and what frames announce in all has a
// budget: past it a connection waits), idle connections (shed after a
// while) and connections stalled in the middle of a frame (closed).
#ifndef APP_IPC_LISTENER_H
#define APP_IPC_LISTENER_H

#include "app/ipc/Receiver.h"
#include "app/ipc/Socket.h"

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
	// Around a fork: the loop's state stays whole while the lock is held
	// (the loop holds it except while it waits for events).
	void LockForFork() { fStateLock.lock(); }
	void UnlockAfterFork() { fStateLock.unlock(); }

private:
	struct Peer;

	void Run();
	int WaitTimeout() const;
	void AcceptAll();
	bool RefuseOne();
	void Admit(int fd);
	bool MakeRoom(team_id team);
	bool ShedOldestIdle(team_id team);
	void Serve(Peer& peer, uint32 events);
	bool ReadFrom(Peer& peer);
	bool TakeHeader(Peer& peer);
	bool Commit(Peer& peer);
	void Dispatch(Peer& peer);
	bool Offer(Peer& peer);
	void Park(Peer& peer);
	void RetryParked();
	void ShedIdle();
	void Close(Peer& peer);
	void Reap();

	Receiver* fReceiver;
	std::shared_ptr<ConnectionPool> fPool;
	std::string fPath;
	UniqueFd fSocket;
	UniqueFd fWake;
	UniqueFd fEpoll;
	// Kept open to be given up when the team runs out of descriptors.
	UniqueFd fReserve;
	std::list<Peer> fPeers;
	std::map<team_id, size_t> fPerTeam;
	size_t fOpen = 0;
	size_t fMaxConnections = 0;
	// Payload bytes announced by frames not yet handed to their target.
	size_t fCommitted = 0;
	std::vector<Peer*> fParked;
	bigtime_t fNextShed = 0;
	std::mutex fStateLock;
	std::thread fThread;
};

} // namespace be::ipc

#endif
