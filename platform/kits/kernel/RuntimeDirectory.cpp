#include "kernel/RuntimeDirectory.h"

#include <errno.h>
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

// A folder the user alone may enter: owned by the caller and 0700 (made so
// when the caller just created it).
status_t EnsurePrivateFolder(const std::string& path)
{
	CheckedFolders& checked = CheckedFolders::Get();
	struct stat st;
	if (lstat(path.c_str(), &st) == 0 && checked.StillGood(path, st))
		return B_OK;
	if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
		return errno_to_status(errno);
	if (lstat(path.c_str(), &st) != 0)
		return errno_to_status(errno);
	if (!S_ISDIR(st.st_mode) || st.st_uid != EffectiveUser())
		return B_PERMISSION_DENIED;
	if ((st.st_mode & 0077) != 0 && chmod(path.c_str(), 0700) != 0)
		return errno_to_status(errno);
	checked.Remember(path, st, 0077);
	return B_OK;
}

bool UsableBase(const char* base)
{
	if (base == nullptr || base[0] != '/')
		return false;
	CheckedFolders& checked = CheckedFolders::Get();
	struct stat st;
	if (stat(base, &st) != 0)
		return false;
	if (checked.StillGood(base, st))
		return true;
	if (!S_ISDIR(st.st_mode) || st.st_uid != EffectiveUser() || access(base, W_OK | X_OK) != 0)
		return false;
	checked.Remember(base, st, 0);
	return true;
}

void WarnOnce(const std::string& fallback)
{
	static std::atomic<bool> warned{false};
	if (!warned.exchange(true)) {
		_debugPrintf("libbe: XDG_RUNTIME_DIR is not set or not usable; using %s\n",
			fallback.c_str());
	}
}

} // namespace

status_t runtime_directory(std::string* path, bool warn)
{
	const char* base = getenv("XDG_RUNTIME_DIR");
	if (UsableBase(base)) {
		*path = std::string(base) + "/be";
		return EnsurePrivateFolder(*path);
	}
	std::string fallback = "/tmp/be-runtime-" + std::to_string(geteuid());
	if (warn)
		WarnOnce(fallback);
	*path = fallback;
	return EnsurePrivateFolder(*path);
}

status_t runtime_subdirectory(const char* leaf, std::string* path, bool warn)
{
	status_t status = runtime_directory(path, warn);
	if (status != B_OK)
		return status;
	*path += "/";
	*path += leaf;
	return EnsurePrivateFolder(*path);
}

} // namespace be::kernel
