// BLooper: handlers, locking, posting and the message loop.
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include "app/HandlerTokens.h"
#include "app/LooperPrivate.h"
#include "app/LooperState.h"
#include "app/MessageData.h"
#include "app/Scripting.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>

using namespace be::app;

namespace {

// Taking the lock before the delete waits for any other thread that still holds the looper. It is
// not released here, because ~BLooper() gives up all its levels at the end.
int32 looper_thread(void* data)
{
	BLooper* looper = static_cast<BLooper*>(data);
	LooperAccess::Loop(looper);
	looper->Lock();
	delete looper;
	return B_OK;
}

// The handler a queued message is meant for, if it still belongs here.
BHandler* target_handler(BLooper* looper, int32 token)
{
	if (token == kTargetLooper)
		return looper;
	if (token == kTargetPreferred) {
		BHandler* preferred = looper->PreferredHandler();
		return preferred != nullptr ? preferred : looper;
	}
	std::lock_guard<std::mutex> lock(HandlerTokens::Lock());
	TokenEntry* entry = HandlerTokens::Find(token);
	// A token whose handler is gone, or belongs to another looper by now, gives null, and
	// DispatchOne() drops the message.
	return entry != nullptr && entry->owner == looper ? entry->handler : nullptr;
}

// Walks the specifiers from the current one: each handler either takes the
// message itself, pops a specifier and names another handler here, or has
// dealt with the message (answered or forwarded it) and returns null.
BHandler* resolve_specifiers(BLooper* looper, BMessage* message, BHandler* target)
{
	for (;;) {
		int32 index;
		BMessage specifier;
		int32 form;
		const char* property;
		if (message->GetCurrentSpecifier(&index, &specifier, &form, &property) != B_OK)
			return target;
		BHandler* next = target->ResolveSpecifier(message, index, &specifier, form, property);
		if (next == nullptr)
			return nullptr;
		if (next->Looper() != looper) {
			send_script_error(message, B_BAD_VALUE, "The handler is not in this looper");
			return nullptr;
		}
		int32 nextIndex = -1;
		message->GetCurrentSpecifier(&nextIndex);
		// The same handler at the same index means that nothing was popped: it takes the message
		// itself, and another round would ask the same question forever. If it returned itself but
		// moved from index 1 to 0, it is asked again for specifier 0.
		if (next == target && nextIndex == index)
			return target;
		target = next;
	}
}

void run_event_source(BLooper* looper, LooperEventSource* source)
{
	looper->Lock();
	source->Dispatch();
	looper->Unlock();
}

} // namespace

namespace be::app {

// Each round serves pending source events first, then one queued message, and sleeps only when
// there is neither. A message pushed between Pop() and poll() is not missed, because the queue's
// descriptor stays readable until the queue is empty. Since quitting is tested between rounds,
// messages still queued at the end are left for ~BLooper() to delete.
void LooperAccess::Loop(BLooper* looper)
{
	LooperState& state = State(looper);
	while (!state.quitting) {
		if (state.source != nullptr && state.source->HasPending()) {
			run_event_source(looper, state.source);
			continue;
		}
		if (BMessage* message = state.core->queue.Pop()) {
			looper->Lock();
			DispatchOne(looper, message);
			looper->Unlock();
			continue;
		}
		pollfd fds[2] = {{state.core->queue.FileDescriptor(), POLLIN, 0}, {-1, POLLIN, 0}};
		if (state.source != nullptr)
			fds[1].fd = state.source->FileDescriptor();
		// Without a source only the first entry is polled, so fds[1].revents keeps its initial 0.
		// A poll() that fails, for instance on a signal, just leads to another round.
		if (poll(fds, state.source != nullptr ? 2 : 1, -1) > 0 && fds[1].revents != 0)
			run_event_source(looper, state.source);
	}
}

// Runs with the looper locked and takes the message over: it is deleted on every path unless a
// handler detaches it.
void LooperAccess::DispatchOne(BLooper* looper, BMessage* message)
{
	LooperState& state = State(looper);
	MessageData& data = MessageData::Of(*message);
	data.flags |= kMessageWasDelivered;
	// Handled before the target is looked up, so no handler or DispatchMessage() override sees it.
	if (message->what == kQuitLooper) {
		state.quitting = true;
		delete message;
		return;
	}
	BHandler* handler = target_handler(looper, data.targetToken);
	if (handler == nullptr) {
		delete message;
		return;
	}
	state.current = message;
	if (message->HasSpecifiers())
		handler = resolve_specifiers(looper, message, handler);
	if (handler != nullptr)
		looper->DispatchMessage(message, handler);
	// DetachCurrentMessage() sets current to null, and then this deletes nothing. That is why it
	// goes through state.current and not through message, which may belong to somebody else by
	// now.
	delete state.current;
	state.current = nullptr;
}

void looper_set_event_source(BLooper* looper, LooperEventSource* source)
{
	LooperAccess::State(looper).source = source;
}

void looper_set_thread_name(BLooper* looper, const char* name)
{
	LooperAccess::State(looper).threadName = name;
}

int looper_queue_fd(const BLooper* looper)
{
	return LooperAccess::State(looper).core->queue.FileDescriptor();
}

// The token must be set before the push, because the looper's thread may pop and delete the
// message at once. The push ignores the capacity and so never waits for room.
void looper_enqueue(BLooper* looper, BMessage* message, int32 handlerToken)
{
	MessageData::Of(*message).targetToken = handlerToken;
	LooperAccess::State(looper).core->queue.PushAlways(message);
}

std::vector<BMessage*> looper_take_queued(BLooper* looper, bool (*matches)(const BMessage& message))
{
	return LooperAccess::State(looper).core->queue.TakeIf(matches);
}

} // namespace be::app

// The looper becomes its own first handler, at index 0, and starts out locked by the thread that
// creates it. That lock is what Run() gives up, so handlers can be added in between without the
// loop running.
BLooper::BLooper(const char* name, int32 priority, int32 portCapacity)
	: BHandler(name), fState(new LooperState)
{
	fState->priority = priority;
	fState->core->queue.SetCapacity(portCapacity);
	HandlerTokens::SetCore(HandlerAccess::Token(this), fState->core);
	AddHandler(this);
	Lock();
}

BLooper::~BLooper()
{
	// Unreachable first, so that nothing is posted to a looper half gone.
	HandlerTokens::Remove(HandlerAccess::Token(this));
	// Keeps the lock alive past the delete of fState, since it is released through core at the
	// very end. Threads waiting in LockWithTimeout() hold references of their own; they get the
	// lock then, see alive false and return B_BAD_VALUE.
	std::shared_ptr<LooperCore> core = fState->core;
	core->alive = false;
	core->queue.Close();
	for (BHandler* handler : fState->handlers)
		HandlerAccess::SetLooper(handler, nullptr);
	while (BMessage* message = core->queue.Pop())
		delete message;
	delete fState;
	fState = nullptr;
	core->lock.UnlockAll();
}

status_t BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	return PostMessage(&message);
}

status_t BLooper::PostMessage(BMessage* message)
{
	return BMessenger(this, this).SendMessage(message);
}

status_t BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	BMessage message(command);
	return PostMessage(&message, handler, replyTo);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	if (handler != nullptr && handler->Looper() != this)
		return B_MISMATCHED_VALUES;
	return BMessenger(handler, this).SendMessage(message, replyTo);
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	// Only a request aimed at the looper itself asks QuitRequested(); one aimed at another handler
	// reaches its MessageReceived() like any message. The reply goes out before Quit(), which
	// deletes a looper that was never run.
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		bool quit = QuitRequested();
		if (message->IsSourceWaiting()) {
			BMessage reply(B_REPLY);
			reply.AddBool("result", quit);
			message->SendReply(&reply);
		}
		if (quit)
			Quit();
		return;
	}
	handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

BMessage* BLooper::CurrentMessage() const
{
	return fState->current;
}

// The caller owns the message from here on, and DispatchOne() no longer deletes it. A second call
// during the same dispatch returns null.
BMessage* BLooper::DetachCurrentMessage()
{
	BMessage* message = fState->current;
	fState->current = nullptr;
	return message;
}

void BLooper::AddHandler(BHandler* handler)
{
	// A handler that already belongs to a looper, even this one, is left where it is without an
	// error, so no handler is listed twice.
	if (handler == nullptr || handler->Looper() != nullptr)
		return;
	fState->handlers.push_back(handler);
	HandlerAccess::SetLooper(handler, this);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
	auto& handlers = fState->handlers;
	auto found = std::find(handlers.begin(), handlers.end(), handler);
	if (handler == this || found == handlers.end())
		return false;
	handlers.erase(found);
	HandlerAccess::SetLooper(handler, nullptr);
	// Otherwise target_handler() could hand later messages to a handler that has left or been
	// deleted; with null it falls back to the looper.
	if (fState->preferred == handler)
		fState->preferred = nullptr;
	return true;
}

int32 BLooper::CountHandlers() const
{
	return int32(fState->handlers.size());
}

BHandler* BLooper::HandlerAt(int32 index) const
{
	if (index < 0 || index >= CountHandlers())
		return nullptr;
	return fState->handlers[size_t(index)];
}

int32 BLooper::IndexOf(BHandler* handler) const
{
	auto& handlers = fState->handlers;
	auto found = std::find(handlers.begin(), handlers.end(), handler);
	return found == handlers.end() ? -1 : int32(found - handlers.begin());
}

BHandler* BLooper::PreferredHandler() const
{
	return fState->preferred;
}

void BLooper::SetPreferredHandler(BHandler* handler)
{
	if (handler == nullptr || handler->Looper() == this)
		fState->preferred = handler;
}

// Must be called with the looper locked, normally by the constructor's own lock. If no thread can
// be spawned, the looper stays locked and not running, so the call may be repeated.
thread_id BLooper::Run()
{
	if (fState->running)
		return B_ALREADY_RUNNING;
	const char* name = !fState->threadName.empty() ? fState->threadName.c_str()
		: Name() != nullptr && Name()[0] != '\0' ? Name() : "looper";
	thread_id thread = spawn_thread(looper_thread, name, fState->priority, this);
	if (thread < 0)
		return thread;
	// The new thread is still suspended, so running and core->thread are set before it executes
	// anything; Quit() relies on both to tell whose thread it is on.
	fState->running = true;
	fState->core->thread = thread;
	// Gives up one level only. A caller that locked once more goes from 2 to 1, and the loop
	// cannot dispatch until that is released too.
	Unlock();
	resume_thread(thread);
	return thread;
}

// From the looper's own thread the loop ends after the current message and
// the looper is deleted then (the call returns, unlike on BeOS, where it
// does not: code after Quit must not touch the looper). From another thread,
// which must hold the lock, the loop is told to end and the call waits
// until the looper is gone.
void BLooper::Quit()
{
	LooperState& state = *fState;
	if (!state.running) {
		delete this;
		return;
	}
	thread_id thread = state.core->thread;
	// Only a flag is set, because DispatchOne() still uses the looper's state after the handler
	// returns. looper_thread() deletes the looper once the loop has ended.
	if (find_thread(NULL) == thread) {
		state.quitting = true;
		return;
	}
	// The looper's thread may delete the looper as soon as the lock is free, so from there on only
	// this reference and the local thread id are used.
	std::shared_ptr<LooperCore> core = state.core;
	// Goes behind what is already queued: with three messages waiting, those three are dispatched
	// first, unless one of them ends the loop itself.
	looper_enqueue(this, new BMessage(kQuitLooper), kTargetLooper);
	// All levels must go, since the loop needs the lock to reach the quit message. With one of two
	// levels kept, wait_for_thread() would never return.
	core->lock.UnlockAll();
	status_t result;
	wait_for_thread(thread, &result);
}

bool BLooper::QuitRequested()
{
	return true;
}

thread_id BLooper::Thread() const
{
	return fState->core->thread;
}

team_id BLooper::Team() const
{
	return getpid();
}

bool BLooper::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
	std::shared_ptr<LooperCore> core = fState->core;
	status_t status = core->lock.Lock(timeout);
	// The looper may have been destroyed while this thread waited, so alive is tested only with
	// the lock held. On failure the lock is given back and the caller must not call Unlock().
	if (status == B_OK && !core->alive) {
		core->lock.Unlock();
		return B_BAD_VALUE;
	}
	return status;
}

void BLooper::Unlock()
{
	fState->core->lock.Unlock();
}

bool BLooper::IsLocked() const
{
	return fState->core->lock.Owner() == find_thread(NULL);
}

thread_id BLooper::LockingThread() const
{
	return fState->core->lock.Owner();
}

int32 BLooper::CountLocks() const
{
	return fState->core->lock.Count();
}

BHandler* BLooper::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
	int32 what, const char* property)
{
	return BHandler::ResolveSpecifier(message, index, specifier, what, property);
}

status_t BLooper::GetSupportedSuites(BMessage* data)
{
	return BHandler::GetSupportedSuites(data);
}
