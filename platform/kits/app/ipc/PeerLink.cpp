#include "app/ipc/PeerLink.h"

#include <sys/socket.h>

namespace be::ipc {

status_t PeerLink::Write(const FrameHeader& header, const void* data, bigtime_t timeout)
{
	std::lock_guard<std::mutex> lock(fWriteLock);
	if (fBroken)
		return B_BAD_PORT_ID;
	bool partial = false;
	status_t status = WriteFrame(fFd.Get(), header, data, Deadline(timeout), &partial);
	if (partial) {
		fBroken = true;
		shutdown(fFd.Get(), SHUT_RDWR);
	}
	return status;
}

void PeerLink::Shut()
{
	std::lock_guard<std::mutex> lock(fWriteLock);
	fBroken = true;
	shutdown(fFd.Get(), SHUT_RDWR);
}

} // namespace be::ipc
