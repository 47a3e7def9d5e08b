// KernelState - what the kernel says a thread of this team is doing.
//
// Tests that must show that something did not happen wait for a marker
// instead of sleeping: a thread the kernel reports asleep ('S') has done
// all it could until someone wakes it.
#ifndef TESTLIB_KERNEL_STATE_H
#define TESTLIB_KERNEL_STATE_H

#include <sys/types.h>

namespace testlib {

// The state letter of /proc/self/task/<thread>/stat (R, S, D, t ...), or
// '?' when the thread is gone.
char KernelState(pid_t thread);

} // namespace testlib

#endif
