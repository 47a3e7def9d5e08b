// Roster.h - BRoster, the running applications and their launch, and
// be_roster, the team's one object of it.
//
// Applications are found by signature in the user's applications folder
// ($XDG_DATA_HOME/be/apps) first, then in the platform's own folders, so a
// user's copy shadows the platform's. An application launched while it is
// not running gets its launch messages (or argv, as B_ARGV_RECEIVED)
// before B_READY_TO_RUN; it runs on its own, outliving whoever launched it.
#ifndef _ROSTER_H
#define _ROSTER_H

#include <Entry.h>
#include <Message.h>
#include <OS.h>
#include <StorageDefs.h>
#include <SupportDefs.h>

class BList;

struct app_info {
	app_info();
	~app_info();

	thread_id thread;  // the main thread (its id is the team's)
	team_id team;
	// Teams are reached through a socket named after the team, so the port
	// is the team id.
	port_id port;
	uint32 flags;      // B_*_LAUNCH, B_BACKGROUND_APP, B_ARGV_ONLY
	entry_ref ref;     // the executable
	char signature[B_MIME_TYPE_LENGTH];
};

class BRoster {
public:
	BRoster();
	~BRoster();

	bool IsRunning(const char* signature) const;
	bool IsRunning(const entry_ref* executable) const;
	// The oldest running team, or B_ERROR.
	team_id TeamFor(const char* signature) const;
	team_id TeamFor(const entry_ref* executable) const;

	// Appends each team (as a team_id cast to void*) to teams.
	void GetAppList(BList* teams) const;
	void GetAppList(const char* signature, BList* teams) const;

	// B_ERROR when it does not run, B_BAD_VALUE for a NULL argument.
	status_t GetAppInfo(const char* signature, app_info* info) const;
	status_t GetAppInfo(const entry_ref* executable, app_info* info) const;
	// B_BAD_TEAM_ID when the team runs no application.
	status_t GetRunningAppInfo(team_id team, app_info* info) const;

	// The executable a launch of the signature would start, or
	// B_LAUNCH_FAILED_APP_NOT_FOUND.
	status_t FindApp(const char* signature, entry_ref* executable) const;
	// An application itself, or a document's preferred application.
	status_t FindApp(entry_ref* ref, entry_ref* executable) const;

	// There is no window stacking to change here: B_OK for a running team.
	status_t ActivateApp(team_id team) const;

	// B_OK with the new team; B_ALREADY_RUNNING (and the running team)
	// after handing the messages or argv to a running single- or
	// exclusive-launch instance; B_LAUNCH_FAILED_APP_NOT_FOUND for a
	// signature no folder holds. args are the arguments after the program
	// name (argv[0] is the executable's path).
	status_t Launch(const char* signature, BMessage* initialMessage = NULL,
		team_id* team = NULL) const;
	status_t Launch(const char* signature, BList* messages, team_id* team = NULL) const;
	status_t Launch(const char* signature, int argc, const char* const* args,
		team_id* team = NULL) const;
	// ref is an executable, or a document launched (as B_REFS_RECEIVED) in
	// its preferred application. An executable without a signature is
	// simply started; it can take argv but no messages.
	status_t Launch(const entry_ref* ref, const BMessage* initialMessage = NULL,
		team_id* team = NULL) const;
	status_t Launch(const entry_ref* ref, const BList* messages, team_id* team = NULL) const;
	status_t Launch(const entry_ref* ref, int argc, const char* const* args,
		team_id* team = NULL) const;

private:
	BRoster(const BRoster&);
	BRoster& operator=(const BRoster&);
};

extern const BRoster* be_roster;

#endif // _ROSTER_H
