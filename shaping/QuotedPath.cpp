// A path in the one form in which it goes into a command line.
#include "Nookwrangler.h"

BString Nookwrangler::QuotedPath(const char* path)
{
	BString quoted(path);
	NameSafe(&quoted);
	return quoted;
}
