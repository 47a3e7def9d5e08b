// What the Tracker tests ask of the files they made: whether an entry is
// there (links not followed) and a file's whole data.
#ifndef TESTS_TRACKER_FILE_CHECKS_H
#define TESTS_TRACKER_FILE_CHECKS_H

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tracker_test {

inline bool Exists(const std::string& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}

inline std::string FileText(const std::string& path)
{
	std::ifstream file(path);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

} // namespace tracker_test

#endif
