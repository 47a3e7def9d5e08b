// The calling thread's kernel id, cached per thread.
#ifndef KERNEL_THREAD_SELF_H
#define KERNEL_THREAD_SELF_H

#include <OS.h>

namespace be::kernel {

// Safe in signal handlers.
thread_id current_thread_id();

} // namespace be::kernel

#endif
