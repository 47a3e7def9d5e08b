// The platform's commands (copyattr, hey, the Tracker ...) live in its bin
// folder; applications run them by name through the shell, as on BeOS,
// where that folder is always on the search path.
#ifndef APP_COMMAND_PATH_H
#define APP_COMMAND_PATH_H

namespace be::app {

// Puts find_directory(B_BEOS_BIN_DIRECTORY) first on PATH unless it is on
// it already; the rest of PATH is kept as it is.
void put_platform_bin_on_path();

} // namespace be::app

#endif
