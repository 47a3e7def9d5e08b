// A test_ipc_peer child process: started with its standard input and
// output on pipes, its standard error in a file; ended (and reaped) when
// the object goes.
#ifndef TESTS_IPC_PEER_PROCESS_H
#define TESTS_IPC_PEER_PROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

class PeerProcess {
public:
	explicit PeerProcess(const std::vector<std::string>& arguments);
	~PeerProcess();
	PeerProcess(const PeerProcess&) = delete;
	PeerProcess& operator=(const PeerProcess&) = delete;

	pid_t Pid() const { return fPid; }
	// The next line the peer printed (empty at its end).
	std::string ReadLine();
	// Waits for "ready <pid>"; false if the peer printed anything else.
	bool WaitReady();
	// What the peer wrote to standard error so far.
	std::string ErrorOutput() const;
	// Closes its standard input (the peer ends) and reaps it.
	int Finish();
	void Kill();

private:
	pid_t fPid = -1;
	int fInput = -1;
	int fOutput = -1;
	std::string fErrorPath;
	std::string fPending;
};

#endif
