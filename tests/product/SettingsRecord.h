// The settings file's record as the settings window leaves it: one
// flattened 'sett' message. Shared by the tests and the benchmarks, which
// start the application on a stored record.
#ifndef SETTINGS_RECORD_H
#define SETTINGS_RECORD_H

#include <Point.h>
#include <SupportDefs.h>

#include <string>

// The flattened record; empty when the message cannot be flattened.
std::string FlattenedSettings(BPoint winloc, bool do_move, int8 do_open, bool do_clobber,
	bool do_keep_position, bool do_clean_up);

#endif // SETTINGS_RECORD_H
