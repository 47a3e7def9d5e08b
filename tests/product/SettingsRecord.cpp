/*
 * Builds the settings message from the given values and returns its flattened bytes, or an empty
 * string when flattening fails.
 */
#include "SettingsRecord.h"

#include <Message.h>

std::string FlattenedSettings(BPoint winloc, bool do_move, int8 do_open, bool do_clobber,
	bool do_keep_position, bool do_clean_up)
{
	BMessage settings('sett');
	settings.AddPoint("winloc", winloc);
	settings.AddBool("do_move", do_move);
	settings.AddInt8("do_open", do_open);
	settings.AddBool("do_clobber", do_clobber);
	settings.AddBool("do_keep_position", do_keep_position);
	settings.AddBool("do_clean_up", do_clean_up);
	// Flatten() writes into memory the caller provides, so the size is asked first.
	std::string flat(size_t(settings.FlattenedSize()), '\0');
	if (settings.Flatten(flat.data(), ssize_t(flat.size())) != B_OK)
		flat.clear();
	return flat;
}
