// The team's table of handler tokens, by which messengers name handlers.
//
// A messenger never holds a pointer: it is resolved here, under the table's
// lock, so a handler or looper that is gone simply is not found. A looper's
// entry also holds its core (lock and queue), which outlives the looper as
// long as someone still uses it, so that locking through a messenger whose
// looper was just deleted fails cleanly instead of touching freed memory.
#ifndef APP_HANDLER_TOKENS_H
#define APP_HANDLER_TOKENS_H

#include <Handler.h>
#include <Looper.h>

#include <memory>
#include <mutex>

namespace be::app {

class LooperCore;

struct TokenEntry {
	BHandler* handler = nullptr;
	BLooper* owner = nullptr;             // the looper the handler belongs to
	std::shared_ptr<LooperCore> core;     // set when the handler is a looper
};

class HandlerTokens {
public:
	static int32 Add(BHandler* handler);
	static void Remove(int32 token);
	static void SetOwner(int32 token, BLooper* owner);
	static void SetCore(int32 token, std::shared_ptr<LooperCore> core);

	// The lock under which entries stay valid; Find needs it held.
	static std::mutex& Lock();
	static TokenEntry* Find(int32 token);
};

struct HandlerAccess {
	static int32 Token(const BHandler* handler) { return handler->fToken; }
	static void SetLooper(BHandler* handler, BLooper* looper);
};

} // namespace be::app

#endif
