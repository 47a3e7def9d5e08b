/*
 * Forks processes one after another that connect to a socket, report on a pipe of their own and
 * then block on a shared pipe until the caller closes its write end.
 */
#include "IdleHolders.h"

#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

[[noreturn]] void Hold(const char* socketPath, int each, int ready, int done)
{
	struct sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	strncpy(address.sun_path, socketPath, sizeof(address.sun_path) - 1);
	for (int i = 0; i < each; i++) {
		int fd = socket(AF_UNIX, SOCK_STREAM, 0);
		if (connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof(address)) != 0)
			_exit(1);
	}
	char byte;
	if (write(ready, "r", 1) != 1 || read(done, &byte, 1) < 0)
		_exit(1);
	_exit(0);
}

} // namespace

int HoldIdleConnections(const char* socketPath, int teams, int each, std::vector<pid_t>* holders)
{
	int done[2];
	if (pipe(done) != 0)
		return -1;
	for (int i = 0; i < teams; i++) {
		int ready[2];
		if (pipe(ready) != 0)
			return -1;
		pid_t holder = fork();
		if (holder == 0) {
			// Keeping this write end would hold the pipe open, so the read in Hold() would never
			// end.
			close(done[1]);
			close(ready[0]);
			Hold(socketPath, each, ready[1], done[0]);
		}
		holders->push_back(holder);
		// With the parent's copy closed, a holder that exits early ends the poll at once and the
		// read returns 0.
		close(ready[1]);
		struct pollfd entry = { ready[0], POLLIN, 0 };
		char byte;
		bool connected = poll(&entry, 1, 10000) > 0 && read(ready[0], &byte, 1) == 1;
		close(ready[0]);
		if (!connected)
			return -1;
	}
	close(done[0]);
	return done[1];
}
