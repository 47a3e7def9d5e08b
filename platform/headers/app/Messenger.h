// Messenger.h - BMessenger, the address of a handler, here or in another team.
//
// A messenger names its target by team and tokens, never by pointer, so a
// messenger outliving its target is merely invalid: sending through it fails
// with B_BAD_PORT_ID (the looper is gone) or B_BAD_HANDLER (the handler is).
#ifndef _MESSENGER_H
#define _MESSENGER_H

#include <Message.h>
#include <OS.h>
#include <SupportDefs.h>

class BHandler;
class BLooper;

namespace be::app {
struct MessengerAccess;
}

// The handler token of a messenger aimed at its looper's preferred handler.
#define B_PREFERRED_TOKEN (-2)
#define B_NULL_TOKEN (-1)

class BMessenger {
public:
	BMessenger();
	// Aims at handler, which must belong to a looper (looper, when given,
	// must be that one), or with handler NULL at looper's preferred handler.
	BMessenger(const BHandler* handler, const BLooper* looper = NULL,
		status_t* result = NULL);
	// Aims at the running application with that signature.
	BMessenger(const char* signature, team_id team = -1, status_t* result = NULL);
	BMessenger(const BMessenger& other);
	~BMessenger();

	BMessenger& operator=(const BMessenger& other);
	bool operator==(const BMessenger& other) const;
	bool operator!=(const BMessenger& other) const { return !(*this == other); }
	bool operator<(const BMessenger& other) const;

	bool IsTargetLocal() const;
	// The target handler (NULL for a preferred-handler messenger) and its
	// looper, for a target of this team.
	BHandler* Target(BLooper** looper) const;
	bool LockTarget() const;
	status_t LockTargetWithTimeout(bigtime_t timeout) const;

	// Asynchronous: the message is copied; answers go to replyTo.
	status_t SendMessage(uint32 command, BHandler* replyTo = NULL) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = NULL,
		bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	status_t SendMessage(BMessage* message, BMessenger replyTo,
		bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	// Synchronous: waits for the answer, B_NO_REPLY when the target dropped
	// the message unanswered. A looper's own thread cannot wait on itself:
	// that gives B_MESSAGE_TO_SELF.
	status_t SendMessage(uint32 command, BMessage* reply) const;
	status_t SendMessage(BMessage* message, BMessage* reply,
		bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
		bigtime_t replyTimeout = B_INFINITE_TIMEOUT) const;

	bool IsValid() const;
	team_id Team() const;

private:
	friend struct be::app::MessengerAccess;

	team_id fTeam;
	int32 fLooperToken;
	int32 fHandlerToken;
};

#endif // _MESSENGER_H
