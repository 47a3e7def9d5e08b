// The well-known folders on Linux.
//
// | kinds | folder |
// |---|---|
// | B_DESKTOP_DIRECTORY | XDG_DESKTOP_DIR of user-dirs.dirs, else ~/Desktop |
// | B_TRASH_DIRECTORY | the freedesktop home trash's files/ ($XDG_DATA_HOME/Trash/files); on another volume its $topdir/.Trash/$uid/files or $topdir/.Trash-$uid/files, as move_to_trash chooses |
// | B_BEOS_* | below <prefix>, where libbe lives in <prefix>/lib: the prefix itself, bin (system, bin), lib/add-ons, lib/boot, share/fonts, lib, lib/servers, apps, etc, share/doc, preferences |
// | B_COMMON_* | /usr/local and its sbin, lib/add-ons, lib/boot, share/fonts, lib, lib/servers, bin, share/doc, include (develop); /etc; the first of $XDG_CONFIG_DIRS (default /etc/xdg) for settings; /var/log, /var/spool, /tmp, /var |
// | B_USER_DIRECTORY | $HOME |
// | B_USER_CONFIG_DIRECTORY, B_USER_SETTINGS_DIRECTORY | $XDG_CONFIG_HOME |
// | B_USER_ADDONS_DIRECTORY | $XDG_DATA_HOME/be/add-ons |
// | B_USER_BOOT_DIRECTORY | $XDG_CONFIG_HOME/autostart |
// | B_USER_FONTS_DIRECTORY | $XDG_DATA_HOME/fonts |
// | B_USER_LIB_DIRECTORY | ~/.local/lib |
// | B_USER_DESKBAR_DIRECTORY | $XDG_DATA_HOME/applications |
// | B_APPS_DIRECTORY | /opt |
// | B_PREFERENCES_DIRECTORY | as B_BEOS_PREFERENCES_DIRECTORY |
// | B_UTILITIES_DIRECTORY | <prefix>/utilities |
//
// The user's base folders (settings, config, add-ons, and the data folder
// above the add-ons) always exist, as they do on BeOS: a new Linux account
// has no ~/.config until some program makes it, so they are made, 0700 as
// the XDG conventions ask, whenever they are asked for. A home where they
// cannot be made still gives their paths.
//
// Settings and config share $XDG_CONFIG_HOME: on Linux that folder is
// where every program keeps its settings, each in a folder of its own, so
// settings written under B_USER_SETTINGS_DIRECTORY sit where users and
// backup tools look for them. The boot folder is the desktop's autostart
// folder and the Deskbar folder its menu of applications, the nearest
// equivalents. B_PREFERENCES_DIRECTORY held only links to the system's
// preference programs, so it is their folder. B_BEOS_SYSTEM_DIRECTORY and
// B_BEOS_BIN_DIRECTORY are both <prefix>/bin, since the platform's
// programs (the Tracker, copyattr) are found on PATH there.
#include <FindDirectory.h>

#include <Directory.h>
#include <Path.h>
#include <Volume.h>

#include "storage/TrashLocation.h"
#include "storage/UserFolders.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

using namespace be::storage;

namespace {

enum Base {
	kPrefix,
	kLibrary,
	kHome,
	kConfigHome,
	kDataHome,
	kDesktop,
	kTrash,
	kSystemConfig,
	kAbsolute
};

struct Folder {
	directory_which which;
	Base base;
	const char* path;  // below the base, or the absolute path
	bool personal;     // made 0700 when asked to create it
	bool always = false;  // made whenever it is asked for
};

const Folder kFolders[] = {
	{B_DESKTOP_DIRECTORY, kDesktop, "", true},
	{B_TRASH_DIRECTORY, kTrash, "", true},

	{B_BEOS_DIRECTORY, kPrefix, "", false},
	{B_BEOS_SYSTEM_DIRECTORY, kPrefix, "bin", false},
	{B_BEOS_ADDONS_DIRECTORY, kLibrary, "add-ons", false},
	{B_BEOS_BOOT_DIRECTORY, kLibrary, "boot", false},
	{B_BEOS_FONTS_DIRECTORY, kPrefix, "share/fonts", false},
	{B_BEOS_LIB_DIRECTORY, kLibrary, "", false},
	{B_BEOS_SERVERS_DIRECTORY, kLibrary, "servers", false},
	{B_BEOS_APPS_DIRECTORY, kPrefix, "apps", false},
	{B_BEOS_BIN_DIRECTORY, kPrefix, "bin", false},
	{B_BEOS_ETC_DIRECTORY, kPrefix, "etc", false},
	{B_BEOS_DOCUMENTATION_DIRECTORY, kPrefix, "share/doc", false},
	{B_BEOS_PREFERENCES_DIRECTORY, kPrefix, "preferences", false},

	{B_COMMON_DIRECTORY, kAbsolute, "/usr/local", false},
	{B_COMMON_SYSTEM_DIRECTORY, kAbsolute, "/usr/local/sbin", false},
	{B_COMMON_ADDONS_DIRECTORY, kAbsolute, "/usr/local/lib/add-ons", false},
	{B_COMMON_BOOT_DIRECTORY, kAbsolute, "/usr/local/lib/boot", false},
	{B_COMMON_FONTS_DIRECTORY, kAbsolute, "/usr/local/share/fonts", false},
	{B_COMMON_LIB_DIRECTORY, kAbsolute, "/usr/local/lib", false},
	{B_COMMON_SERVERS_DIRECTORY, kAbsolute, "/usr/local/lib/servers", false},
	{B_COMMON_BIN_DIRECTORY, kAbsolute, "/usr/local/bin", false},
	{B_COMMON_ETC_DIRECTORY, kAbsolute, "/etc", false},
	{B_COMMON_DOCUMENTATION_DIRECTORY, kAbsolute, "/usr/local/share/doc", false},
	{B_COMMON_SETTINGS_DIRECTORY, kSystemConfig, "", false},
	{B_COMMON_DEVELOP_DIRECTORY, kAbsolute, "/usr/local/include", false},
	{B_COMMON_LOG_DIRECTORY, kAbsolute, "/var/log", false},
	{B_COMMON_SPOOL_DIRECTORY, kAbsolute, "/var/spool", false},
	{B_COMMON_TEMP_DIRECTORY, kAbsolute, "/tmp", false},
	{B_COMMON_VAR_DIRECTORY, kAbsolute, "/var", false},

	{B_USER_DIRECTORY, kHome, "", true},
	{B_USER_CONFIG_DIRECTORY, kConfigHome, "", true, true},
	{B_USER_ADDONS_DIRECTORY, kDataHome, "be/add-ons", true, true},
	{B_USER_BOOT_DIRECTORY, kConfigHome, "autostart", true},
	{B_USER_FONTS_DIRECTORY, kDataHome, "fonts", true},
	{B_USER_LIB_DIRECTORY, kHome, ".local/lib", true},
	{B_USER_SETTINGS_DIRECTORY, kConfigHome, "", true, true},
	{B_USER_DESKBAR_DIRECTORY, kDataHome, "applications", true},

	{B_APPS_DIRECTORY, kAbsolute, "/opt", false},
	{B_PREFERENCES_DIRECTORY, kPrefix, "preferences", false},
	{B_UTILITIES_DIRECTORY, kPrefix, "utilities", false},
};

// The folder libbe was loaded from. A multiarch folder (lib/x86_64-linux-gnu)
// counts as part of the library folder; the prefix is above "lib". Found
// once: the library stays where it was loaded from, and resolving its path
// costs a readlink for each of its folders.
std::string find_library_folder()
{
	Dl_info info;
	char resolved[PATH_MAX];
	if (dladdr(reinterpret_cast<void*>(&find_library_folder), &info) == 0
		|| info.dli_fname == NULL || realpath(info.dli_fname, resolved) == NULL)
		return "/usr/lib";
	std::string path = resolved;
	return path.substr(0, path.find_last_of('/'));
}

const std::string& library_folder()
{
	static const std::string* folder = new std::string(find_library_folder());
	return *folder;
}

std::string parent_of(const std::string& path)
{
	size_t slash = path.find_last_of('/');
	return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string prefix_of(const std::string& library)
{
	std::string folder = library;
	std::string parent = parent_of(folder);
	if (folder.compare(folder.size() - 4, 4, "/lib") != 0
		&& parent.size() >= 4 && parent.compare(parent.size() - 4, 4, "/lib") == 0)
		folder = parent;
	return parent_of(folder);
}

std::string system_config_folder()
{
	const char* dirs = getenv("XDG_CONFIG_DIRS");
	if (dirs != NULL && dirs[0] == '/')
		return std::string(dirs, strcspn(dirs, ":"));
	return "/etc/xdg";
}

std::string home_trash_files()
{
	return be::storage::home_trash() + "/files";
}

// Another volume's trash, where move_to_trash puts that volume's entries.
std::string volume_trash(dev_t volume)
{
	TrashFolder trash;
	if (trash_for(volume, "", false, &trash) != B_OK)
		return home_trash_files();
	return trash.path + "/files";
}

std::string base_folder(Base base, dev_t volume, bool bootVolume)
{
	switch (base) {
		case kPrefix: return prefix_of(library_folder());
		case kLibrary: return library_folder();
		case kHome: return home_folder();
		case kConfigHome: return xdg_folder("XDG_CONFIG_HOME", ".config");
		case kDataHome: return xdg_folder("XDG_DATA_HOME", ".local/share");
		case kDesktop: return desktop_folder();
		case kTrash: return bootVolume ? home_trash_files() : volume_trash(volume);
		case kSystemConfig: return system_config_folder();
		case kAbsolute: return "";
	}
	return "";
}

bool is_boot_volume(dev_t volume)
{
	struct stat st;
	return volume == dev_t(-1) || stat(home_folder().c_str(), &st) != 0 || st.st_dev == volume;
}

std::string folder_path(const Folder& folder, dev_t volume)
{
	if (folder.base == kAbsolute)
		return folder.path;
	std::string path = base_folder(folder.base, volume, is_boot_volume(volume));
	if (folder.path[0] == '\0')
		return path;
	return path == "/" ? path + folder.path : path + "/" + folder.path;
}

} // namespace

extern "C" status_t find_directory(directory_which which, dev_t volume, bool createIt,
	char* returnedPath, int32 pathLength)
{
	if (returnedPath == NULL || pathLength <= 0)
		return B_BAD_VALUE;
	for (const Folder& folder : kFolders) {
		if (folder.which != which)
			continue;
		std::string path = folder_path(folder, volume);
		if (path.size() >= size_t(pathLength))
			return B_NAME_TOO_LONG;
		if (createIt || folder.always) {
			status_t status = create_directory(path.c_str(), folder.personal ? 0700 : 0755);
			if (status != B_OK && createIt)
				return status;
		}
		memcpy(returnedPath, path.c_str(), path.size() + 1);
		return B_OK;
	}
	return B_BAD_VALUE;
}

status_t find_directory(directory_which which, BPath* path, bool createIt, BVolume* volume)
{
	if (path == NULL)
		return B_BAD_VALUE;
	dev_t device = -1;
	if (volume != NULL) {
		if (volume->InitCheck() != B_OK)
			return B_BAD_VALUE;
		device = volume->Device();
	}
	char buffer[B_PATH_NAME_LENGTH];
	status_t status = find_directory(which, device, createIt, buffer, sizeof(buffer));
	if (status != B_OK)
		return status;
	return path->SetTo(buffer);
}
