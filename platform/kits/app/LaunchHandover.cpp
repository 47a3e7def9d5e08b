/*
 * Carries launch messages one way and a two-word result back over a socket pair. The launcher
 * calls Open(), passes on the child end with its environment entry, sends one block of flattened
 * messages and then blocks for the outcome. On the started side the descriptor is claimed once
 * into sClaimedChannel, take_launch_handover() moves it into the caller's UniqueFd and reads the
 * messages, and report_launch_outcome() answers on that same descriptor and closes it. Transfers
 * in both directions run against a deadline, so a silent peer cannot block either side for good.
 */
#include "app/LaunchHandover.h"

#include <Debug.h>

#include "app/MessageData.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace be::app {
namespace {

constexpr uint32 kHandoverMagic = 'BLH1';
// Launch messages are small; this only stops a broken launcher.
constexpr uint32 kMaxMessages = 4096;
// The launcher writes everything before it waits, so this bounds nothing
// but a launcher that died half-way.
constexpr bigtime_t kReadTimeout = 5000000;

// Sends without blocking and waits in WaitReady() only when the socket's buffer is full, so one
// deadline covers the whole transfer. MSG_NOSIGNAL turns a closed peer into an error return
// instead of a SIGPIPE that would end the process.
status_t write_fully(int fd, const void* data, size_t size, const be::ipc::Deadline& deadline)
{
	const char* at = static_cast<const char*>(data);
	while (size > 0) {
		ssize_t sent = send(fd, at, size, MSG_NOSIGNAL | MSG_DONTWAIT);
		if (sent < 0) {
			if (errno == EINTR)
				continue;
			if (errno != EAGAIN)
				return errno_to_status(errno);
			status_t status = be::ipc::WaitReady(fd, POLLOUT, deadline);
			if (status != B_OK)
				return status;
			continue;
		}
		// A stream socket may take only a part: when 60 of 100 bytes went out, the next round
		// sends the remaining 40.
		at += sent;
		size -= size_t(sent);
	}
	return B_OK;
}

void append32(std::vector<char>* bytes, uint32 value)
{
	const char* raw = reinterpret_cast<const char*>(&value);
	bytes->insert(bytes->end(), raw, raw + sizeof(value));
}

// The inherited descriptor, if it is what a launcher of our user made.
int inherited_channel()
{
	const char* value = getenv(kLaunchHandoverVariable);
	if (value == nullptr)
		return -1;
	char* end;
	long fd = strtol(value, &end, 10);
	unsetenv(kLaunchHandoverVariable);
	if (end == value || *end != '\0' || fd < 3 || fd > 65535)
		return -1;
	struct stat st;
	uid_t uid;
	pid_t pid;
	if (fstat(int(fd), &st) != 0 || !S_ISSOCK(st.st_mode)
		|| be::ipc::PeerCredentials(int(fd), &uid, &pid) != B_OK || uid != geteuid()) {
		_debugPrintf("libbe: %s does not name a launcher's channel; ignored\n",
			kLaunchHandoverVariable);
		return -1;
	}
	// Without this, a program the team starts would hold a copy of the socket, and the launcher
	// would not see the stream end when this team closes its own.
	fcntl(int(fd), F_SETFD, FD_CLOEXEC);
	return int(fd);
}

// One deadline covers the head and all messages together. On an error the messages read so far
// stay in the caller's vector.
status_t read_messages(int fd, std::vector<std::unique_ptr<BMessage>>* messages)
{
	be::ipc::Deadline deadline(kReadTimeout);
	uint32 head[2];
	status_t status = be::ipc::ReadFully(fd, head, sizeof(head), deadline);
	if (status != B_OK)
		return status;
	if (head[0] != kHandoverMagic || head[1] > kMaxMessages)
		return B_BAD_DATA;
	for (uint32 i = 0; i < head[1]; i++) {
		uint32 size;
		status = be::ipc::ReadFully(fd, &size, sizeof(size), deadline);
		if (status != B_OK)
			return status;
		// Checked before the buffer is made, as a broken length could otherwise ask for almost 4
		// GiB.
		if (size > be::ipc::kMaxPayloadSize)
			return B_BAD_DATA;
		std::vector<char> bytes(size);
		status = be::ipc::ReadFully(fd, bytes.data(), size, deadline);
		auto message = std::make_unique<BMessage>();
		if (status == B_OK)
			status = unflatten_from(message.get(), bytes.data(), size);
		if (status != B_OK)
			return status;
		messages->push_back(std::move(message));
	}
	return B_OK;
}

} // namespace

status_t LaunchHandover::Open()
{
	int fds[2];
	if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
		return errno_to_status(errno);
	// Both ends are close-on-exec, so a program started by another thread does not get them;
	// whoever starts the child must make the child end inheritable.
	fOwn.Reset(fds[0]);
	fChild.Reset(fds[1]);
	return B_OK;
}

std::string LaunchHandover::EnvironmentEntry() const
{
	return std::string(kLaunchHandoverVariable) + "=" + std::to_string(fChild.Get());
}

// Everything is flattened into one buffer first, so a message that cannot be flattened fails the
// call before a byte is sent. Two messages of 100 and 50 flat bytes make 8 + 104 + 54 = 166 bytes.
status_t LaunchHandover::SendMessages(const std::vector<const BMessage*>& messages,
	bigtime_t timeout)
{
	std::vector<char> bytes;
	append32(&bytes, kHandoverMagic);
	append32(&bytes, uint32(messages.size()));
	for (const BMessage* message : messages) {
		std::vector<char> flat;
		status_t status = flatten_to(*message, &flat);
		if (status != B_OK)
			return status;
		append32(&bytes, uint32(flat.size()));
		bytes.insert(bytes.end(), flat.begin(), flat.end());
	}
	return write_fully(fOwn.Get(), bytes.data(), bytes.size(), be::ipc::Deadline(timeout));
}

status_t LaunchHandover::AwaitOutcome(bigtime_t timeout, status_t* outcome, team_id* team)
{
	int32 word[2];
	status_t status = be::ipc::ReadFully(fOwn.Get(), word, sizeof(word),
		be::ipc::Deadline(timeout));
	// The stream can only end once every copy of the child end is closed, so CloseChildEnd() must
	// come before this wait; otherwise a dead child shows up as a timeout.
	if (status == B_BAD_PORT_ID)
		return B_LAUNCH_FAILED;
	if (status != B_OK)
		return status;
	*outcome = word[0];
	*team = word[1];
	return B_OK;
}

namespace {

int sClaimedChannel = -1;
bool sClaimed = false;

} // namespace

void claim_launch_channel()
{
	if (sClaimed)
		return;
	sClaimed = true;
	sClaimedChannel = inherited_channel();
}

status_t take_launch_handover(std::vector<std::unique_ptr<BMessage>>* messages,
	be::ipc::UniqueFd* channel)
{
	claim_launch_channel();
	channel->Reset(sClaimedChannel);
	// The descriptor now belongs to channel. A second call finds -1 here and delivers nothing.
	sClaimedChannel = -1;
	if (!channel->IsValid())
		return B_OK;
	status_t status = read_messages(channel->Get(), messages);
	if (status != B_OK)
		_debugPrintf("libbe: team %d: launch messages unreadable (%s)\n", int(getpid()),
			strerror(status));
	return status;
}

void report_launch_outcome(be::ipc::UniqueFd* channel, status_t outcome, team_id team)
{
	if (!channel->IsValid())
		return;
	int32 word[2] = { outcome, team };
	write_fully(channel->Get(), word, sizeof(word), be::ipc::Deadline(kReadTimeout));
	channel->Reset();
}

} // namespace be::app
