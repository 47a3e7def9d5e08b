/*
 * Works out the user's home, configuration and desktop folders from the environment, the passwd
 * entry and user-dirs.dirs. Environment values count only when absolute; otherwise the next source
 * is tried. Nothing is cached, so a changed environment shows at the next call.
 */
#include "storage/UserFolders.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace be::storage {

std::string home_folder()
{
	const char* home = getenv("HOME");
	if (home != nullptr && home[0] == '/')
		return home;
	struct passwd* entry = getpwuid(getuid());
	return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/";
}

std::string xdg_folder(const char* variable, const char* fallback)
{
	const char* value = getenv(variable);
	if (value != nullptr && value[0] == '/')
		return value;
	return home_folder() + "/" + fallback;
}

namespace {

// A value of user-dirs.dirs: "$HOME/..." or "/..." in double quotes, with
// backslash escapes.
bool parse_user_dir(const char* value, std::string* folder)
{
	if (*value++ != '"')
		return false;
	std::string text;
	for (; *value != '\0' && *value != '"'; value++) {
		// The escaped character is taken as it is, so \" does not end the value.
		if (*value == '\\' && value[1] != '\0')
			value++;
		text += *value;
	}
	if (*value != '"')
		return false;
	// Only a whole "$HOME" is replaced: "$HOMES/x" stays as written and is refused below for not
	// starting with a slash.
	if (text.compare(0, 5, "$HOME") == 0 && (text.size() == 5 || text[5] == '/'))
		text = home_folder() + text.substr(5);
	if (text.empty() || text[0] != '/')
		return false;
	*folder = text;
	return true;
}

} // namespace

std::string desktop_folder()
{
	std::string fallback = home_folder() + "/Desktop";
	std::string path = xdg_folder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs";
	FILE* file = fopen(path.c_str(), "re");
	if (file == nullptr)
		return fallback;
	std::string desktop = fallback;
	char line[4096];
	const char key[] = "XDG_DESKTOP_DIR=";
	while (fgets(line, sizeof(line), file) != nullptr) {
		char* start = line + strspn(line, " \t");
		// A value that does not parse leaves desktop alone, and the last valid line wins.
		if (strncmp(start, key, sizeof(key) - 1) == 0)
			parse_user_dir(start + sizeof(key) - 1, &desktop);
	}
	fclose(file);
	return desktop;
}

} // namespace be::storage
