/* The image's start when the kernel runs it as a program.
 *
 * The image is a shared object so that the Tracker can load it as an
 * add-on; the interpreter named here lets the kernel run it as well. The
 * dynamic loader has set up the C library and run every initialiser by
 * the time it jumps here, but nobody has called main: this does, on a
 * stack realigned for a call (the loader jumps, it does not call). The
 * platform reads the command line on its own, so main takes none. */
#include <stdlib.h>

const char nookwrangler_interpreter[] __attribute__((section(".interp"), used)) =
	NOOKWRANGLER_INTERPRETER;

extern int main(void);

__attribute__((force_align_arg_pointer, noreturn, visibility("default")))
void nookwrangler_entry(void)
{
	exit(main());
}
