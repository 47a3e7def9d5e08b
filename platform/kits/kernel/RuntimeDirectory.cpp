#include "kernel/RuntimeDirectory.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace be::kernel {

namespace {

// A folder the user alone may enter: owned by the caller and 0700 (made so
// when the caller just created it).
status_t EnsurePrivateFolder(const std::string& path)
{
	if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
		return errno_to_status(errno);
	struct stat st;
	if (lstat(path.c_str(), &st) != 0)
		return errno_to_status(errno);
	if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid())
		return B_PERMISSION_DENIED;
	if ((st.st_mode & 0077) != 0 && chmod(path.c_str(), 0700) != 0)
		return errno_to_status(errno);
	return B_OK;
}

bool UsableBase(const char* base)
{
	if (base == nullptr || base[0] != '/')
		return false;
	struct stat st;
	return stat(base, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()
		&& access(base, W_OK | X_OK) == 0;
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
