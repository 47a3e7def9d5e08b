// The inside of a BLooper.
#ifndef APP_LOOPER_STATE_H
#define APP_LOOPER_STATE_H

#include <Looper.h>

#include "app/LooperCore.h"

#include <memory>
#include <string>
#include <vector>

namespace be::app {

class LooperEventSource;

// Ends a looper's loop; posted by Quit from another thread.
constexpr uint32 kQuitLooper = uint32('_') << 24 | uint32('Q') << 16 | uint32('I') << 8 | 'T';

class LooperState {
public:
	std::shared_ptr<LooperCore> core = std::make_shared<LooperCore>();
	std::vector<BHandler*> handlers;
	BHandler* preferred = nullptr;
	BMessage* current = nullptr;
	bool running = false;
	bool quitting = false; // touched only by the looper's own thread
	int32 priority = B_NORMAL_PRIORITY;
	std::string threadName; // empty: the looper's name
	LooperEventSource* source = nullptr;
};

struct LooperAccess {
	static LooperState& State(const BLooper* looper) { return *looper->fState; }
	// Takes and dispatches messages until the looper is told to quit.
	static void Loop(BLooper* looper);
	static void DispatchOne(BLooper* looper, BMessage* message);
};

} // namespace be::app

#endif
