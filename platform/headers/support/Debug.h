// Debug.h - debug output and checks that vanish from release builds
// (compile with DEBUG=1 to keep them).
#ifndef _DEBUG_H
#define _DEBUG_H

#include <OS.h>
#include <SupportDefs.h>

#if defined(DEBUG) && DEBUG
#define PRINT(ARGS) _debugPrintf ARGS
#define SERIAL_PRINT(ARGS) _debugPrintf ARGS
#define ASSERT(E) \
	((E) ? (void)0 : debugger("Assertion failed: " #E " (" __FILE__ ")"))
#define TRESPASS() debugger("Should not be here (" __FILE__ ")")
#else
#define PRINT(ARGS) ((void)0)
#define SERIAL_PRINT(ARGS) ((void)0)
#define ASSERT(E) ((void)0)
#define TRESPASS() ((void)0)
#endif

#define DEBUGGER(MSG) debugger(MSG)

#endif // _DEBUG_H
