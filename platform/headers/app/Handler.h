// Handler.h - BHandler, the object that a message is delivered to.
#ifndef _HANDLER_H
#define _HANDLER_H

#include <SupportDefs.h>

class BLooper;
class BMessage;

namespace be::app {
struct HandlerAccess;
}

class BHandler {
public:
	BHandler(const char* name = NULL);
	virtual ~BHandler();

	virtual void MessageReceived(BMessage* message);

	BLooper* Looper() const;
	// Locks the handler's looper, and tells whether the handler still
	// belongs to it once the lock is held.
	bool LockLooper();
	status_t LockLooperWithTimeout(bigtime_t timeout);
	void UnlockLooper();
	void SetName(const char* name);
	const char* Name() const;

	virtual void SetNextHandler(BHandler* handler);
	BHandler* NextHandler() const;

	// Scripting: returns the handler for the current specifier (this one
	// for its own properties), after popping it for another handler, or
	// NULL once it has answered or forwarded the message itself.
	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
		int32 what, const char* property);
	virtual status_t GetSupportedSuites(BMessage* data);

private:
	friend struct be::app::HandlerAccess;

	BHandler(const BHandler&) = delete;
	BHandler& operator=(const BHandler&) = delete;

	char* fName;
	int32 fToken;
	BLooper* fLooper;
	BHandler* fNextHandler;
};

#endif // _HANDLER_H
