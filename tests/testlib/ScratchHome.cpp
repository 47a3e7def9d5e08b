/*
 * Creates a temporary home and points the environment into it while static objects are being
 * initialised. kHomeReady forces the first call of TheHome, whose static object makes the folder,
 * sets the variables and removes the folder at exit. The other functions also go through TheHome,
 * so an earlier static initialiser that calls them still finds the home ready.
 */
#include "ScratchHome.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

namespace testlib {

namespace {

std::string CreateHome()
{
	std::string base = std::filesystem::temp_directory_path() / "be-test-XXXXXX";
	// mkdtemp replaces the X's in place, so base then holds the real name.
	if (mkdtemp(base.data()) == nullptr) {
		perror("mkdtemp");
		abort();
	}
	return base;
}

void PointEnvironmentAt(const std::string& home)
{
	const struct { const char* name; const char* sub; } folders[] = {
		{ "XDG_CONFIG_HOME", "/.config" },
		{ "XDG_DATA_HOME", "/.local/share" },
		{ "XDG_CACHE_HOME", "/.cache" },
		{ "XDG_STATE_HOME", "/.local/state" },
		{ "XDG_RUNTIME_DIR", "/run" },
	};
	setenv("HOME", home.c_str(), 1);
	for (const auto& folder : folders) {
		std::string path = home + folder.sub;
		std::filesystem::create_directories(path);
		chmod(path.c_str(), 0700);
		setenv(folder.name, path.c_str(), 1);
	}
	std::string path = std::string(BE_BUILD_BIN_DIR) + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
	setenv("PATH", path.c_str(), 1);
	unsetenv("XDG_DESKTOP_DIR");
}

// Set up before main (and before gtest) so that static initialisers of the
// kits already see the scratch environment.
struct Home {
	std::string path = CreateHome();
	pid_t owner = getpid();
	Home() { PointEnvironmentAt(path); }
	~Home()
	{
		// A forked child inherits this object, and its normal exit must not delete the folder its
		// parent still uses.
		if (getpid() != owner)
			return;
		std::error_code ignored;
		// The overload with an error code reports failure without throwing, which a destructor
		// must not do.
		std::filesystem::remove_all(path, ignored);
	}
};

Home& TheHome()
{
	static Home home;
	return home;
}

[[maybe_unused]] const bool kHomeReady = (TheHome(), true);

} // namespace

const std::string& ScratchHome()
{
	return TheHome().path;
}

std::string MakeScratchDir(const std::string& tag)
{
	static std::atomic<int> counter{0};
	// One counter serves all tags, so the same tag twice still gives two folders.
	std::string path = ScratchHome() + "/" + tag + "-" + std::to_string(counter++);
	std::filesystem::create_directories(path);
	return path;
}

std::string BuiltProgram(const std::string& name)
{
	return std::string(BE_BUILD_BIN_DIR) + "/" + name;
}

} // namespace testlib
