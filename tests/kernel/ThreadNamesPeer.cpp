// A second team for the cross-team thread tests. Commands on standard
// input, one per line, each answered with one line on standard output:
//   spawn NAME       start a thread named NAME    -> its thread id
//   rename ID NAME   rename a thread              -> status
//   end ID           let a thread return and wait -> status
//   fork-exec NAME   fork a child that names its thread NAME, then
//                    becomes "sleep 30"                  -> its team id
#include <OS.h>

#include <unistd.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>

namespace {

std::map<thread_id, sem_id> gGates;

int32 WaitForGate(void* data)
{
	acquire_sem(sem_id(reinterpret_cast<intptr_t>(data)));
	return B_OK;
}

int32 Answer(const char* line)
{
	char name[256] = "";
	int id = 0;
	if (sscanf(line, "spawn %255[^\n]", name) == 1) {
		sem_id gate = create_sem(0, "gate");
		thread_id thread = spawn_thread(WaitForGate, name, B_NORMAL_PRIORITY,
			reinterpret_cast<void*>(intptr_t(gate)));
		resume_thread(thread);
		gGates[thread] = gate;
		return thread;
	}
	if (sscanf(line, "rename %d %255[^\n]", &id, name) == 2)
		return rename_thread(id, name);
	if (sscanf(line, "fork-exec %255[^\n]", name) == 1) {
		pid_t child = fork();
		if (child == 0) {
			rename_thread(find_thread(NULL), name);
			execlp("sleep", "sleep", "30", (char*)NULL);
			_exit(127);
		}
		return child;
	}
	if (sscanf(line, "end %d", &id) == 1) {
		release_sem(gGates[id]);
		return wait_for_thread(id, NULL);
	}
	return B_BAD_VALUE;
}

} // namespace

int main()
{
	char line[512];
	while (fgets(line, sizeof(line), stdin) != NULL) {
		printf("%d\n", int(Answer(line)));
		fflush(stdout);
	}
	return 0;
}
