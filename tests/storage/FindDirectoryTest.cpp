// find_directory: every kind the product checks, read from the environment
// at call time, created only when asked, but for the user's base folders.
#include <Directory.h>
#include <Entry.h>
#include <FindDirectory.h>
#include <Path.h>

#include <gtest/gtest.h>

#include "ScratchHome.h"
#include "StorageTestSupport.h"

#include <stdlib.h>

#include <map>
#include <string>

using namespace storage_test;

namespace {

// These 40 kinds lead to 37 different paths; a new kind that shares a path with another changes
// the count in the test below.
const directory_which kCheckedKinds[] = {
	B_DESKTOP_DIRECTORY, B_TRASH_DIRECTORY, B_APPS_DIRECTORY, B_PREFERENCES_DIRECTORY,
	B_BEOS_DIRECTORY, B_BEOS_SYSTEM_DIRECTORY, B_BEOS_ADDONS_DIRECTORY,
	B_BEOS_BOOT_DIRECTORY, B_BEOS_FONTS_DIRECTORY, B_BEOS_LIB_DIRECTORY,
	B_BEOS_SERVERS_DIRECTORY, B_BEOS_APPS_DIRECTORY, B_BEOS_BIN_DIRECTORY,
	B_BEOS_ETC_DIRECTORY, B_BEOS_DOCUMENTATION_DIRECTORY, B_BEOS_PREFERENCES_DIRECTORY,
	B_COMMON_DIRECTORY, B_COMMON_SYSTEM_DIRECTORY, B_COMMON_ADDONS_DIRECTORY,
	B_COMMON_BOOT_DIRECTORY, B_COMMON_FONTS_DIRECTORY, B_COMMON_LIB_DIRECTORY,
	B_COMMON_SERVERS_DIRECTORY, B_COMMON_BIN_DIRECTORY, B_COMMON_ETC_DIRECTORY,
	B_COMMON_DOCUMENTATION_DIRECTORY, B_COMMON_SETTINGS_DIRECTORY,
	B_COMMON_DEVELOP_DIRECTORY, B_COMMON_LOG_DIRECTORY, B_COMMON_SPOOL_DIRECTORY,
	B_COMMON_TEMP_DIRECTORY, B_COMMON_VAR_DIRECTORY, B_USER_DIRECTORY,
	B_USER_CONFIG_DIRECTORY, B_USER_ADDONS_DIRECTORY, B_USER_BOOT_DIRECTORY,
	B_USER_FONTS_DIRECTORY, B_USER_LIB_DIRECTORY, B_USER_SETTINGS_DIRECTORY,
	B_USER_DESKBAR_DIRECTORY,
};

// Returns an error as text, so that a failed comparison shows the status code. Such text does not
// start with a slash and cannot be mistaken for a path. It uses the default arguments, which ask
// for no folder to be made.
std::string Find(directory_which which)
{
	BPath path;
	status_t status = find_directory(which, &path);
	return status == B_OK ? path.Path() : "error " + std::to_string(status);
}

// Points HOME and the XDG folders somewhere new for one test.
class FindDirectoryTest : public ::testing::Test {
protected:
	// The folders "cfg" and "data" are named here but not made, so a test that writes into one has
	// to make it first. XDG_CONFIG_DIRS is cleared so that the tests see the default, /etc/xdg.
	void SetUp() override
	{
		fHome = testlib::MakeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
		for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS"}) {
			const char* value = getenv(name);
			// An unset variable and an empty one are both kept as an empty string, and TearDown
			// unsets both.
			fSaved[name] = value != NULL ? value : "";
		}
		setenv("HOME", fHome.c_str(), 1);
		setenv("XDG_CONFIG_HOME", (fHome + "/cfg").c_str(), 1);
		setenv("XDG_DATA_HOME", (fHome + "/data").c_str(), 1);
		unsetenv("XDG_CONFIG_DIRS");
	}
	void TearDown() override
	{
		// The environment belongs to the whole process, so values left behind would reach the
		// tests that run after this one.
		for (const auto& [name, value] : fSaved) {
			if (value.empty())
				unsetenv(name.c_str());
			else
				setenv(name.c_str(), value.c_str(), 1);
		}
	}
	std::string fHome;
	std::map<std::string, std::string> fSaved;
};

TEST_F(FindDirectoryTest, EveryCheckedKindHasAnAbsolutePath)
{
	std::map<std::string, directory_which> owners;
	for (directory_which which : kCheckedKinds) {
		BPath path;
		ASSERT_EQ(B_OK, find_directory(which, &path, false, NULL)) << which;
		ASSERT_EQ('/', path.Path()[0]) << which;
		char buffer[B_PATH_NAME_LENGTH];
		// The form that fills a character buffer must agree with the one that fills a BPath.
		ASSERT_EQ(B_OK, find_directory(which, -1, false, buffer, sizeof(buffer))) << which;
		EXPECT_STREQ(path.Path(), buffer) << which;
		// emplace keeps the first kind for a path and ignores later ones, so the size of the map
		// is the number of different paths.
		owners.emplace(path.Path(), which);
	}
	// Shared on purpose: config and settings, the two bin folders, and the
	// preferences folders; the other 36 kinds are all apart.
	EXPECT_EQ(Find(B_USER_CONFIG_DIRECTORY), Find(B_USER_SETTINGS_DIRECTORY));
	EXPECT_EQ(Find(B_BEOS_SYSTEM_DIRECTORY), Find(B_BEOS_BIN_DIRECTORY));
	EXPECT_EQ(Find(B_BEOS_PREFERENCES_DIRECTORY), Find(B_PREFERENCES_DIRECTORY));
	// Three pairs share a path, and each takes one off the count: 40 - 3 = 37.
	EXPECT_EQ(sizeof(kCheckedKinds) / sizeof(kCheckedKinds[0]) - 3, owners.size());

	BPath unknown;
	// A value outside the known kinds is refused and gets no default path.
	EXPECT_EQ(B_BAD_VALUE, find_directory(directory_which(12345), &unknown));
}

TEST_F(FindDirectoryTest, UserFoldersFollowTheEnvironmentAtCallTime)
{
	// The expected paths show which variable leads where: settings and autostart follow
	// XDG_CONFIG_HOME, while add-ons, fonts, applications and Trash follow XDG_DATA_HOME. The lib
	// folder hangs on HOME alone.
	const struct {
		directory_which which;
		std::string expected;
	} cases[] = {
		{B_USER_DIRECTORY, fHome},
		{B_USER_CONFIG_DIRECTORY, fHome + "/cfg"},
		{B_USER_SETTINGS_DIRECTORY, fHome + "/cfg"},
		{B_USER_BOOT_DIRECTORY, fHome + "/cfg/autostart"},
		{B_USER_ADDONS_DIRECTORY, fHome + "/data/be/add-ons"},
		{B_USER_FONTS_DIRECTORY, fHome + "/data/fonts"},
		{B_USER_DESKBAR_DIRECTORY, fHome + "/data/applications"},
		{B_USER_LIB_DIRECTORY, fHome + "/.local/lib"},
		{B_TRASH_DIRECTORY, fHome + "/data/Trash/files"},
		{B_DESKTOP_DIRECTORY, fHome + "/Desktop"},
		{B_COMMON_SETTINGS_DIRECTORY, "/etc/xdg"},
		{B_COMMON_TEMP_DIRECTORY, "/tmp"},
		{B_COMMON_LOG_DIRECTORY, "/var/log"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.expected, Find(c.which)) << c.which;

	// Unset or relative values fall back to the defaults under HOME.
	setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
	unsetenv("XDG_DATA_HOME");
	// Of a list separated by colons, the first folder is taken.
	setenv("XDG_CONFIG_DIRS", "/opt/xdg:/etc/xdg", 1);
	// The variables changed after the calls above in the same process, so a path kept from an
	// earlier call would fail here.
	EXPECT_EQ(fHome + "/.config", Find(B_USER_SETTINGS_DIRECTORY));
	EXPECT_EQ(fHome + "/.local/share/Trash/files", Find(B_TRASH_DIRECTORY));
	EXPECT_EQ("/opt/xdg", Find(B_COMMON_SETTINGS_DIRECTORY));
}

TEST_F(FindDirectoryTest, DesktopComesFromUserDirs)
{
	// WriteFile below needs this folder, since SetUp only names it.
	mkdir((fHome + "/cfg").c_str(), 0700);
	// In order: $HOME is expanded, a comment line is skipped and a space kept, a relative path is
	// refused, and a file without the desktop key gives the default.
	const struct {
		const char* line;
		std::string expected;
	} cases[] = {
		{"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", fHome + "/Schreibtisch"},
		{"# comment\nXDG_DESKTOP_DIR=\"/srv/desk top\"\n", "/srv/desk top"},
		{"XDG_DESKTOP_DIR=\"relative\"\n", fHome + "/Desktop"},
		{"XDG_MUSIC_DIR=\"$HOME/Music\"\n", fHome + "/Desktop"},
	};
	for (const auto& c : cases) {
		// The file is replaced on each turn, so it has to be read anew at each call.
		WriteFile(fHome + "/cfg/user-dirs.dirs", c.line);
		EXPECT_EQ(c.expected, Find(B_DESKTOP_DIRECTORY)) << c.line;
	}
}

TEST_F(FindDirectoryTest, CreatesOnlyWhenAsked)
{
	// None of these four is a base folder of the user, so asking for their paths must leave the
	// disk as it was.
	std::string trash = Find(B_TRASH_DIRECTORY);
	std::string fonts = Find(B_USER_FONTS_DIRECTORY);
	std::string boot = Find(B_USER_BOOT_DIRECTORY);
	std::string desktop = Find(B_DESKTOP_DIRECTORY);
	for (const std::string& folder : {trash, fonts, boot, desktop})
		EXPECT_FALSE(Exists(folder)) << folder << ": asking creates nothing";

	BPath path;
	// The third argument asks for the folder to be made. Its parents "data" and "data/Trash" do
	// not exist yet and are made along with it.
	ASSERT_EQ(B_OK, find_directory(B_TRASH_DIRECTORY, &path, true));
	struct stat st;
	ASSERT_EQ(0, stat(trash.c_str(), &st));
	EXPECT_TRUE(S_ISDIR(st.st_mode));
	EXPECT_EQ(0700u, st.st_mode & 0777);
	ASSERT_EQ(0, stat((fHome + "/data/Trash").c_str(), &st));
	EXPECT_EQ(0700u, st.st_mode & 0777) << "the parents made are private too";
}

// As on BeOS, the user's settings, config and add-ons folders are always
// there: a new account on Linux has no ~/.config until some program makes
// it, and a program must not fail to save its settings for that.
TEST_F(FindDirectoryTest, TheUsersBaseFoldersAlwaysExist)
{
	unsetenv("XDG_CONFIG_HOME");
	unsetenv("XDG_DATA_HOME");
	// Checks the starting point: SetUp pointed the settings at "cfg", so nothing has made
	// ~/.config so far.
	ASSERT_FALSE(Exists(fHome + "/.config"));
	const struct {
		directory_which which;
		std::string path;
	} cases[] = {
		{B_USER_SETTINGS_DIRECTORY, fHome + "/.config"},
		{B_USER_CONFIG_DIRECTORY, fHome + "/.config"},
		{B_USER_ADDONS_DIRECTORY, fHome + "/.local/share/be/add-ons"},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(c.path, Find(c.which));
		// Walks up by cutting the last part off the path: add-ons, be, share and .local are
		// checked in turn, and the loop stops at the home folder. It ends because every path in
		// the table starts with fHome.
		for (std::string folder = c.path; folder != fHome; folder.erase(folder.rfind('/'))) {
			struct stat st;
			ASSERT_EQ(0, stat(folder.c_str(), &st)) << folder;
			EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
			// The mask 07777 takes in the setuid, setgid and sticky bits too, so none of them may
			// be set either.
			EXPECT_EQ(0700u, st.st_mode & 07777) << folder << " is made for its user alone";
		}
	}
	EXPECT_FALSE(Exists(fHome + "/.config/autostart")) << "only the base folders";
	EXPECT_FALSE(Exists(fHome + "/.local/share/fonts"));

	ASSERT_EQ(0, chmod((fHome + "/.config").c_str(), 0755));
	// Called for its effect on the disk: a folder that is already there must not be set back to
	// 0700.
	Find(B_USER_SETTINGS_DIRECTORY);
	struct stat st;
	ASSERT_EQ(0, stat((fHome + "/.config").c_str(), &st));
	EXPECT_EQ(0755u, st.st_mode & 07777) << "a folder that exists keeps its mode";

	// A home where nothing can be made still gives the paths.
	setenv("HOME", "/proc/no-such-home", 1);
	// Folders cannot be made under /proc, so making the base folder fails, and that failure must
	// not turn the answer into an error.
	EXPECT_EQ("/proc/no-such-home/.config", Find(B_USER_SETTINGS_DIRECTORY));
}

TEST_F(FindDirectoryTest, PlatformFoldersLieBesideLibbe)
{
	// In the build tree libbe is build/lib/libbe.so and programs build/bin.
	std::string bin = BE_BUILD_BIN_DIR;
	// Cuts off the last part, so that a path ending in build/bin leaves the one ending in build.
	std::string prefix = bin.substr(0, bin.rfind('/'));
	EXPECT_EQ(bin, Find(B_BEOS_SYSTEM_DIRECTORY));
	EXPECT_EQ(bin, Find(B_BEOS_BIN_DIRECTORY));
	EXPECT_EQ(prefix, Find(B_BEOS_DIRECTORY));
	EXPECT_EQ(prefix + "/lib", Find(B_BEOS_LIB_DIRECTORY));
	EXPECT_EQ(prefix + "/lib/add-ons", Find(B_BEOS_ADDONS_DIRECTORY));
	// Needs copyattr to be built already; it shows that the path leads to the real programs and is
	// not just well formed.
	EXPECT_TRUE(Exists(Find(B_BEOS_BIN_DIRECTORY) + "/copyattr"));
}

TEST_F(FindDirectoryTest, TheProductsFolderCheckSeesTheseFolders)
{
	// The product compares a folder's ref with the ref of the path given
	// here, not following links: the Desktop, once made, must match.
	BPath desktop;
	// Made first and then asked for again without creating, so the second call has to give the
	// path of the folder that now exists.
	ASSERT_EQ(B_OK, find_directory(B_DESKTOP_DIRECTORY, &desktop, true));
	ASSERT_EQ(B_OK, find_directory(B_DESKTOP_DIRECTORY, &desktop));
	entry_ref fromFind, fromFolder;
	ASSERT_EQ(B_OK, BEntry(desktop.Path()).GetRef(&fromFind));
	BDirectory home(fHome.c_str());
	BEntry entry;
	// Reaches the same folder from its parent by name. Both refs must agree on device, folder
	// inode and leaf.
	ASSERT_EQ(B_OK, home.FindEntry("Desktop", &entry));
	ASSERT_EQ(B_OK, entry.GetRef(&fromFolder));
	EXPECT_EQ(fromFind, fromFolder);

	char small[8];
	// The home path does not fit into 8 bytes with its null, and the call must fail rather than
	// hand back a shortened path.
	EXPECT_EQ(B_NAME_TOO_LONG, find_directory(B_USER_DIRECTORY, -1, false, small, sizeof(small)));
}

} // namespace
