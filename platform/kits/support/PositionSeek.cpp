/*
 * Turns a seek request into an absolute position, refusing negative results but not ones past the
 * end, and leaves storing it to the caller.
 */
#include "support/PositionSeek.h"

#include <stdio.h>

namespace be::support {

off_t seek_target(off_t current, off_t length, off_t offset, uint32 seekMode)
{
	off_t target;
	switch (seekMode) {
		case SEEK_SET: target = offset; break;
		case SEEK_CUR: target = current + offset; break;
		case SEEK_END: target = length + offset; break;
		default: return B_BAD_VALUE;
	}
	return target < 0 ? off_t(B_BAD_VALUE) : target;
}

} // namespace be::support
