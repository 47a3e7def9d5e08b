/*
 * Moves launch messages into the queue of a running application, and out again if it ends before
 * it reads them. hand_launch_to() sends them in one envelope and waits for a status;
 * accept_launch() unpacks it, marks each message and queues it; close_launch_inbox() finds the
 * waiting ones by that mark. sApplication is set while the inbox is open, and sInboxLock keeps
 * queueing and closing apart.
 */
#include "app/LaunchInbox.h"

#include <Messenger.h>

#include "app/LooperPrivate.h"
#include "app/MessageData.h"
#include "app/MessengerPrivate.h"

#include <mutex>

namespace be::app {
namespace {

constexpr char kMessageField[] = "message";

std::mutex sInboxLock;
BLooper* sApplication = nullptr;  // while the inbox is open

bool handed_over(const BMessage& message)
{
	return (MessageData::Of(message).flags & kMessageHandedOver) != 0;
}

} // namespace

status_t hand_launch_to(team_id team, const std::vector<const BMessage*>& messages,
	bigtime_t timeout)
{
	BMessage envelope(kLaunchEnvelope);
	for (const BMessage* message : messages) {
		status_t status = envelope.AddMessage(kMessageField, message);
		if (status != B_OK)
			return status;
	}
	BMessenger inbox = MessengerAccess::Make(team, kLaunchInboxToken, B_NULL_TOKEN);
	BMessage answer;
	status_t status = inbox.SendMessage(&envelope, &answer, timeout, timeout);
	if (status != B_OK)
		return status;
	// A team that dropped the envelope unanswered did not take it either.
	int32 taken;
	if (answer.what != B_REPLY || answer.FindInt32("error", &taken) != B_OK)
		return B_BAD_REPLY;
	return taken;
}

void open_launch_inbox(BLooper* application)
{
	std::lock_guard<std::mutex> lock(sInboxLock);
	sApplication = application;
}

status_t accept_launch(const BMessage& envelope)
{
	type_code type;
	int32 count = 0;
	if (envelope.GetInfo(kMessageField, &type, &count) != B_OK)
		count = 0;
	// Every message is unpacked before the first is queued, so an unreadable one refuses the whole
	// envelope and the application never sees half a launch.
	std::vector<std::unique_ptr<BMessage>> messages;
	for (int32 i = 0; i < count; i++) {
		auto message = std::make_unique<BMessage>();
		status_t status = envelope.FindMessage(kMessageField, i, message.get());
		if (status != B_OK)
			return status;
		MessageData::Of(*message).flags |= kMessageHandedOver;
		messages.push_back(std::move(message));
	}
	// Held until the last message is queued. If the inbox could close in between, the launcher
	// would be told B_OK for messages that nobody takes out again.
	std::lock_guard<std::mutex> lock(sInboxLock);
	if (sApplication == nullptr)
		return B_NOT_ALLOWED;
	// Past the queue's capacity: a launch brings a handful of messages, and
	// the listener that calls this must never wait for the application.
	for (std::unique_ptr<BMessage>& message : messages)
		looper_enqueue(sApplication, message.release(), kTargetPreferred);
	return B_OK;
}

std::vector<std::unique_ptr<BMessage>> close_launch_inbox()
{
	std::lock_guard<std::mutex> lock(sInboxLock);
	std::vector<std::unique_ptr<BMessage>> waiting;
	if (sApplication == nullptr)
		return waiting;
	for (BMessage* message : looper_take_queued(sApplication, handed_over)) {
		MessageData::Of(*message).flags &= ~kMessageHandedOver;
		waiting.emplace_back(message);
	}
	// Cleared under the same lock as the taking, so no envelope can slip in between and be left
	// behind.
	sApplication = nullptr;
	return waiting;
}

} // namespace be::app
