// Resolves refs in a process that never saw their folders, one request
// after another, and prints each entry's path, or "error <code>", a line
// per ref:
//
//   storage_ref_helper ref DEVICE INODE NAME   a ref made of its numbers
//   storage_ref_helper message FILE            the "refs" of a flattened message
//
// Requests may follow each other on one command line.
#include <Entry.h>
#include <Message.h>
#include <Path.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

void PrintPath(const entry_ref& ref)
{
	BEntry entry(&ref);
	BPath path;
	status_t status = entry.InitCheck() == B_OK ? entry.GetPath(&path) : entry.InitCheck();
	if (status != B_OK)
		printf("error %d\n", int(status));
	else
		printf("%s\n", path.Path());
}

bool PrintMessage(const char* file)
{
	std::ifstream in(file, std::ios::binary);
	std::string flat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	BMessage message;
	if (message.Unflatten(flat.data()) != B_OK)
		return false;
	entry_ref ref;
	for (int32 i = 0; message.FindRef("refs", i, &ref) == B_OK; i++)
		PrintPath(ref);
	return true;
}

} // namespace

int main(int argc, char** argv)
{
	for (int i = 1; i < argc;) {
		if (strcmp(argv[i], "ref") == 0 && i + 3 < argc) {
			entry_ref ref(strtoull(argv[i + 1], NULL, 10), strtoull(argv[i + 2], NULL, 10),
				argv[i + 3]);
			PrintPath(ref);
			i += 4;
		} else if (strcmp(argv[i], "message") == 0 && i + 1 < argc && PrintMessage(argv[i + 1])) {
			i += 2;
		} else {
			fprintf(stderr, "usage: %s [ref DEVICE INODE NAME | message FILE]...\n", argv[0]);
			return 2;
		}
		fflush(stdout);
	}
	return 0;
}
