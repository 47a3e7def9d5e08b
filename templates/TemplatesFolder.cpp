// The Templates folder: every folder in it is a template.
#include "Nookwrangler.h"

#include <Alert.h>
#include <Path.h>

#include <stdlib.h>

namespace {

const char* const kProductLevels[] = { "Quorvex", "Nookwrangler", "Templates" };
const char* const kTemplatesRelativePath = "Quorvex/Nookwrangler/Templates";

} // namespace

void Nookwrangler::TemplatesPath(BPath* path)
{
	BPath settings;
	find_directory(B_USER_SETTINGS_DIRECTORY, &settings, false, NULL);
	path->SetTo(settings.Path(), kTemplatesRelativePath, false);
}

// Each level is made in turn; one that is there already is taken as it
// is, and nothing is ever removed or replaced.
status_t Nookwrangler::CreateTemplatesFolder()
{
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path, false, NULL) != B_OK)
		return B_ERROR;

	for (const char* level : kProductLevels) {
		status_t status = templates_dir.SetTo(path.Path());
		if (status != B_OK)
			return status;
		status = templates_dir.CreateDirectory(level, NULL);
		if (status != B_OK && status != B_FILE_EXISTS)
			return status;
		status = path.Append(level, false);
		if (status != B_OK)
			return status;
	}

	status_t status = templates_dir.SetTo(path.Path());
	if (status != B_OK)
		return status;

	BEntry entry(path.Path(), false);
	if (entry.Exists() && entry.IsDirectory())
		return B_OK;
	return B_ERROR;
}

void Nookwrangler::OpenTemplatesFolder()
{
	BPath path;
	TemplatesPath(&path);
	BString command = TrackerCommand(path.Path());
	if (command.Length() > 0)
		system(command.String());
}

void Nookwrangler::AddTemplatesMessage()
{
	BPath path;
	TemplatesPath(&path);
	BString text;
	text << "Put your template folders in this folder (" << path.Path() << "), then try again.";
	BAlert* alert = new BAlert("Nookwrangler", text.String(), "I will", NULL, NULL,
		B_WIDTH_AS_USUAL, B_IDEA_ALERT);
	alert->Go();
}
