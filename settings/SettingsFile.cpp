// The settings record and its file: one flattened 'sett' message.
//
// The window sends the whole record on every change; the file holds the
// last such message as it came, written over its own start (every 'sett'
// has the same fields, hence the same length).
#include "Nookwrangler.h"

#include <Entry.h>
#include <Path.h>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

namespace {

const char* const kSettingsRelativePath = "Quorvex/Nookwrangler/settings";

} // namespace

status_t Nookwrangler::CreateSettingsFile()
{
	BPath settings_dir;
	status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, &settings_dir, false, NULL);
	if (status != B_OK)
		return status;
	BPath path;
	status = path.SetTo(settings_dir.Path(), kSettingsRelativePath, false);
	if (status != B_OK)
		return status;
	// Only a plain file can hold the record: a pipe or a device in its
	// place would block start-up (opening it, or the first read) or feed
	// it what is no record. A link to a plain file will do.
	BEntry entry(path.Path(), true);
	if (entry.Exists() && !entry.IsFile() && !entry.IsDirectory())
		return B_NOT_ALLOWED;
	status = settings_file.SetTo(path.Path(), B_READ_WRITE | B_CREATE_FILE);
	if (status != B_OK && status != B_FILE_EXISTS)
		return status;
	// Asked again of what was opened, in case something took the file's
	// place in between.
	struct stat opened;
	if (settings_file.GetStat(&opened) != B_OK || !S_ISREG(opened.st_mode)) {
		settings_file.Unset();
		return B_NOT_ALLOWED;
	}
	return B_OK;
}

void Nookwrangler::ReadSettings()
{
	BMessage stored;
	status_t status = stored.Unflatten(&settings_file);
	if (status != B_OK) {
		_debugPrintf("%s: %s\n", "Unflatten()", strerror(status));
		// What a failed read may have left behind is not a record.
		stored.MakeEmpty();
	}
	TakeSettings(&stored);
}

void Nookwrangler::SaveSettings(BMessage* msg)
{
	TakeSettings(msg);
	settings_file.Seek(0, SEEK_SET);
	status_t status = msg->Flatten(&settings_file);
	if (status != B_OK) {
		_debugPrintf("%s: %s\n", "Flatten()", strerror(status));
		SeriousError();
	}
}

// A key that is missing, or kept with another type, leaves its member as
// it was.
void Nookwrangler::TakeSettings(const BMessage* msg)
{
	BPoint point;
	if (msg->FindPoint("winloc", &point) == B_OK)
		winloc = point;
	bool flag;
	if (msg->FindBool("do_move", &flag) == B_OK)
		do_move = flag;
	int8 open_mode;
	if (msg->FindInt8("do_open", &open_mode) == B_OK)
		do_open = open_mode;
	if (msg->FindBool("do_clobber", &flag) == B_OK)
		do_clobber = flag;
	if (msg->FindBool("do_keep_position", &flag) == B_OK)
		do_keep_position = flag;
	if (msg->FindBool("do_clean_up", &flag) == B_OK)
		do_clean_up = flag;
}
