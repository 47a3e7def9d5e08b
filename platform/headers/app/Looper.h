// Looper.h - BLooper, a thread that takes messages from its queue one by one
// and dispatches them to its handlers, with the looper locked.
#ifndef _LOOPER_H
#define _LOOPER_H

#include <Handler.h>
#include <OS.h>

class BMessage;

namespace be::app {
struct LooperAccess;
class LooperState;
}

#define B_LOOPER_PORT_DEFAULT_CAPACITY 200

class BLooper : public BHandler {
public:
	// The looper is locked by the constructing thread until Run().
	BLooper(const char* name = NULL, int32 priority = B_NORMAL_PRIORITY,
		int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
	virtual ~BLooper();

	// Message posting. Without a handler argument the looper itself is the
	// target; a NULL handler means the preferred handler. Answers go to
	// replyTo, or to be_app when it is NULL.
	status_t PostMessage(uint32 command);
	status_t PostMessage(BMessage* message);
	status_t PostMessage(uint32 command, BHandler* handler, BHandler* replyTo = NULL);
	status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = NULL);

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);
	BMessage* CurrentMessage() const;
	BMessage* DetachCurrentMessage();

	// Handlers.
	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const;
	BHandler* HandlerAt(int32 index) const;
	int32 IndexOf(BHandler* handler) const;
	BHandler* PreferredHandler() const;
	void SetPreferredHandler(BHandler* handler);

	// The loop.
	virtual thread_id Run();
	virtual void Quit();
	virtual bool QuitRequested();
	thread_id Thread() const;
	team_id Team() const;

	// Locking: recursive, one thread at a time.
	bool Lock();
	void Unlock();
	bool IsLocked() const;
	status_t LockWithTimeout(bigtime_t timeout);
	thread_id LockingThread() const;
	int32 CountLocks() const;

	// Scripting.
	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
		int32 what, const char* property);
	virtual status_t GetSupportedSuites(BMessage* data);

private:
	friend struct be::app::LooperAccess;
	friend class BApplication;

	be::app::LooperState* fState;
};

#endif // _LOOPER_H
