// A BApplication's part in the registry: at construction it takes the
// signature's launch lock, then either gives way to a running instance
// (hands over its argv and launch messages and, once that instance has
// taken them, ends the process, status 0) or starts listening, registers
// and opens its launch inbox; once its quit is decided it unregisters.
#include <AppFileInfo.h>
#include <Application.h>
#include <Debug.h>
#include <Entry.h>
#include <List.h>
#include <Roster.h>

#include "app/AppLookup.h"
#include "app/AppPrivate.h"
#include "app/AppRegistration.h"
#include "app/HandlerTokens.h"
#include "app/LaunchArguments.h"
#include "app/LaunchHandover.h"
#include "app/LaunchInbox.h"
#include "app/MessengerPrivate.h"
#include "app/RemoteTeams.h"
#include "app/ipc/Registry.h"
#include "kernel/RuntimeDirectory.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <set>

namespace be::app {
namespace {

// Only a team stuck in its constructor keeps the lock this long.
constexpr bigtime_t kLaunchLockTimeout = 10000000;
// A running team's listener answers a hand-over at once; this only bounds
// one that is stuck.
constexpr bigtime_t kHandOverTimeout = 5000000;
constexpr char kSignatureFile[] = "signature";

std::string own_executable()
{
	char path[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	return length > 0 ? std::string(path, size_t(length)) : std::string();
}

// What the team's executable says of itself; an executable that says
// nothing launches as B_MULTIPLE_LAUNCH.
ExecutableIdentity own_identity(const std::string& executable)
{
	ExecutableIdentity identity;
	if (read_executable_identity(executable.c_str(), &identity) != B_OK)
		identity.flags = B_MULTIPLE_LAUNCH;
	return identity;
}

// Hands a launch of the executable with that command line, and what was
// handed over to this team, to the instance that keeps it from starting.
status_t hand_line_over(const char* signature, uint32 flags, const std::vector<std::string>& line,
	const char* executable, const std::vector<std::unique_ptr<BMessage>>& handedOver,
	team_id* team)
{
	std::unique_ptr<BMessage> argv = launch_message(line, flags);
	std::vector<const BMessage*> messages;
	if (argv)
		messages.push_back(argv.get());
	for (const std::unique_ptr<BMessage>& message : handedOver)
		messages.push_back(message.get());
	return hand_over_launch(signature, flags, executable, messages, team);
}

bool signature_folder(const char* signature, std::string* folder)
{
	std::string apps;
	BString name;
	if (be::ipc::SignatureFolderName(signature, &name) != B_OK
		|| be::kernel::runtime_subdirectory("apps", &apps, false) != B_OK) {
		return false;
	}
	*folder = apps + "/" + name.String();
	return true;
}

// The folder's name keeps the signature only in lower case; the exact one
// is written beside the team entries by the first team to register.
void remember_signature(const char* signature)
{
	std::string folder;
	struct stat st;
	if (!signature_folder(signature, &folder) || stat((folder + "/" + kSignatureFile).c_str(), &st) == 0)
		return;
	std::string temporary = folder + "/.signature-" + std::to_string(getpid());
	int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd < 0)
		return;
	size_t length = strlen(signature);
	bool written = write(fd, signature, length) == ssize_t(length);
	close(fd);
	if (!written || rename(temporary.c_str(), (folder + "/" + kSignatureFile).c_str()) != 0)
		unlink(temporary.c_str());
}

std::string unescaped(const std::string& name)
{
	std::string result;
	for (size_t i = 0; i < name.size(); i++) {
		unsigned int byte;
		if (name[i] == '%' && i + 2 < name.size() && sscanf(name.c_str() + i + 1, "%2x", &byte) == 1) {
			result += char(byte);
			i += 2;
		} else {
			result += name[i];
		}
	}
	return result;
}

std::string read_signature_file(const std::string& path)
{
	char buffer[B_MIME_TYPE_LENGTH];
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
	if (fd < 0)
		return std::string();
	ssize_t got = read(fd, buffer, sizeof(buffer) - 1);
	close(fd);
	return got > 0 ? std::string(buffer, size_t(got)) : std::string();
}

// The first running team, oldest registration first, that keeps the launch
// from starting a team of its own, leaving out those passed over.
bool find_blocking_instance(const char* signature, uint32 flags, const char* path,
	const std::set<team_id>& passedOver, be::ipc::RunningApp* instance)
{
	std::vector<be::ipc::RunningApp> apps;
	if (be::ipc::FindRunningApps(signature, &apps) != B_OK)
		return false;
	uint32 launch = flags & B_LAUNCH_MASK;
	for (const be::ipc::RunningApp& app : apps) {
		if (app.team == getpid() || passedOver.count(app.team) != 0)
			continue;
		uint32 running = app.flags & B_LAUNCH_MASK;
		bool blocks = launch == B_EXCLUSIVE_LAUNCH || running == B_EXCLUSIVE_LAUNCH
			|| (launch == B_SINGLE_LAUNCH && running == B_SINGLE_LAUNCH
				&& same_file(app.path.String(), path));
		if (blocks) {
			*instance = app;
			return true;
		}
	}
	return false;
}

class Registration final : public ApplicationHooks {
public:
	status_t Started(BApplication* application, const char* signature,
		BList* launchMessages) override
	{
		be::ipc::UniqueFd launcher;
		std::vector<std::unique_ptr<BMessage>> handedOver;
		take_launch_handover(&handedOver, &launcher);

		std::string executable = own_executable();
		ExecutableIdentity identity = own_identity(executable);

		be::ipc::LaunchLock lock;
		if (lock.Lock(signature, kLaunchLockTimeout) != B_OK)
			_debugPrintf("libbe: team %d: %s: launch lock not taken\n", int(getpid()), signature);
		GiveWay(signature, identity.flags, executable.c_str(), handedOver, &launcher);

		status_t status = team_listen();
		if (status == B_OK) {
			set_application_token(HandlerAccess::Token(application));
			status = be::ipc::RegisterApp(signature, getpid(), identity.flags, executable.c_str());
		}
		if (status == B_OK) {
			remember_signature(signature);
			open_launch_inbox(application);
		} else {
			_debugPrintf("libbe: team %d: %s not registered: %s\n", int(getpid()), signature,
				strerror(status));
		}
		fSignature = signature;
		fRegistered = status == B_OK;
		lock.Unlock();
		report_launch_outcome(&launcher, B_OK, getpid());
		for (std::unique_ptr<BMessage>& message : handedOver)
			launchMessages->AddItem(message.release());
		return B_OK;
	}

	// Whoever launches from now on gets a new team; what was handed over
	// but not yet dispatched goes to it as well.
	void Quitting(BApplication*) override
	{
		if (!fRegistered.exchange(false))
			return;
		be::ipc::UnregisterApp(fSignature.c_str(), getpid());
		PassOn(close_launch_inbox());
	}

	void Stopped(BApplication* application) override
	{
		Quitting(application);
		set_application_token(B_NULL_TOKEN);
	}

private:
	// Ends the team (status 0) once a running instance has taken its
	// launch; returns when there is none to take it.
	static void GiveWay(const char* signature, uint32 flags, const char* executable,
		const std::vector<std::unique_ptr<BMessage>>& handedOver, be::ipc::UniqueFd* launcher)
	{
		team_id team;
		if (hand_line_over(signature, flags, launch_arguments(), executable, handedOver, &team)
			!= B_ALREADY_RUNNING)
			return;
		report_launch_outcome(launcher, B_ALREADY_RUNNING, team);
		fflush(nullptr);
		_exit(0);
	}

	void PassOn(std::vector<std::unique_ptr<BMessage>> waiting)
	{
		if (waiting.empty())
			return;
		BList messages;
		for (const std::unique_ptr<BMessage>& message : waiting)
			messages.AddItem(message.get());
		entry_ref executable;
		status_t status = get_ref_for_path(own_executable().c_str(), &executable);
		team_id team;
		if (status == B_OK)
			status = be_roster->Launch(&executable, &messages, &team);
		if (status != B_OK && status != B_ALREADY_RUNNING)
			_debugPrintf("libbe: team %d: %s: %d launch messages handed over to this team are "
				"lost: %s\n", int(getpid()), fSignature.c_str(), int(waiting.size()),
				strerror(status));
	}

	std::string fSignature;
	std::atomic<bool> fRegistered{false};
};

struct Installer {
	Installer() { set_application_hooks(new Registration); }
} sInstaller;

} // namespace

status_t hand_over_launch(const char* signature, uint32 flags, const char* path,
	const std::vector<const BMessage*>& messages, team_id* team)
{
	std::set<team_id> passedOver;
	be::ipc::RunningApp instance;
	while (find_blocking_instance(signature, flags, path, passedOver, &instance)) {
		status_t status = hand_launch_to(instance.team, messages, kHandOverTimeout);
		if (status == B_OK) {
			*team = instance.team;
			return B_ALREADY_RUNNING;
		}
		_debugPrintf("libbe: team %d: %s: team %d did not take the launch (%s); passed over\n",
			int(getpid()), signature, int(instance.team), strerror(status));
		passedOver.insert(instance.team);
	}
	return B_OK;
}

status_t hand_own_launch_over(const char* signature, int32 argc, const char* const* args,
	team_id* team)
{
	std::vector<std::string> line{ own_executable() };
	for (int32 i = 0; i < argc; i++)
		line.emplace_back(args[i] != nullptr ? args[i] : "");
	ExecutableIdentity identity = own_identity(line[0]);
	be::ipc::LaunchLock lock;
	if (lock.Lock(signature, kLaunchLockTimeout) != B_OK)
		_debugPrintf("libbe: team %d: %s: launch lock not taken\n", int(getpid()), signature);
	return hand_line_over(signature, identity.flags, line, line[0].c_str(), {}, team);
}

std::vector<std::string> registered_signatures()
{
	std::vector<std::string> signatures;
	std::string apps;
	if (be::kernel::runtime_subdirectory("apps", &apps, false) != B_OK)
		return signatures;
	DIR* dir = opendir(apps.c_str());
	if (dir == nullptr)
		return signatures;
	while (struct dirent* entry = readdir(dir)) {
		if (entry->d_name[0] == '.')
			continue;
		std::string remembered = read_signature_file(apps + "/" + entry->d_name + "/" + kSignatureFile);
		signatures.push_back(remembered.empty() ? unescaped(entry->d_name) : remembered);
	}
	closedir(dir);
	return signatures;
}

} // namespace be::app
