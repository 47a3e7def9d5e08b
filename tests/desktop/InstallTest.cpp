// The installed tree: laid out like a build tree under <prefix>/lib/nookwrangler,
// runnable from there alone, with a valid desktop entry, the icon theme's
// sizes, and a Debian package of the same tree.
#include "DesktopSupport.h"
#include "MissingTool.h"
#include "ScratchHome.h"
#include "Wait.h"
#include "Xvfb.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>
#include <sys/wait.h>

#include <fstream>

using desktop::ReadFile;
using desktop::RunCommand;

namespace {

const char* const kIconName = "example.quorvex.Nookwrangler";

// Follows symbolic links to the real file, and gives an empty string when the path does not
// resolve.
std::string Resolved(const std::string& path)
{
	char buffer[PATH_MAX];
	return realpath(path.c_str(), buffer) ? buffer : "";
}

// A PNG's size, from its IHDR chunk.
bool PngSize(const std::string& path, int* width, int* height)
{
	std::string bytes = ReadFile(path);
	// The size needs 24 bytes: an 8-byte signature, a 4-byte chunk length, the name IHDR at 12,
	// the width at 16 and the height at 20.
	if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0)
		return false;
	// Reads four bytes, highest first: 0, 0, 1, 0 gives 256. The cast to uint8_t keeps bytes above
	// 127 from turning negative and spoiling the other bits.
	auto big = [&](size_t at) {
		return int(uint8_t(bytes[at])) << 24 | int(uint8_t(bytes[at + 1])) << 16
			| int(uint8_t(bytes[at + 2])) << 8 | int(uint8_t(bytes[at + 3]));
	};
	*width = big(16);
	*height = big(20);
	return true;
}

// One install for the whole program: installing takes a few seconds.
class InstallTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		// The outcome is only stored here; SetUp asserts it before each test, so a failed install
		// shows its own output instead of a string of missing files.
		sPrefix = testlib::MakeScratchDir("install prefix");
		desktop::Run run = RunCommand({NW_CMAKE, "--install", NW_BUILD_DIR, "--prefix", sPrefix});
		sInstalled = run.status == 0;
		sInstallOutput = run.output;
	}

	void SetUp() override { ASSERT_TRUE(sInstalled) << sInstallOutput; }

	static std::string Tree(const std::string& relative) { return sPrefix + "/lib/nookwrangler/" + relative; }

	static std::string sPrefix, sInstallOutput;
	static bool sInstalled;
};

std::string InstallTest::sPrefix, InstallTest::sInstallOutput;
bool InstallTest::sInstalled = false;

TEST_F(InstallTest, LaysThePlatformOutLikeABuildTree)
{
	for (const char* file : {"bin/Nookwrangler", "bin/copyattr", "bin/hey", "bin/UrlHandler",
			 "lib/libbe.so", "lib/libbe_x11.so"})
		EXPECT_EQ(access(Tree(file).c_str(), F_OK), 0) << file;
#ifdef NW_HAVE_TRACKER
	EXPECT_EQ(access(Tree("bin/Tracker").c_str(), X_OK), 0);
#endif
	// Both sides are resolved because either may be a link. The existence check on
	// bin/Nookwrangler above matters here, since two unresolvable paths would both be empty and
	// compare equal.
	EXPECT_EQ(Resolved(Tree("lib/add-ons/Tracker/Nookwrangler")), Resolved(Tree("bin/Nookwrangler")))
		<< "the Tracker's add-on is the application's own image";
	EXPECT_EQ(Resolved(sPrefix + "/bin/nookwrangler"), Resolved(Tree("bin/Nookwrangler")));
	EXPECT_EQ(access((sPrefix + "/bin/nookwrangler-integrate").c_str(), X_OK), 0);

	// Nothing installed points back into the build tree.
	for (const char* file : {"bin/Nookwrangler", "bin/copyattr", "lib/libbe.so", "lib/libbe_x11.so"}) {
		// The dynamic section holds the library search paths, where a leftover build folder would
		// show up.
		std::string dynamic = RunCommand({"readelf", "-d", Tree(file)}).output;
		EXPECT_EQ(dynamic.find(NW_BUILD_DIR), std::string::npos) << file << "\n" << dynamic;
	}
}

TEST_F(InstallTest, TheDesktopEntryValidatesAndNamesTheInstalledCommand)
{
	std::string entry = sPrefix + "/share/applications/" + kIconName + ".desktop";
	auto groups = desktop::ParseKeyFile(ReadFile(entry));
	auto& keys = groups["Desktop Entry"];
	EXPECT_EQ(keys["Type"], "Application");
	EXPECT_EQ(keys["MimeType"], "inode/directory;");
	EXPECT_EQ(keys["Icon"], kIconName);
	// Expanding the value tests its quoting as well as its text: "/a b" must arrive as one
	// argument, and the prefix must survive as part of a single word.
	EXPECT_EQ(desktop::ExpandDesktopExec(keys["Exec"], {"/a b", "/c"}),
		(std::vector<std::string>{sPrefix + "/bin/nookwrangler", "/a b", "/c"}));
	if (!testlib::HaveTool("desktop-file-validate"))
		TESTLIB_MISSING_TOOL("desktop-file-validate (desktop-file-utils) is missing");
	desktop::Run check = RunCommand({"desktop-file-validate", entry});
	EXPECT_EQ(check.status, 0) << check.output;
	EXPECT_EQ(check.output, "");
}

TEST_F(InstallTest, IconsComeInEveryThemeSize)
{
	for (int size : {16, 32, 48, 64, 128, 256}) {
		std::string dimension = std::to_string(size) + "x" + std::to_string(size);
		std::string png = sPrefix + "/share/icons/hicolor/" + dimension + "/apps/" + kIconName + ".png";
		int width = 0, height = 0;
		// The size is read from the picture itself, so a 16-pixel image filed under 32x32 fails.
		ASSERT_TRUE(PngSize(png, &width, &height)) << png;
		EXPECT_EQ(width, size);
		EXPECT_EQ(height, size);
	}
}

TEST_F(InstallTest, TheInstalledCommandStartsFromTheInstalledTree)
{
	std::string error;
	if (!testlib::StartXvfb(&error))
		TESTLIB_MISSING_TOOL("no X server: " + error);
	std::string home = testlib::MakeScratchDir("installed-home");
	// A template, so that the application comes straight to its window.
	ASSERT_EQ(RunCommand({"mkdir", "-p", home + "/.config/Quorvex/Nookwrangler/Templates/Plain"}).status, 0);
	// With the XDG variables removed, the configuration folder falls back to .config under the
	// scratch home, where the template was just made.
	std::map<std::string, std::string> environment = {{"HOME", home}, {"XDG_CONFIG_HOME", "-"},
		{"XDG_DATA_HOME", "-"}, {"PATH", "/usr/bin:/bin"}};

	// RunCommand returns only after its command has ended, but this one must stay up while its
	// window and memory map are examined, so the test forks for itself.
	pid_t child = fork();
	if (child == 0) {
		for (const auto& [name, value] : environment)
			value == "-" ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
		std::string command = sPrefix + "/bin/nookwrangler";
		execl(command.c_str(), command.c_str(), (char*)nullptr);
		_exit(127);
	}
	std::string maps = "/proc/" + std::to_string(child) + "/maps";
	bool windowShown = testlib::WaitUntil([&] {
		// The anchors demand the exact title, so a window whose title merely contains the name
		// does not count.
		return !testlib::CommandOutput("xdotool search --onlyvisible --name '^Nookwrangler$'").empty();
	});
	// Must be read before the quit request, because the maps file is gone once the process has
	// ended.
	std::string mapped = ReadFile(maps);
	std::map<std::string, std::string> heyEnvironment = environment;
	desktop::Run quit = RunCommand({Tree("bin/hey"), "application/x-vnd.quorvex-nookwrangler", "quit"},
		heyEnvironment);
	// The child is reaped, by force if need be, before any expectation is checked, so a failing
	// test leaves no application running.
	int status = -1;
	bool ended = testlib::WaitForExit(child, &status);
	if (!ended)
		kill(child, SIGKILL), waitpid(child, &status, 0);

	EXPECT_TRUE(windowShown) << "the settings window did not appear";
	// The kernel lists mapped files by their real paths, hence the resolved name on this side.
	EXPECT_NE(mapped.find(Resolved(Tree("lib/libbe.so"))), std::string::npos)
		<< "libbe is not the installed one";
	EXPECT_EQ(mapped.find(std::string(NW_BUILD_DIR) + "/lib/"), std::string::npos);
	EXPECT_TRUE(ended) << "it did not quit on hey's request: " << quit.output;
	// A child that had to be killed ended by a signal, so WIFEXITED is false and this fails too.
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(InstallTest, UninstallRemovesExactlyWhatWasInstalled)
{
	// Uses a prefix of its own, because removing the shared one would break the other tests of
	// this suite.
	std::string prefix = testlib::MakeScratchDir("uninstall prefix");
	std::string mine = prefix + "/share/applications/users-own.desktop";
	ASSERT_EQ(RunCommand({"mkdir", "-p", prefix + "/share/applications"}).status, 0);
	desktop::WriteFile(mine, "[Desktop Entry]\n");
	ASSERT_EQ(RunCommand({NW_CMAKE, "--install", NW_BUILD_DIR, "--prefix", prefix}).status, 0);
	// The script is told only the build tree, not which prefix to clear.
	desktop::Run run = RunCommand({std::string(BE_SOURCE_DIR) + "/scripts/uninstall", NW_BUILD_DIR});
	ASSERT_EQ(run.status, 0) << run.output;

	std::string left = RunCommand({"find", prefix, "-mindepth", "1"}).output;
	// find prints a folder before its contents, and each level here holds one entry, so the order
	// of the lines is fixed.
	EXPECT_EQ(left, prefix + "/share\n" + prefix + "/share/applications\n" + mine + "\n")
		<< "only the user's own file and the folders holding it stay";
}

TEST_F(InstallTest, TheDebianPackageHoldsTheSameTreeUnderUsr)
{
	if (!testlib::HaveTool("dpkg-deb") || !testlib::HaveTool("dpkg-shlibdeps"))
		TESTLIB_MISSING_TOOL("dpkg-deb or dpkg-shlibdeps (dpkg-dev) is missing");
	// Packaging takes the tree as built: cpack's preinstall step building
	// every target first relinked libbe under the tests running meanwhile.
	std::string preinstall = RunCommand({"make", "-C", NW_BUILD_DIR, "-n", "preinstall"}).output;
	EXPECT_EQ(preinstall.find("Built target"), std::string::npos)
		<< "packaging builds the tree first:\n" << preinstall.substr(0, 2000);
	std::string out = testlib::MakeScratchDir("package");
	desktop::Run pack = RunCommand({NW_CPACK, "-G", "DEB", "-B", out, "--config",
		std::string(NW_BUILD_DIR) + "/CPackConfig.cmake"});
	ASSERT_EQ(pack.status, 0) << pack.output;
	// The shell is there to expand the pattern; the path is usable only if exactly one package
	// matches.
	std::string deb = RunCommand({"sh", "-c", "ls '" + out + "'/*.deb"}).output;
	ASSERT_FALSE(deb.empty()) << pack.output;
	// Drops the newline that ls prints after the name.
	deb.pop_back();
	std::string contents = RunCommand({"dpkg-deb", "-c", deb}).output;
	for (const char* path : {"./usr/lib/nookwrangler/bin/Nookwrangler", "./usr/lib/nookwrangler/lib/libbe.so",
			 "./usr/lib/nookwrangler/lib/add-ons/Tracker/Nookwrangler", "./usr/bin/nookwrangler",
			 "./usr/share/applications/example.quorvex.Nookwrangler.desktop",
			 "./usr/share/icons/hicolor/256x256/apps/example.quorvex.Nookwrangler.png"})
		EXPECT_NE(contents.find(path), std::string::npos) << path << "\n" << contents;
	std::string control = RunCommand({"dpkg-deb", "-f", deb, "Depends"}).output;
	EXPECT_NE(control.find("libc6"), std::string::npos) << control;
	// Streams the package's files through tar to standard output, so nothing is unpacked or
	// installed.
	std::string entry = RunCommand({"sh", "-c", "dpkg-deb --fsys-tarfile '" + deb
		+ "' | tar -xO ./usr/share/applications/example.quorvex.Nookwrangler.desktop"}).output;
	// The entry must name the command under /usr, where the package puts it, and not under a
	// staging folder or another prefix.
	EXPECT_NE(entry.find("Exec=\"/usr/bin/nookwrangler\" %F"), std::string::npos) << entry;
}

} // namespace
