// The sending side of messaging between teams: BMessenger's remote path.
//
// A remote messenger is only as valid as can be told without asking its
// team: the team is alive and has its socket. Whether the looper or
// handler still exists there shows when a message is sent to it (a
// synchronous sender then gets B_NO_REPLY).
#include <Message.h>
#include <Messenger.h>

#include "app/MessageData.h"
#include "app/MessengerPrivate.h"
#include "app/RemoteTeams.h"
#include "app/ipc/Registry.h"
#include "app/ipc/Transport.h"
#include "kernel/RuntimeDirectory.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>

namespace be::app {
namespace {

be::ipc::Address address_of(const BMessenger& messenger)
{
	return { messenger.Team(), MessengerAccess::LooperToken(messenger),
		MessengerAccess::HandlerToken(messenger) };
}

// A team that died is a zombie until its parent reaps it (here often
// init, after a detached launch): it counts as gone.
bool team_is_alive(team_id team)
{
	if (kill(team, 0) != 0 && errno != EPERM)
		return false;
	char path[32], stat[512];
	snprintf(path, sizeof(path), "/proc/%d/stat", int(team));
	int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return false;
	ssize_t got = read(fd, stat, sizeof(stat) - 1);
	close(fd);
	if (got <= 0)
		return false;
	stat[got] = '\0';
	const char* end = strrchr(stat, ')');
	return end != nullptr && end[1] == ' ' && end[2] != 'Z' && end[2] != 'X';
}

// The teams found for signatures, so that a messenger made per request
// costs a stat of the registry entry and a look at the team instead of a
// walk of the registry. An entry counts while its registry entry is there
// and its team alive; a team found first stays the oldest.
class KnownApplications {
public:
	bool Find(const char* signature, team_id team, team_id* found)
	{
		std::string key = Key(signature);
		std::lock_guard<std::mutex> lock(fLock);
		auto known = fTeams.find(key);
		if (known == fTeams.end() || (team >= 0 && team != known->second.team))
			return false;
		struct stat st;
		if (stat(known->second.entry.c_str(), &st) != 0 || !team_is_alive(known->second.team)) {
			fTeams.erase(known);
			return false;
		}
		*found = known->second.team;
		return true;
	}

	void Remember(const char* signature, team_id team)
	{
		std::string apps;
		BString name;
		if (be::kernel::runtime_subdirectory("apps", &apps, false) != B_OK
			|| be::ipc::SignatureFolderName(signature, &name) != B_OK) {
			return;
		}
		std::lock_guard<std::mutex> lock(fLock);
		if (fTeams.size() >= kMaxKnown)
			fTeams.clear();
		fTeams[Key(signature)] = { team, apps + "/" + name.String() + "/team-" + std::to_string(team) };
	}

private:
	static constexpr size_t kMaxKnown = 64;

	struct Known {
		team_id team;
		std::string entry;
	};

	// Signatures compare without case; the registry follows the runtime
	// folder the environment names at the time.
	static std::string Key(const char* signature)
	{
		std::string key;
		for (const char* at = signature; *at != '\0'; at++)
			key += char(tolower(static_cast<unsigned char>(*at)));
		const char* runtime = getenv("XDG_RUNTIME_DIR");
		return key + '\n' + (runtime != nullptr ? runtime : "");
	}

	std::mutex fLock;
	std::map<std::string, Known> fTeams;
};

class TeamDelivery final : public RemoteDelivery {
public:
	bool IsValid(const BMessenger& target) override
	{
		if (!team_is_alive(target.Team()))
			return false;
		BString path;
		struct stat st;
		return be::ipc::TeamSocketPath(target.Team(), &path) == B_OK
			&& stat(path.String(), &st) == 0 && S_ISSOCK(st.st_mode);
	}

	// Answers can only come back to a handler of this team, which then
	// listens; a reply target in a third team is not passed on.
	status_t Send(const BMessenger& target, const BMessage& message, const BMessenger& replyTo,
		bigtime_t timeout) override
	{
		std::vector<char> bytes;
		status_t status = flatten_to(message, &bytes);
		if (status != B_OK)
			return status;
		be::ipc::Address returnAddress = address_of(replyTo);
		bool answerable = replyTo.IsTargetLocal() && replyTo.IsValid() && team_listen() == B_OK;
		return be::ipc::Transport::Default().Send(address_of(target), bytes.data(), bytes.size(),
			timeout, answerable ? &returnAddress : nullptr);
	}

	status_t SendAndWait(const BMessenger& target, const BMessage& message, BMessage* reply,
		bigtime_t deliveryTimeout, bigtime_t replyTimeout) override
	{
		std::vector<char> bytes;
		status_t status = flatten_to(message, &bytes);
		if (status != B_OK)
			return status;
		be::ipc::Reply answer;
		status = be::ipc::Transport::Default().Request(address_of(target), bytes.data(),
			bytes.size(), deliveryTimeout, replyTimeout, &answer);
		if (status != B_OK)
			return status;
		if (answer.kind == be::ipc::FrameKind::kNoReply) {
			*reply = BMessage(B_NO_REPLY);
		} else {
			status = unflatten_from(reply, answer.payload.Data(), answer.payload.Size());
			if (status != B_OK)
				return B_BAD_REPLY;
		}
		MessageData::Of(*reply).flags |= kMessageIsReply | kMessageWasDelivered;
		return B_OK;
	}

	status_t FindApplication(const char* signature, team_id team, BMessenger* messenger) override
	{
		team_id found;
		if (fKnown.Find(signature, team, &found)) {
			*messenger = application_messenger(found);
			return B_OK;
		}
		std::vector<be::ipc::RunningApp> apps;
		if (be::ipc::FindRunningApps(signature, &apps) != B_OK || apps.empty())
			return B_BAD_VALUE;
		for (const be::ipc::RunningApp& app : apps) {
			if (team < 0 || app.team == team) {
				fKnown.Remember(signature, app.team);
				*messenger = application_messenger(app.team);
				return B_OK;
			}
		}
		return B_BAD_TEAM_ID;
	}

private:
	KnownApplications fKnown;
};

// Installed when libbe is loaded; never destroyed, since messengers may be
// used until the very end.
struct Installer {
	Installer() { set_remote_delivery(new TeamDelivery); }
} sInstaller;

} // namespace
} // namespace be::app
