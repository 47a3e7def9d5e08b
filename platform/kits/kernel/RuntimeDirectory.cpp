#include "kernel/RuntimeDirectory.h"

#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>

namespace be::kernel {

namespace {

uid_t EffectiveUser()
{
	static const uid_t user = geteuid();
	return user;
}

// The folders this process has checked already: every team looks at the
// same few many times while it starts, and a folder found again where it
// was, still a private folder of ours, needs no second look.
class CheckedFolders {
public:
	static CheckedFolders& Get()
	{
		static CheckedFolders* folders = new CheckedFolders;  // outlives statics
		return *folders;
	}

	bool StillGood(const std::string& path, const struct stat& st)
	{
		std::lock_guard<std::mutex> guard(fLock);
		auto found = fFolders.find(path);
		return found != fFolders.end() && found->second.device == st.st_dev
			&& found->second.inode == st.st_ino && S_ISDIR(st.st_mode)
			&& st.st_uid == EffectiveUser() && (st.st_mode & found->second.forbidden) == 0;
	}

	void Remember(const std::string& path, const struct stat& st, mode_t forbidden)
	{
		std::lock_guard<std::mutex> guard(fLock);
		fFolders[path] = { st.st_dev, st.st_ino, forbidden };
	}

private:
	struct Folder {
		dev_t device;
		ino_t inode;
		mode_t forbidden;  // permission bits it must not have
	};
	std::mutex fLock;
	std::map<std::string, Folder> fFolders;
};

// "uid 1000 (ann)", or the number alone when the user has no name here.
std::string DescribeOwner(uid_t uid)
{
	std::string owner = "uid " + std::to_string(uid);
	struct passwd entry, *found = nullptr;
	char buffer[1024];
	if (getpwuid_r(uid, &entry, buffer, sizeof(buffer), &found) == 0 && found != nullptr)
		owner += std::string(" (") + found->pw_name + ")";
	return owner;
}

// A folder the user alone may enter: owned by the caller and 0700 (made so
// when the caller just created it). When complain is set, a folder that is
// someone else's is named once, with its owner and what to do about it,
// since nothing of the platform can work until the user acts.
status_t EnsurePrivateFolder(const std::string& path, bool complain = false)
{
	CheckedFolders& checked = CheckedFolders::Get();
	struct stat st;
	if (lstat(path.c_str(), &st) == 0 && checked.StillGood(path, st))
		return B_OK;
	if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
		return errno_to_status(errno);
	if (lstat(path.c_str(), &st) != 0)
		return errno_to_status(errno);
	if (!S_ISDIR(st.st_mode) || st.st_uid != EffectiveUser()) {
		static std::atomic<bool> complained{false};
		if (complain && !complained.exchange(true)) {
			_debugPrintf("libbe: %s is taken: it is %s of %s, not a folder of ours; "
				"remove it, or set XDG_RUNTIME_DIR to a folder of your own (mode 0700)\n",
				path.c_str(), S_ISDIR(st.st_mode) ? "a folder" : "a file",
				DescribeOwner(st.st_uid).c_str());
		}
		return B_PERMISSION_DENIED;
	}
	if ((st.st_mode & 0077) != 0 && chmod(path.c_str(), 0700) != 0)
		return errno_to_status(errno);
	checked.Remember(path, st, 0077);
	return B_OK;
}

// Why XDG_RUNTIME_DIR cannot be used, or null when it can (*mode is set
// for a folder refused for its mode). The folder must
// be the user's alone (0700, as the base-directory rules demand): a folder
// others may enter or write lets them replace or remove the teams' sockets.
const char* UnusableBase(const char* base, mode_t* mode)
{
	if (base == nullptr || base[0] == '\0')
		return "is not set";
	if (base[0] != '/')
		return "is not an absolute path";
	CheckedFolders& checked = CheckedFolders::Get();
	struct stat st;
	if (stat(base, &st) != 0)
		return "does not exist";
	if (checked.StillGood(base, st))
		return nullptr;
	if (!S_ISDIR(st.st_mode))
		return "is not a folder";
	if (st.st_uid != EffectiveUser())
		return "belongs to another user";
	if ((st.st_mode & 0077) != 0) {
		*mode = st.st_mode & 07777;
		return "is open to other users";
	}
	if (access(base, W_OK | X_OK) != 0)
		return "is not writable";
	checked.Remember(base, st, 0077);
	return nullptr;
}

void WarnOnce(const char* base, const char* why, mode_t mode, const std::string& fallback)
{
	static std::atomic<bool> warned{false};
	if (warned.exchange(true))
		return;
	if (base == nullptr || base[0] == '\0') {
		_debugPrintf("libbe: XDG_RUNTIME_DIR is not set; using %s\n", fallback.c_str());
	} else if (mode != 0) {
		_debugPrintf("libbe: XDG_RUNTIME_DIR %s %s (mode %04o; it must be the user's "
			"alone, 0700); using %s\n", base, why, unsigned(mode), fallback.c_str());
	} else {
		_debugPrintf("libbe: XDG_RUNTIME_DIR %s %s; using %s\n", base, why, fallback.c_str());
	}
}

status_t RuntimeDirectory(std::string* path, bool warn)
{
	const char* base = getenv("XDG_RUNTIME_DIR");
	mode_t mode = 0;
	const char* why = UnusableBase(base, &mode);
	if (why == nullptr) {
		*path = std::string(base) + "/be";
		return EnsurePrivateFolder(*path);
	}
	std::string fallback = "/tmp/be-runtime-" + std::to_string(geteuid());
	if (warn)
		WarnOnce(base, why, mode, fallback);
	*path = fallback;
	return EnsurePrivateFolder(*path, warn);
}

} // namespace

status_t runtime_directory(BString* path, bool warn)
{
	std::string found;
	status_t status = RuntimeDirectory(&found, warn);
	path->SetTo(found.c_str());
	return status;
}

status_t runtime_subdirectory(const char* leaf, BString* path, bool warn)
{
	std::string found;
	status_t status = RuntimeDirectory(&found, warn);
	if (status == B_OK) {
		found += "/";
		found += leaf;
		status = EnsurePrivateFolder(found);
	}
	path->SetTo(found.c_str());
	return status;
}

} // namespace be::kernel
