/*
 * Keeps track of running applications in small files, one folder per signature and one entry per
 * team. RegisterApp() writes an entry, UnregisterApp() removes it, and FindRunningApps() reads the
 * entries, probes each team's socket and deletes those that fail, so lookups also clean up after
 * teams that died without unregistering. LaunchLock locks a file in the same folder. Teams share
 * nothing here but the file system, so readers depend on entries appearing whole.
 */
#include "app/ipc/Registry.h"

#include "kernel/RuntimeDirectory.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace be::ipc {

namespace {

constexpr char kEntryPrefix[] = "team-";
// A live team's socket answers at once; this only bounds a team whose
// accept queue is full (it counts as running).
constexpr bigtime_t kProbeTimeout = 100000;

// Capitals are missing because the caller lowers them first. "%" must stay out too, or a literal
// "%2f" would get the same name as an escaped "/".
bool KeptAsIs(unsigned char c)
{
	return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-'
		|| c == '_' || c == '.';
}

status_t SignatureFolder(const char* signature, std::string* path)
{
	BString name;
	status_t status = SignatureFolderName(signature, &name);
	if (status == B_OK)
		status = be::kernel::runtime_subdirectory("apps", path);
	if (status != B_OK)
		return status;
	*path += "/";
	*path += name.String();
	// Lookups come through here as well, so asking for a signature creates its folder; one that
	// exists already is fine.
	if (mkdir(path->c_str(), 0700) != 0 && errno != EEXIST)
		return errno_to_status(errno);
	return B_OK;
}

std::string EntryName(team_id team)
{
	return kEntryPrefix + std::to_string(team);
}

bool TeamIsAlive(team_id team)
{
	// EPERM means the process exists but may not be signalled by us, so it counts as alive.
	return kill(team, 0) == 0 || errno == EPERM;
}

// Alive and listening: a pid reused by another program has no socket.
bool TeamAnswers(team_id team)
{
	if (!TeamIsAlive(team))
		return false;
	BString socketPath;
	if (TeamSocketPath(team, &socketPath) != B_OK)
		return false;
	UniqueFd fd;
	status_t status = ConnectTo(socketPath.String(), Deadline(kProbeTimeout), &fd);
	return status == B_OK || status == B_TIMED_OUT;
}

// The entry's three lines; false for anything else.
bool ParseEntry(const std::string& text, team_id team, RunningApp* app)
{
	const char* at = text.c_str();
	char* end;
	long pid = strtol(at, &end, 10);
	// strtol stops at the first byte that is no digit, which must be the line's end. The pid
	// inside has to match the one in the file name.
	if (*end != '\n' || pid != team)
		return false;
	unsigned long flags = strtoul(end + 1, &end, 10);
	if (*end != '\n' || flags > UINT32_MAX)
		return false;
	std::string path(end + 1);
	if (path.empty() || path.back() != '\n')
		return false;
	path.pop_back();
	app->team = team;
	app->flags = uint32(flags);
	app->path = path.c_str();
	return true;
}

bool ReadEntry(int dir, const char* name, team_id team, RunningApp* app,
	struct timespec* registered)
{
	// A symbolic link is not followed, and the size is checked before it decides how much memory
	// the text takes.
	UniqueFd fd(openat(dir, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
	struct stat st;
	if (!fd.IsValid() || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)
		|| st.st_size > PATH_MAX + 64) {
		return false;
	}
	std::string text(size_t(st.st_size), '\0');
	if (read(fd.Get(), text.data(), text.size()) != ssize_t(text.size()))
		return false;
	*registered = st.st_mtim;
	return ParseEntry(text, team, app);
}

// Team id of a "team-<pid>" name, or -1.
team_id EntryTeam(const char* name)
{
	size_t prefix = sizeof(kEntryPrefix) - 1;
	if (strncmp(name, kEntryPrefix, prefix) != 0)
		return -1;
	char* end;
	long team = strtol(name + prefix, &end, 10);
	// Turns away "team-" (no digits), "team-12x" (trailing text) and "team-0"; kill() would take 0
	// or a negative number for a process group.
	if (end == name + prefix || *end != '\0' || team <= 0 || team > INT32_MAX)
		return -1;
	return team_id(team);
}

} // namespace

status_t SignatureFolderName(const char* signature, BString* name)
{
	if (signature == nullptr || signature[0] == '\0')
		return B_BAD_VALUE;
	std::string result;
	for (const char* at = signature; *at != '\0'; at++) {
		unsigned char c = *at;
		if (c >= 'A' && c <= 'Z')
			c = c - 'A' + 'a';
		// For example "application/x-vnd.Foo" becomes "application%2Fx-vnd.foo". A "." is escaped
		// only while the result is empty, that is, as the first byte.
		if (KeptAsIs(c) && !(c == '.' && result.empty())) {
			result += char(c);
		} else {
			char escaped[4];
			snprintf(escaped, sizeof(escaped), "%%%02X", c);
			result += escaped;
		}
	}
	// Checked after escaping, which triples a byte: with a NAME_MAX of 255, 85 escaped bytes fit
	// and 86 do not.
	if (result.size() > NAME_MAX)
		return B_BAD_VALUE;
	name->SetTo(result.c_str());
	return B_OK;
}

status_t RegisterApp(const char* signature, team_id team, uint32 flags, const char* path)
{
	if (team <= 0 || path == nullptr || strchr(path, '\n') != nullptr)
		return B_BAD_VALUE;
	std::string folder;
	status_t status = SignatureFolder(signature, &folder);
	if (status != B_OK)
		return status;
	std::string text = std::to_string(team) + "\n" + std::to_string(flags) + "\n" + path + "\n";
	// The name lacks the entry prefix, so lookups skip the file while it is being written; a
	// half-written entry under its final name would be deleted as malformed. Being in the same
	// folder lets rename() put it in place in one step.
	std::string temporary = folder + "/.new-" + std::to_string(getpid());
	UniqueFd fd(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
	if (!fd.IsValid())
		return errno_to_status(errno);
	ssize_t written = write(fd.Get(), text.data(), text.size());
	if (written != ssize_t(text.size())) {
		status = written < 0 ? errno_to_status(errno) : B_IO_ERROR;
		unlink(temporary.c_str());
		return status;
	}
	fd.Reset();
	if (rename(temporary.c_str(), (folder + "/" + EntryName(team)).c_str()) != 0) {
		status = errno_to_status(errno);
		unlink(temporary.c_str());
		return status;
	}
	return B_OK;
}

status_t UnregisterApp(const char* signature, team_id team)
{
	std::string folder;
	status_t status = SignatureFolder(signature, &folder);
	if (status != B_OK)
		return status;
	// Fails with the error for a missing file when a lookup has removed the entry already.
	if (unlink((folder + "/" + EntryName(team)).c_str()) != 0)
		return errno_to_status(errno);
	return B_OK;
}

status_t FindRunningApps(const char* signature, std::vector<RunningApp>* apps)
{
	std::string folder;
	status_t status = SignatureFolder(signature, &folder);
	if (status != B_OK)
		return status;
	DIR* dir = opendir(folder.c_str());
	if (dir == nullptr)
		return errno_to_status(errno);
	std::vector<std::pair<struct timespec, RunningApp>> found;
	while (struct dirent* entry = readdir(dir)) {
		// Also skips ".", "..", the lock file and entries still being written, which must not
		// reach the unlinkat() below.
		team_id team = EntryTeam(entry->d_name);
		if (team < 0)
			continue;
		RunningApp app;
		struct timespec registered;
		if (ReadEntry(dirfd(dir), entry->d_name, team, &app, &registered) && TeamAnswers(team))
			found.emplace_back(registered, std::move(app));
		else
			unlinkat(dirfd(dir), entry->d_name, 0);
	}
	closedir(dir);
	// Ties in the modification time fall back to the pid, so every team sorting the same entries
	// finds the same oldest one.
	std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
		if (a.first.tv_sec != b.first.tv_sec)
			return a.first.tv_sec < b.first.tv_sec;
		if (a.first.tv_nsec != b.first.tv_nsec)
			return a.first.tv_nsec < b.first.tv_nsec;
		return a.second.team < b.second.team;
	});
	apps->clear();
	for (auto& [registered, app] : found)
		apps->push_back(std::move(app));
	return B_OK;
}

status_t FindRunningApp(const char* signature, RunningApp* app)
{
	std::vector<RunningApp> apps;
	status_t status = FindRunningApps(signature, &apps);
	if (status != B_OK)
		return status;
	if (apps.empty())
		return B_ENTRY_NOT_FOUND;
	*app = std::move(apps.front());
	return B_OK;
}

status_t LaunchLock::Lock(const char* signature, bigtime_t timeout)
{
	// The old lock has to go first: flock() treats a second open of the same file as a rival, even
	// within one process, so locking a signature again would wait for itself.
	Unlock();
	std::string folder;
	status_t status = SignatureFolder(signature, &folder);
	if (status != B_OK)
		return status;
	UniqueFd fd(open((folder + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
	if (!fd.IsValid())
		return errno_to_status(errno);
	Deadline deadline(timeout);
	// flock() takes no timeout, so a finite one is kept by trying about every millisecond. The
	// deadline is looked at only after a failed try, so even an expired one gets one attempt.
	int how = deadline.IsInfinite() ? LOCK_EX : LOCK_EX | LOCK_NB;
	while (flock(fd.Get(), how) != 0) {
		if (errno == EWOULDBLOCK) {
			if (deadline.HasPassed())
				return B_TIMED_OUT;
			usleep(1000);
		} else if (errno != EINTR) {
			return errno_to_status(errno);
		}
	}
	// Stored only once the lock is held, which is what IsLocked() relies on.
	fFd = std::move(fd);
	return B_OK;
}

void LaunchLock::Unlock()
{
	// Closing the descriptor gives up the lock. The file stays: if it were removed, a team waiting
	// on the old file and one creating a new file could both hold a lock.
	fFd.Reset();
}

} // namespace be::ipc
