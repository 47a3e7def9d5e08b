// A Tracker's side of an add-on, alone: loads the image, finds its
// process_refs and calls it with a folder and a selection, as the
// Tracker's Add-ons menu does.
//   addon_host [-w] <add-on> <window folder> [selected entry ...]
// With -w it stays until it is killed once the call has returned, for
// timings that end on what the add-on brings up.
#include <Entry.h>
#include <Message.h>
#include <image.h>

#include <stdio.h>
#include <string.h>
#include <unistd.h>

typedef void (*process_refs_t)(entry_ref directory, BMessage* refs, void* reserved);

int main(int argc, char** argv)
{
	const bool stay = argc > 1 && strcmp(argv[1], "-w") == 0;
	if (stay) {
		argv++;
		argc--;
	}
	if (argc < 3) {
		fprintf(stderr, "usage: addon_host [-w] <add-on> <window folder> [selected entry ...]\n");
		return 2;
	}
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
	reinterpret_cast<process_refs_t>(entry)(directory, &refs, NULL);
	unload_add_on(image);
	while (stay)
		pause();
	return 0;
}
