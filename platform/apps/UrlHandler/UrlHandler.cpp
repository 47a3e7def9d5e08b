/*
 * Checks each address of the command line and launches the desktop's opener with it, one launch
 * per address. ArgvReceived runs before ReadyToRun, which quits, so the addresses are dealt with
 * by then. A refused or failed address sets fFailed but does not stop the ones after it; the flag
 * becomes the exit status.
 */
#include "UrlHandler.h"

#include "WebAddress.h"

#include <Debug.h>
#include <Entry.h>
#include <Roster.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kSignature[] = "application/x-vnd.Be.URL.http";
constexpr char kOpener[] = "xdg-open";

// The opener as the first absolute folder of PATH holds it; relative
// folders are passed over, since they depend on where we were started.
bool find_opener(std::string* path)
{
	const char* variable = getenv("PATH");
	std::string folders = variable != nullptr ? variable : "";
	size_t start = 0;
	// With <= the piece after a last colon is looked at too: "/bin:" gives "/bin", then an empty
	// folder at start 5, which is passed over. An empty PATH ends the same way, with nothing
	// found.
	while (start <= folders.size()) {
		size_t end = folders.find(':', start);
		if (end == std::string::npos)
			end = folders.size();
		std::string folder = folders.substr(start, end - start);
		start = end + 1;
		if (folder.empty() || folder[0] != '/')
			continue;
		std::string candidate = folder + "/" + kOpener;
		struct stat st;
		// Folders can pass the X_OK test as well, hence the check for a regular file.
		if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)
			&& access(candidate.c_str(), X_OK) == 0) {
			*path = candidate;
			return true;
		}
	}
	return false;
}

} // namespace

UrlHandler::UrlHandler()
	: BApplication(kSignature)
{
}

void UrlHandler::ArgvReceived(int32 argc, char** argv)
{
	for (int32 i = 1; i < argc; i++)
		Open(argv[i]);
}

// Everything to do came before this: the launch messages precede it.
void UrlHandler::ReadyToRun()
{
	Quit();
}

void UrlHandler::Open(const char* url)
{
	if (!is_web_address(url)) {
		// The refused text may hold control bytes, so it is shown escaped.
		_debugPrintf("UrlHandler: refused \"%s\": not an http or https address\n",
			printable(url).c_str());
		fFailed = true;
		return;
	}
	std::string opener;
	entry_ref ref;
	if (!find_opener(&opener) || get_ref_for_path(opener.c_str(), &ref) != B_OK) {
		fprintf(stderr, "UrlHandler: cannot open %s: no %s found on PATH\n",
			printable(url).c_str(), kOpener);
		fFailed = true;
		return;
	}
	const char* arguments[] = { url };
	// The address travels as one argument. The status tells whether the opener could be launched,
	// not what it did with the address.
	status_t status = be_roster->Launch(&ref, 1, arguments);
	if (status != B_OK) {
		fprintf(stderr, "UrlHandler: cannot run %s: %s\n", opener.c_str(), strerror(status));
		fFailed = true;
	}
}
