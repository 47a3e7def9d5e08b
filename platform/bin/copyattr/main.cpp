// copyattr - copies attributes, and with -d the data too.
//
//   copyattr [-d] [-r] [-v] [-n NAME]... SOURCE... TARGET
//
// Without -d, the attributes of SOURCE are copied onto the existing
// TARGET. With -d, TARGET becomes a copy of SOURCE with its data and all
// its attributes (folders need -r); with several sources, or a TARGET that
// is an existing folder, the copies are made inside it. A TARGET that is
// the SOURCE itself is refused ("are the same file"), as cp refuses it.
#include "Copier.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
	"usage: copyattr [-d] [-r] [-v] [-n NAME]... SOURCE... TARGET\n"
	"Copies the attributes of SOURCE onto TARGET.\n"
	"  -d       copy the data too: TARGET becomes a copy of SOURCE\n"
	"           (inside TARGET when that is a folder or there are several sources)\n"
	"  -r       copy folders with their contents (with -d)\n"
	"  -n NAME  copy only the attribute NAME (may be repeated)\n"
	"  -v       name each node as it is copied\n"
	"  -h       show this help\n";

int usage_error(const char* message)
{
	fprintf(stderr, "copyattr: %s\n%s", message, kUsage);
	return 2;
}

std::string leaf_of(const std::string& path)
{
	std::string trimmed = path;
	while (trimmed.size() > 1 && trimmed.back() == '/')
		trimmed.pop_back();
	size_t slash = trimmed.find_last_of('/');
	return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string folder_of(const std::string& path)
{
	std::string trimmed = path;
	while (trimmed.size() > 1 && trimmed.back() == '/')
		trimmed.pop_back();
	size_t slash = trimmed.find_last_of('/');
	if (slash == std::string::npos)
		return ".";
	return slash == 0 ? "/" : trimmed.substr(0, slash);
}

std::string resolved(const std::string& path)
{
	char buffer[PATH_MAX];
	return realpath(path.c_str(), buffer) != NULL ? buffer : "";
}

// Whether target would lie inside the folder source (or be it).
bool inside_itself(const std::string& source, const std::string& target)
{
	struct stat st;
	if (lstat(source.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
		return false;
	std::string from = resolved(source);
	std::string into = resolved(folder_of(target));
	if (from.empty() || into.empty())
		return false;
	if (into == from)
		return true;
	if (from != "/")
		from += '/';
	return into.compare(0, from.size(), from) == 0;
}

bool is_folder(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

int main(int argc, char** argv)
{
	CopyOptions options;
	int option;
	while ((option = getopt(argc, argv, "+drvn:h")) != -1) {
		switch (option) {
			case 'd': options.data = true; break;
			case 'r': options.recursive = true; break;
			case 'v': options.verbose = true; break;
			case 'n': options.names.push_back(optarg); break;
			case 'h': fputs(kUsage, stdout); return 0;
			default: return usage_error("unknown option");
		}
	}
	std::vector<std::string> sources(argv + optind, argv + argc);
	if (sources.size() < 2)
		return usage_error("a source and a target are needed");
	std::string target = sources.back();
	sources.pop_back();
	for (const std::string& name : options.names) {
		if (name.empty())
			return usage_error("an attribute name cannot be empty");
	}

	// Modes and times are copied exactly; the umask must not trim them.
	umask(0);
	Copier copier(options);
	bool intoFolder = sources.size() > 1 || (options.data && is_folder(target));
	if (intoFolder && !is_folder(target)) {
		copier.Fail(target, "cannot copy several sources into", ENOTDIR);
		return 1;
	}
	for (const std::string& source : sources) {
		std::string destination = intoFolder
			? (target.back() == '/' ? target : target + "/") + leaf_of(source)
			: target;
		if (!options.data) {
			copier.CopyAttributes(source, destination);
			continue;
		}
		struct stat st;
		if (lstat(source.c_str(), &st) != 0) {
			copier.Fail(source, "cannot copy", errno);
			continue;
		}
		if (inside_itself(source, destination)) {
			copier.Fail(source, "cannot copy a folder into itself:", 0);
			continue;
		}
		copier.CopyTree(source, destination);
	}
	return copier.Finish() ? 0 : 1;
}
