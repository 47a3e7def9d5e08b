// debugger(): there is no kernel debugger to drop into, so the message goes
// to standard error and the team stops with a core dump a debugger can open.
#include <OS.h>

#include <stdlib.h>

extern "C" void debugger(const char* message)
{
	_debugPrintf("debugger() called: %s\n", message != NULL ? message : "");
	abort();
}
