// Shapes one folder, as the application does, and kills itself with
// SIGKILL right after a chosen file-system step, for the crash-safety test:
//   product_shape_child FOLDER TEMPLATE POINT
// POINT is "none", "copy" (after the template's copy), "rename:K" (after
// the K-th rename during the shaping: each moved entry, then the copy
// taking the folder's name), "trash-before" or "trash-after" (the Tracker
// kills this team when the trash request reaches it, before or after
// carrying it out). Writes "renames: N" and "status: S" when it ends.
//
// The steps are caught by this program's own renameat2() and system(),
// which the kits' calls reach before the C library's.
#include "Nookwrangler.h"

#include <Messenger.h>

#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace {

std::atomic<bool> sArmed(false);
std::atomic<int> sRenames(0);
int sKillAtRename = -1;
bool sKillAfterCopy = false;

class ShapeChild : public Nookwrangler {
public:
	ShapeChild()
	{
		do_move = true;
		do_open = 2;
		do_clobber = false;
		do_keep_position = true;
	}
};

} // namespace

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to,
	unsigned int flags)
{
	typedef int (*rename_function)(int, const char*, int, const char*, unsigned int);
	static rename_function real = (rename_function)dlsym(RTLD_NEXT, "renameat2");
	int result = real(from_dir, from, to_dir, to, flags);
	if (sArmed && ++sRenames == sKillAtRename)
		kill(getpid(), SIGKILL);
	return result;
}

extern "C" int system(const char* command)
{
	typedef int (*system_function)(const char*);
	static system_function real = (system_function)dlsym(RTLD_NEXT, "system");
	int result = real(command);
	if (sArmed && sKillAfterCopy && strncmp(command, "copyattr -d -r ", 15) == 0)
		kill(getpid(), SIGKILL);
	return result;
}

int main(int argc, char** argv)
{
	if (argc != 4)
		return 2;
	std::string point = argv[3];
	ShapeChild app;
	if (point == "copy") {
		sKillAfterCopy = true;
	} else if (point.compare(0, 7, "rename:") == 0) {
		sKillAtRename = atoi(point.c_str() + 7);
	} else if (point == "trash-before" || point == "trash-after") {
		BMessage kill_me('Fkil');
		kill_me.AddInt32("pid", getpid());
		kill_me.AddBool("after", point == "trash-after");
		BMessage reply;
		if (BMessenger("application/x-vnd.Be-TRAK").SendMessage(&kill_me, &reply) != B_OK)
			return 3;
	} else if (point != "none") {
		return 2;
	}

	entry_ref ref;
	if (get_ref_for_path(argv[1], &ref) != B_OK)
		return 4;
	sArmed = true;
	status_t status = app.ShapeRef(&ref, argv[2]);
	sArmed = false;
	printf("renames: %d\nstatus: %d\n", int(sRenames), int(status));
	return 0;
}
