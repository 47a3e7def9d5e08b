#include "app/ipc/Transport.h"

#include "app/ipc/Listener.h"

#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace be::ipc {

namespace {

std::atomic<Transport*> sDefault{nullptr};
std::mutex sDefaultLock;
// Kept outside the object so that the exit handler needs no lock and
// touches nothing that another thread could be using.
std::string sSocketPath;
pid_t sSocketOwner = -1;

void RemoveSocketAtExit()
{
	if (sSocketOwner == getpid())
		unlink(sSocketPath.c_str());
}

// Around a fork, everything of the default transport that other threads
// touch is locked, so that the child inherits it whole; the child drops
// what it inherited and makes its own transport when it needs one.
void PrepareFork()
{
	sDefaultLock.lock();
	if (Transport* transport = sDefault.load())
		transport->LockForFork();
}

void ParentAfterFork()
{
	if (Transport* transport = sDefault.load())
		transport->UnlockAfterFork();
	sDefaultLock.unlock();
}

void ChildAfterFork()
{
	if (Transport* inherited = sDefault.exchange(nullptr)) {
		inherited->AbandonInChildForFork();
		inherited->UnlockAfterFork();
	}
	sDefaultLock.unlock();
}

} // namespace

Transport::Transport()
	: fPool(std::make_shared<ConnectionPool>())
{
}

Transport::~Transport()
{
	fListener.reset();
	fPool->Clear();
}

Transport& Transport::Default()
{
	Transport* transport = sDefault.load();
	if (transport != nullptr)
		return *transport;
	std::lock_guard<std::mutex> lock(sDefaultLock);
	static bool hooksInstalled = false;
	if (!hooksInstalled) {
		pthread_atfork(PrepareFork, ParentAfterFork, ChildAfterFork);
		atexit(RemoveSocketAtExit);
		hooksInstalled = true;
	}
	if (sDefault.load() == nullptr)
		sDefault = new Transport();
	return *sDefault.load();
}

status_t Transport::Listen(Receiver* receiver)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fListener != nullptr)
		return receiver == fReceiver ? B_OK : B_BUSY;
	auto listener = std::make_unique<Listener>(receiver, fPool);
	status_t status = listener->Start();
	if (status != B_OK)
		return status;
	if (this == sDefault.load()) {
		sSocketPath = listener->Path();
		sSocketOwner = getpid();
	}
	fListener = std::move(listener);
	fReceiver = receiver;
	return B_OK;
}

bool Transport::IsListening() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fListener != nullptr;
}

status_t Transport::Send(const Address& target, const void* data, size_t size,
	bigtime_t deliveryTimeout, const Address* replyTo)
{
	if (replyTo != nullptr && (replyTo->team != getpid() || !IsListening()))
		return B_BAD_HANDLER;
	return fPool->Send(FrameKind::kMessage, target, data, size, deliveryTimeout, replyTo);
}

status_t Transport::Request(const Address& target, const void* data, size_t size,
	bigtime_t deliveryTimeout, bigtime_t replyTimeout, Reply* reply)
{
	return fPool->Request(target, data, size, deliveryTimeout, replyTimeout, reply);
}

void Transport::LockForFork()
{
	fLock.lock();
	if (fListener != nullptr)
		fListener->LockForFork();
	fPool->LockForFork();
}

void Transport::UnlockAfterFork()
{
	fPool->UnlockAfterFork();
	if (fListener != nullptr)
		fListener->UnlockAfterFork();
	fLock.unlock();
}

void Transport::AbandonInChildForFork()
{
	// The parent's threads do not exist here: close what we inherited
	// and leave the object be.
	if (fListener != nullptr)
		fListener->Abandon();
	fPool->ClearLocked();
	sSocketOwner = -1;
}

} // namespace be::ipc
