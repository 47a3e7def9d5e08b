// Nookwrangler.h - the application object.
//
// One BApplication carries the whole program: start-up, the dispatch of
// the application's message codes, error reporting, the folder checks,
// the command-line quoting, the shaping of folders, the Tracker scripting,
// the Templates folder and the settings file.
// The settings window only ever talks back to it by posting messages.
#ifndef NOOKWRANGLER_H
#define NOOKWRANGLER_H

#include <Application.h>
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Point.h>
#include <String.h>

class BMenuItem;
class BPopUpMenu;
class NookwranglerWindow;

#define NOOKWRANGLER_SIGNATURE "application/x-vnd.quorvex-nookwrangler"

// Application message codes.
enum {
	NW_DROP_FOLDERS = 'drpf',
	NW_DROP_TEMPLATES = 'drpt',
	NW_HELP = 'help',
	NW_SETTINGS = 'sett',
	NW_OPEN_TEMPLATES = 'tmpl'
};

class Nookwrangler : public BApplication {
public:
	Nookwrangler();
	virtual ~Nookwrangler();

	virtual void MessageReceived(BMessage* msg);
	virtual bool QuitRequested();
	virtual void ReadyToRun();
	virtual void RefsReceived(BMessage* msg);
	virtual void AboutRequested();

	// Folders handed over by the Tracker, a launch or a drop.
	void ProcessRefs(BMessage* msg);

	// Error reporting, About and Help.
	void ErrorMessage(const char* step, status_t status) const;
	void SeriousError();
	void FailureAlert(const BString& text);
	void Help();

	// Whether a folder may be shaped or become a template.
	bool IsFolderUntouchable(uint32 mode, const entry_ref* ref);
	bool IsItThisFolder(const entry_ref* ref, directory_which which);
	bool SysDirMessage(const entry_ref* ref);
	bool VolRootMessage(const entry_ref* ref);
	bool NoAttributesMessage(uint32 mode, const entry_ref* ref, const char* volume_name);

	// The shape operation: one folder as one template.
	status_t ShapeRef(entry_ref* ref, const char* template_name);

	// Command lines: every path goes in as one shell word. A text that
	// cannot be quoted comes back empty, with an error.
	static status_t NameSafe(BString* text);
	static BString QuotedPath(const char* path);

	// The Tracker: its command line (empty when a path cannot be quoted),
	// its scripting and the window wait.
	static BString TrackerCommand(const char* folder_path);
	bool IsFolderOpen(const entry_ref* ref) const;
	status_t MoveRefToTrash(const entry_ref* ref);
	void CleanUpWindow(entry_ref* ref);
	void WaitForOpeningFolder(const entry_ref* ref);

	// The Templates folder.
	status_t CreateTemplatesFolder();
	void OpenTemplatesFolder();
	void AddTemplatesMessage();
	void MoveCopyTemplates(BMessage* msg);
	void MoveCopyTemplate(entry_ref* ref, bool move);

	// The settings window, made when it is first wanted: a launch with
	// folders only needs it for the pointer, and building it measures fonts,
	// which waits for the display, while the folders can be checked first.
	NookwranglerWindow* SettingsWindow();

	// The settings file.
	status_t CreateSettingsFile();
	void ReadSettings();
	void SaveSettings(BMessage* msg);

protected:
	bool refs_received;
	bool show_settings;
	NookwranglerWindow* window;
	BDirectory templates_dir;
	BPoint winloc;
	bool do_move;
	int8 do_open;
	bool do_clobber;
	bool do_keep_position;
	bool do_clean_up;
	BFile settings_file;

private:
	// The steps of ProcessRefs.
	struct CommandItems;
	bool RefsMayBeShaped(BMessage* msg, int32* refs_count);
	BPopUpMenu* TemplatesMenu(int32 refs_count, CommandItems* commands);
	status_t AddTemplateItems(BPopUpMenu* menu, int32* templates_count);
	BMenuItem* GoAtPointer(BPopUpMenu* menu);
	void ShapeRefs(BMessage* msg, const char* template_name);

	void OpenWebPage(const char* url);
	void TakeSettings(const BMessage* msg);
	static void TemplatesPath(BPath* path);
};

// The Tracker's add-on entry: forwards the selection to the application.
extern "C" void process_refs(entry_ref dir_ref, BMessage* msg, void* reserved);

#endif // NOOKWRANGLER_H
