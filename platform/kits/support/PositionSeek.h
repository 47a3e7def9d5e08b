// The seek arithmetic shared by the in-memory streams.
#ifndef SUPPORT_POSITION_SEEK_H
#define SUPPORT_POSITION_SEEK_H

#include <SupportDefs.h>

namespace be::support {

// The position a Seek(offset, seekMode) asks for, given the current
// position and the data's length; B_BAD_VALUE for a bad mode or a
// position before the start.
off_t seek_target(off_t current, off_t length, off_t offset, uint32 seekMode);

} // namespace be::support

#endif
