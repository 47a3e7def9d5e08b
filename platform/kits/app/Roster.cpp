// BRoster: the registry read for the running applications, and launching.
//
// What is trusted: the registry lives in the user's own runtime folder
// (0700), so its entries were written by the user's teams; still, a launch
// never runs a path read from it or from a message. The executable started
// for a signature is always one found by the lookup in AppLookup.h (or the
// entry_ref the caller names itself).
#include <Roster.h>

#include <AppFileInfo.h>
#include <Application.h>
#include <List.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>

#include "app/AppLookup.h"
#include "app/AppRegistration.h"
#include "app/DetachedSpawn.h"
#include "app/LaunchArguments.h"
#include "app/LaunchHandover.h"
#include "app/ipc/Registry.h"

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace be::app;

namespace {

// Both are in microseconds: 10 seconds for the launch lock, 5 seconds for passing the first
// messages to a new team.
constexpr bigtime_t kLockTimeout = 10000000;
constexpr bigtime_t kHandoverTimeout = 5000000;
// A new team reports once it has registered; one that says nothing for
// this long is taken to run anyway.
constexpr bigtime_t kOutcomeTimeout = 10000000;

// What to start and what to give it. The message pointers are borrowed, so whoever fills a plan
// keeps the messages alive until launch() has returned.
struct LaunchPlan {
	std::string path;
	ExecutableIdentity identity;
	std::vector<const BMessage*> messages;
	std::vector<std::string> arguments;  // after the program name
};

// The path goes first, as the program name: path /x/app with the argument "a" gives "/x/app", "a".
std::vector<std::string> command_line(const LaunchPlan& plan)
{
	std::vector<std::string> line{ plan.path };
	line.insert(line.end(), plan.arguments.begin(), plan.arguments.end());
	return line;
}

// Signal 0 delivers nothing and only checks that the process exists. EPERM also means it exists,
// under another user.
bool alive(team_id team)
{
	return kill(team, 0) == 0 || errno == EPERM;
}

// Offers the launch to a team that already runs. For launch(), B_OK means that a new process is
// still to be started; any other status ends the launch and goes back to the caller.
status_t hand_to_running(const LaunchPlan& plan, team_id* team)
{
	const char* signature = plan.identity.signature.c_str();
	be::ipc::LaunchLock lock;
	lock.Lock(signature, kLockTimeout);
	std::unique_ptr<BMessage> argv = launch_message(command_line(plan), plan.identity.flags);
	std::vector<const BMessage*> messages;
	// The command line comes ahead of the caller's messages. The list holds a bare pointer, so
	// argv has to stay in scope until hand_over_launch returns.
	if (argv)
		messages.push_back(argv.get());
	messages.insert(messages.end(), plan.messages.begin(), plan.messages.end());
	return hand_over_launch(signature, plan.identity.flags, plan.path.c_str(), messages, team);
}

// Spawns the program, passes it the first messages and waits for its report. Silence counts as
// success as long as the child is not known to have failed.
status_t start_application(const LaunchPlan& plan, team_id* team)
{
	LaunchHandover handover;
	status_t status = handover.Open();
	if (status != B_OK)
		return status;
	SpawnRequest request{ plan.path, command_line(plan), { handover.EnvironmentEntry() },
		handover.ChildDescriptor() };
	team_id child;
	status = spawn_detached(request, &child);
	// Comes before the status check, so this side's copy of the child's end is closed whether or
	// not the spawn worked.
	handover.CloseChildEnd();
	if (status != B_OK)
		return status;
	// A child that died meanwhile shows in the outcome.
	handover.SendMessages(plan.messages, kHandoverTimeout);
	status_t outcome;
	team_id reported;
	// Two results come back: status tells whether a report arrived at all, outcome is what the
	// report says. With a report, *team is set to the reported team even if outcome is an error.
	status = handover.AwaitOutcome(kOutcomeTimeout, &outcome, &reported);
	if (status == B_OK) {
		*team = reported;
		return outcome;
	}
	// Without a report, only B_LAUNCH_FAILED together with a vanished child is a failure. In the
	// other cases, a timeout among them, the spawned child is returned as the running team.
	if (status == B_LAUNCH_FAILED && !alive(child))
		return B_LAUNCH_FAILED;
	*team = child;
	return B_OK;
}

// The common end of the Launch overloads: first a running team is offered the launch, then a new
// one is started.
status_t launch(const LaunchPlan& plan, team_id* team)
{
	// Gives the code below a place to write to, so that it needs no null checks.
	team_id ignored;
	if (team == nullptr)
		team = &ignored;
	// Without a signature there is no running team to look up and no handover. Messages could not
	// be delivered, so they make the launch fail; a bare command line is simply spawned.
	if (plan.identity.signature.empty()) {
		if (!plan.messages.empty())
			return B_LAUNCH_FAILED;
		return spawn_detached({ plan.path, command_line(plan), {}, -1 }, team);
	}
	status_t status = hand_to_running(plan, team);
	if (status != B_OK)
		return status;
	return start_application(plan, team);
}

status_t plan_for_signature(const char* signature, LaunchPlan* plan)
{
	if (signature == nullptr)
		return B_BAD_VALUE;
	return find_application(signature, &plan->path, &plan->identity);
}

// An executable is launched as itself; a document in its preferred
// application, which gets it as B_REFS_RECEIVED (or, with argv, as the
// last argument).
status_t plan_for_ref(const entry_ref* ref, LaunchPlan* plan, BMessage* documentRefs)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	BPath path(ref);
	struct stat st;
	if (path.InitCheck() != B_OK || stat(path.Path(), &st) != 0)
		return B_ENTRY_NOT_FOUND;
	// Directories can pass the X_OK check too, hence the test for a regular file.
	if (S_ISREG(st.st_mode) && access(path.Path(), X_OK) == 0) {
		plan->path = path.Path();
		return read_executable_identity(path.Path(), &plan->identity);
	}
	BNode node(ref);
	BNodeInfo info(&node);
	char preferred[B_MIME_TYPE_LENGTH];
	if (info.GetPreferredApp(preferred) != B_OK)
		return B_LAUNCH_FAILED_NO_PREFERRED_APP;
	status_t status = find_application(preferred, &plan->path, &plan->identity);
	if (status != B_OK)
		return status;
	// The document is recorded twice, as a message and as an argument; each Launch overload for a
	// ref drops one of them. The plan now points at documentRefs, which must therefore outlive it.
	documentRefs->AddRef("refs", ref);
	plan->messages.push_back(documentRefs);
	plan->arguments.push_back(path.Path());
	return B_OK;
}

// Keeps the order of the list and skips null items; a null list adds nothing.
void add_messages(LaunchPlan* plan, const BList* messages)
{
	for (int32 i = 0; messages != nullptr && i < messages->CountItems(); i++) {
		if (const BMessage* message = static_cast<const BMessage*>(messages->ItemAt(i)))
			plan->messages.push_back(message);
	}
}

void add_arguments(LaunchPlan* plan, int argc, const char* const* args)
{
	// A null entry becomes an empty string so that later arguments keep their positions: "a",
	// null, "b" gives "a", "", "b".
	for (int i = 0; args != nullptr && i < argc; i++)
		plan->arguments.emplace_back(args[i] != nullptr ? args[i] : "");
}

struct RunningTeam {
	std::string signature;
	be::ipc::RunningApp app;
};

// Collects the teams signature by signature, which is the order that "first" refers to in the
// searches below. A signature whose lookup fails is left out without failing the rest.
std::vector<RunningTeam> running_teams()
{
	std::vector<RunningTeam> teams;
	for (const std::string& signature : registered_signatures()) {
		std::vector<be::ipc::RunningApp> apps;
		if (be::ipc::FindRunningApps(signature.c_str(), &apps) != B_OK)
			continue;
		for (be::ipc::RunningApp& app : apps)
			teams.push_back({ signature, std::move(app) });
	}
	return teams;
}

void fill(app_info* info, const std::string& signature, const be::ipc::RunningApp& app)
{
	// A team's id also stands in for its thread and its port.
	info->thread = app.team;
	info->team = app.team;
	info->port = app.team;
	info->flags = app.flags;
	get_ref_for_path(app.path.String(), &info->ref);
	// Cuts a signature that is too long to fit and still ends it with a null.
	snprintf(info->signature, sizeof(info->signature), "%s", signature.c_str());
}

// The first running team of an executable, or false.
bool find_running_executable(const entry_ref* executable, RunningTeam* found)
{
	BPath path(executable);
	if (executable == nullptr || path.InitCheck() != B_OK)
		return false;
	for (RunningTeam& team : running_teams()) {
		if (same_file(team.app.path.String(), path.Path())) {
			*found = std::move(team);
			return true;
		}
	}
	return false;
}

BRoster sRoster;

} // namespace

const BRoster* be_roster = &sRoster;

app_info::app_info()
	: thread(-1), team(-1), port(-1), flags(0)
{
	signature[0] = '\0';
}

app_info::~app_info() = default;

BRoster::BRoster() = default;

BRoster::~BRoster() = default;

bool BRoster::IsRunning(const char* signature) const
{
	// Error codes are negative, so a result of zero or more is a team.
	return TeamFor(signature) >= 0;
}

bool BRoster::IsRunning(const entry_ref* executable) const
{
	return TeamFor(executable) >= 0;
}

team_id BRoster::TeamFor(const char* signature) const
{
	// Only the team: the executable's entry_ref that GetAppInfo() adds
	// would cost every launch a path lookup.
	if (signature == nullptr)
		return B_BAD_VALUE;
	be::ipc::RunningApp app;
	if (be::ipc::FindRunningApp(signature, &app) != B_OK)
		return B_ERROR;
	return app.team;
}

// The registry is read by signature, so finding an executable means going through the running
// teams, by way of GetAppInfo().
team_id BRoster::TeamFor(const entry_ref* executable) const
{
	app_info info;
	status_t status = GetAppInfo(executable, &info);
	return status == B_OK ? info.team : status;
}

void BRoster::GetAppList(BList* teams) const
{
	if (teams == nullptr)
		return;
	// The items are team ids cast to pointers, not addresses; they are appended to what the list
	// already holds.
	for (const RunningTeam& team : running_teams())
		teams->AddItem(reinterpret_cast<void*>(intptr_t(team.app.team)));
}

void BRoster::GetAppList(const char* signature, BList* teams) const
{
	std::vector<be::ipc::RunningApp> apps;
	if (signature == nullptr || teams == nullptr
		|| be::ipc::FindRunningApps(signature, &apps) != B_OK) {
		return;
	}
	for (const be::ipc::RunningApp& app : apps)
		teams->AddItem(reinterpret_cast<void*>(intptr_t(app.team)));
}

status_t BRoster::GetAppInfo(const char* signature, app_info* info) const
{
	if (signature == nullptr || info == nullptr)
		return B_BAD_VALUE;
	be::ipc::RunningApp app;
	if (be::ipc::FindRunningApp(signature, &app) != B_OK)
		return B_ERROR;
	fill(info, signature, app);
	return B_OK;
}

status_t BRoster::GetAppInfo(const entry_ref* executable, app_info* info) const
{
	if (executable == nullptr || info == nullptr)
		return B_BAD_VALUE;
	RunningTeam team;
	if (!find_running_executable(executable, &team))
		return B_ERROR;
	fill(info, team.signature, team.app);
	return B_OK;
}

// Knows registered teams only: a live process without a registry entry gives B_BAD_TEAM_ID.
status_t BRoster::GetRunningAppInfo(team_id team, app_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	for (const RunningTeam& running : running_teams()) {
		if (running.app.team == team) {
			fill(info, running.signature, running.app);
			return B_OK;
		}
	}
	return B_BAD_TEAM_ID;
}

// Gives the executable that the lookup finds for the signature, whether or not it is running.
status_t BRoster::FindApp(const char* signature, entry_ref* executable) const
{
	if (signature == nullptr || executable == nullptr)
		return B_BAD_VALUE;
	std::string path;
	ExecutableIdentity identity;
	status_t status = find_application(signature, &path, &identity);
	if (status != B_OK)
		return status;
	return get_ref_for_path(path.c_str(), executable);
}

status_t BRoster::FindApp(entry_ref* ref, entry_ref* executable) const
{
	if (executable == nullptr)
		return B_BAD_VALUE;
	LaunchPlan plan;
	// Needed only because plan_for_ref fills it for a document; nothing is sent here.
	BMessage refs(B_REFS_RECEIVED);
	status_t status = plan_for_ref(ref, &plan, &refs);
	if (status != B_OK)
		return status;
	return get_ref_for_path(plan.path.c_str(), executable);
}

status_t BRoster::ActivateApp(team_id team) const
{
	return alive(team) ? status_t(B_OK) : status_t(B_BAD_TEAM_ID);
}

status_t BRoster::Launch(const char* signature, BMessage* initialMessage, team_id* team) const
{
	LaunchPlan plan;
	status_t status = plan_for_signature(signature, &plan);
	if (status != B_OK)
		return status;
	if (initialMessage != nullptr)
		plan.messages.push_back(initialMessage);
	return launch(plan, team);
}

status_t BRoster::Launch(const char* signature, BList* messages, team_id* team) const
{
	LaunchPlan plan;
	status_t status = plan_for_signature(signature, &plan);
	if (status != B_OK)
		return status;
	add_messages(&plan, messages);
	return launch(plan, team);
}

status_t BRoster::Launch(const char* signature, int argc, const char* const* args,
	team_id* team) const
{
	LaunchPlan plan;
	status_t status = plan_for_signature(signature, &plan);
	if (status != B_OK)
		return status;
	add_arguments(&plan, argc, args);
	return launch(plan, team);
}

status_t BRoster::Launch(const entry_ref* ref, const BMessage* initialMessage, team_id* team) const
{
	LaunchPlan plan;
	BMessage refs(B_REFS_RECEIVED);
	status_t status = plan_for_ref(ref, &plan, &refs);
	if (status != B_OK)
		return status;
	// The document already travels in refs, so its path is dropped from the command line. An
	// initial message queues up behind refs.
	plan.arguments.clear();
	if (initialMessage != nullptr)
		plan.messages.push_back(initialMessage);
	return launch(plan, team);
}

status_t BRoster::Launch(const entry_ref* ref, const BList* messages, team_id* team) const
{
	LaunchPlan plan;
	// Declared in this scope because the plan keeps a pointer to it until launch() returns.
	BMessage refs(B_REFS_RECEIVED);
	status_t status = plan_for_ref(ref, &plan, &refs);
	if (status != B_OK)
		return status;
	plan.arguments.clear();
	// Added after plan_for_ref, so the document's refs come before the caller's messages.
	add_messages(&plan, messages);
	return launch(plan, team);
}

status_t BRoster::Launch(const entry_ref* ref, int argc, const char* const* args,
	team_id* team) const
{
	LaunchPlan plan;
	BMessage refs(B_REFS_RECEIVED);
	status_t status = plan_for_ref(ref, &plan, &refs);
	if (status != B_OK)
		return status;
	// Here the document goes as the last argument and not as a message. Its path is set aside
	// while the caller's arguments are added: "-v" with /d/a.txt gives "-v", "/d/a.txt". For an
	// executable there is nothing to set aside.
	std::vector<std::string> document = std::move(plan.arguments);
	plan.messages.clear();
	add_arguments(&plan, argc, args);
	plan.arguments.insert(plan.arguments.end(), document.begin(), document.end());
	return launch(plan, team);
}

// Describes the calling process from its own executable, without the registry, so it does not
// depend on being registered.
status_t BApplication::GetAppInfo(app_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	be::ipc::RunningApp self;
	self.team = getpid();
	char path[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
		return B_ERROR;
	// readlink does not end the string with a null, so the length is passed along.
	self.path.SetTo(path, int32(length));
	ExecutableIdentity identity;
	// If the executable's identity cannot be read, the flags fall back to B_MULTIPLE_LAUNCH and
	// the call still succeeds.
	self.flags = read_executable_identity(self.path.String(), &identity) == B_OK
		? identity.flags : uint32(B_MULTIPLE_LAUNCH);
	fill(info, Signature(), self);
	return B_OK;
}
