// The user's folders as the XDG base-directory conventions define them.
#ifndef STORAGE_USER_FOLDERS_H
#define STORAGE_USER_FOLDERS_H

#include <string>

namespace be::storage {

// $HOME, else the home folder of the user's passwd entry. Read at each call.
std::string home_folder();

// The absolute value of the variable, else home_folder() + "/" + fallback;
// an empty or relative value is ignored, as the conventions require.
std::string xdg_folder(const char* variable, const char* fallback);

// XDG_DESKTOP_DIR from $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Desktop.
std::string desktop_folder();

} // namespace be::storage

#endif
