// Start-up and the dispatch of the application's messages.
#include "Nookwrangler.h"

#include "NookwranglerWindow.h"

#include <InterfaceDefs.h>
#include <OS.h>

Nookwrangler::Nookwrangler()
	:
	BApplication(NOOKWRANGLER_SIGNATURE),
	refs_received(false),
	show_settings(false),
	window(NULL),
	templates_dir(),
	winloc(200, 200),
	do_move(true),
	do_open(3),
	do_clobber(false),
	do_keep_position(true),
	do_clean_up(false),
	settings_file()
{
	// The settings file lies in the folder that CreateTemplatesFolder
	// makes, so the two steps keep this order.
	status_t status = CreateTemplatesFolder();
	if (status != B_OK) {
		beep();
		ErrorMessage("CreateTemplatesFolder()", status);
		SeriousError();
	}
	status = CreateSettingsFile();
	if (status != B_OK) {
		beep();
		ErrorMessage("CreateSettingsFile()", status);
		SeriousError();
	}
	ReadSettings();

	if (templates_dir.CountEntries() < 1) {
		OpenTemplatesFolder();
		snooze(500000);
		AddTemplatesMessage();
	}
}

Nookwrangler::~Nookwrangler()
{
}

NookwranglerWindow* Nookwrangler::SettingsWindow()
{
	if (window == NULL) {
		window = new NookwranglerWindow(winloc, do_move, do_open, do_clobber,
			do_keep_position, do_clean_up);
	}
	return window;
}

void Nookwrangler::MessageReceived(BMessage* msg)
{
	switch (msg->what) {
		case NW_DROP_FOLDERS:
			ProcessRefs(msg);
			break;
		case NW_DROP_TEMPLATES:
			MoveCopyTemplates(msg);
			break;
		case NW_HELP:
			Help();
			break;
		case NW_SETTINGS:
			SaveSettings(msg);
			break;
		case NW_OPEN_TEMPLATES:
			OpenTemplatesFolder();
			break;
		default:
			BApplication::MessageReceived(msg);
			break;
	}
}

bool Nookwrangler::QuitRequested()
{
	return BApplication::QuitRequested();
}

// A launch with folders is delivered before this, so refs_received tells
// whether the application was started only to handle them. The quit is
// asked for behind what waits in the queue rather than done at once: a
// second launch with folders, handed over while the first one's pop-up
// was open, waits there and would be lost.
void Nookwrangler::ReadyToRun()
{
	if (refs_received && !show_settings)
		PostMessage(B_QUIT_REQUESTED);
	else
		SettingsWindow()->Show();
}

void Nookwrangler::RefsReceived(BMessage* msg)
{
	refs_received = true;
	ProcessRefs(msg);
}
