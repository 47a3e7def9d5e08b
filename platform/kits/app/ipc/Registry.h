// The registry of running applications, for the roster.
//
// Layout, under runtime_directory()/apps/ (every folder 0700):
//
//   <name>/            one folder per signature; <name> is the signature in
//                      lower case (signatures compare without case) with
//                      every byte outside [a-z0-9+-_.] written %XX, and a
//                      leading "." as %2E, so no signature names a path
//                      outside the folder, "." or "..", or a hidden file
//   <name>/lock        flock()ed by a team while it decides whether to
//                      become the running instance (see LaunchLock)
//   <name>/team-<pid>  one per running team of the signature, written
//                      whole then renamed into place, three lines:
//                      "<pid>\n<flags, decimal>\n<executable path>\n"
//
// A team entry counts only while its pid is alive and its socket takes a
// connection (the team listens before it registers); others are removed by
// the lookup that finds them.
#ifndef APP_IPC_REGISTRY_H
#define APP_IPC_REGISTRY_H

#include "app/ipc/Socket.h"

#include <String.h>

#include <vector>

namespace be::ipc {

struct RunningApp {
	team_id team = -1;
	uint32 flags = 0;
	BString path;
};

// The signature's folder name; B_BAD_VALUE for an empty signature or one
// whose name would exceed a file name's length.
status_t SignatureFolderName(const char* signature, BString* name);

status_t RegisterApp(const char* signature, team_id team, uint32 flags, const char* path);
status_t UnregisterApp(const char* signature, team_id team);

// The signature's running teams, oldest registration first (B_OK with an
// empty list when none runs). For the kits only; programs and tests have
// BRoster::GetAppList.
status_t FindRunningApps(const char* signature, std::vector<RunningApp>* apps);
// The oldest running team, or B_ENTRY_NOT_FOUND.
status_t FindRunningApp(const char* signature, RunningApp* app);

// Serialises the start of the applications of one signature: a team that
// holds it finds no instance, registers, and releases it, so two launches
// racing each other end with one instance of a single-launch application.
class LaunchLock {
public:
	LaunchLock() = default;
	~LaunchLock() { Unlock(); }
	LaunchLock(const LaunchLock&) = delete;
	LaunchLock& operator=(const LaunchLock&) = delete;

	// B_TIMED_OUT when another team keeps it longer than timeout.
	status_t Lock(const char* signature, bigtime_t timeout = B_INFINITE_TIMEOUT);
	void Unlock();
	bool IsLocked() const { return fFd.IsValid(); }

private:
	UniqueFd fFd;
};

} // namespace be::ipc

#endif
