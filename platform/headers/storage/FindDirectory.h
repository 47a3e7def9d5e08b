// FindDirectory.h - the well-known folders.
//
// On Linux the kinds map onto the XDG base directories and the usual
// folders of the file system hierarchy; the platform's own folders
// (B_BEOS_*) lie relative to where libbe is installed. See
// kits/storage/FindDirectory.cpp for the table.
#ifndef _FIND_DIRECTORY_H
#define _FIND_DIRECTORY_H

#include <SupportDefs.h>

typedef enum {
	B_DESKTOP_DIRECTORY = 0,
	B_TRASH_DIRECTORY,

	B_BEOS_DIRECTORY = 1000,
	B_BEOS_SYSTEM_DIRECTORY,
	B_BEOS_ADDONS_DIRECTORY,
	B_BEOS_BOOT_DIRECTORY,
	B_BEOS_FONTS_DIRECTORY,
	B_BEOS_LIB_DIRECTORY,
	B_BEOS_SERVERS_DIRECTORY,
	B_BEOS_APPS_DIRECTORY,
	B_BEOS_BIN_DIRECTORY,
	B_BEOS_ETC_DIRECTORY,
	B_BEOS_DOCUMENTATION_DIRECTORY,
	B_BEOS_PREFERENCES_DIRECTORY,

	B_COMMON_DIRECTORY = 2000,
	B_COMMON_SYSTEM_DIRECTORY,
	B_COMMON_ADDONS_DIRECTORY,
	B_COMMON_BOOT_DIRECTORY,
	B_COMMON_FONTS_DIRECTORY,
	B_COMMON_LIB_DIRECTORY,
	B_COMMON_SERVERS_DIRECTORY,
	B_COMMON_BIN_DIRECTORY,
	B_COMMON_ETC_DIRECTORY,
	B_COMMON_DOCUMENTATION_DIRECTORY,
	B_COMMON_SETTINGS_DIRECTORY,
	B_COMMON_DEVELOP_DIRECTORY,
	B_COMMON_LOG_DIRECTORY,
	B_COMMON_SPOOL_DIRECTORY,
	B_COMMON_TEMP_DIRECTORY,
	B_COMMON_VAR_DIRECTORY,

	B_USER_DIRECTORY = 3000,
	B_USER_CONFIG_DIRECTORY,
	B_USER_ADDONS_DIRECTORY,
	B_USER_BOOT_DIRECTORY,
	B_USER_FONTS_DIRECTORY,
	B_USER_LIB_DIRECTORY,
	B_USER_SETTINGS_DIRECTORY,
	B_USER_DESKBAR_DIRECTORY,

	B_APPS_DIRECTORY = 4000,
	B_PREFERENCES_DIRECTORY,
	B_UTILITIES_DIRECTORY
} directory_which;

#ifdef __cplusplus
extern "C" {
#endif

// The path into returnedPath (pathLength bytes). volume is a device
// number, or (dev_t)-1 for the boot volume. B_BAD_VALUE for an unknown kind,
// B_NAME_TOO_LONG when the path does not fit.
status_t find_directory(directory_which which, dev_t volume, bool createIt,
	char* returnedPath, int32 pathLength);

#ifdef __cplusplus
}

class BPath;
class BVolume;

// The folder is made (with any missing parents) only when createIt is set,
// but for the user's base folders (B_USER_SETTINGS_DIRECTORY,
// B_USER_CONFIG_DIRECTORY, B_USER_ADDONS_DIRECTORY), which always exist.
status_t find_directory(directory_which which, BPath* path, bool createIt = false,
	BVolume* volume = NULL);
#endif

#endif // _FIND_DIRECTORY_H
