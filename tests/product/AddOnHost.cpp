// A Tracker's side of an add-on, alone: loads the image, finds its
// process_refs and calls it with a folder and a selection, as the
// Tracker's Add-ons menu does.
//   addon_host [-w] [-t <file>] <add-on> <window folder> [selected entry ...]
// With -w it stays until it is killed once the call has returned, for
// timings that end on what the add-on brings up. With -t it writes into
// the file when it began to load the add-on, in nanoseconds of
// CLOCK_MONOTONIC: the moment a Tracker, which has run for long, starts
// on the user's choice, for timings that leave this program's own start
// out.
#include <Entry.h>
#include <Message.h>
#include <image.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef void (*process_refs_t)(entry_ref directory, BMessage* refs, void* reserved);

namespace {

bool write_start(const char* path, const struct timespec& start)
{
	FILE* file = fopen(path, "w");
	if (file == NULL)
		return false;
	long long nanoseconds = (long long)start.tv_sec * 1000000000 + start.tv_nsec;
	bool written = fprintf(file, "%lld\n", nanoseconds) > 0;
	return fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
	const bool stay = argc > 1 && strcmp(argv[1], "-w") == 0;
	if (stay) {
		argv++;
		argc--;
	}
	const char* startFile = NULL;
	if (argc > 2 && strcmp(argv[1], "-t") == 0) {
		startFile = argv[2];
		argv += 2;
		argc -= 2;
	}
	if (argc < 3) {
		fprintf(stderr, "usage: addon_host [-w] [-t <file>] <add-on> <window folder> "
			"[selected entry ...]\n");
		return 2;
	}
	struct timespec start;
	clock_gettime(CLOCK_MONOTONIC, &start);
	image_id image = load_add_on(argv[1]);
	if (image < 0) {
		fprintf(stderr, "addon_host: %s: %s\n", argv[1], strerror(image));
		return 1;
	}
	void* entry = NULL;
	status_t status = get_image_symbol(image, "process_refs", B_SYMBOL_TYPE_TEXT, &entry);
	if (status != B_OK) {
		fprintf(stderr, "addon_host: process_refs: %s\n", strerror(status));
		return 1;
	}
	entry_ref directory;
	if (get_ref_for_path(argv[2], &directory) != B_OK)
		return 1;
	BMessage refs(B_REFS_RECEIVED);
	for (int i = 3; i < argc; i++) {
		entry_ref ref;
		if (get_ref_for_path(argv[i], &ref) != B_OK)
			return 1;
		refs.AddRef("refs", &ref);
	}
	if (startFile != NULL && !write_start(startFile, start)) {
		fprintf(stderr, "addon_host: %s: %s\n", startFile, strerror(errno));
		return 1;
	}
	reinterpret_cast<process_refs_t>(entry)(directory, &refs, NULL);
	unload_add_on(image);
	while (stay)
		pause();
	return 0;
}
