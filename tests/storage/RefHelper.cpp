// Resolves the ref given as "device inode name" and prints the entry's
// path, or "error <code>".
#include <Entry.h>
#include <Path.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
	if (argc != 4) {
		fprintf(stderr, "usage: %s device inode name\n", argv[0]);
		return 2;
	}
	entry_ref ref(strtoull(argv[1], NULL, 10), strtoull(argv[2], NULL, 10), argv[3]);
	BEntry entry(&ref);
	BPath path;
	status_t status = entry.InitCheck() == B_OK ? entry.GetPath(&path) : entry.InitCheck();
	if (status != B_OK) {
		printf("error %d\n", int(status));
		return 1;
	}
	printf("%s\n", path.Path());
	return 0;
}
