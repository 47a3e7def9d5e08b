// Two threads ready the display while the application starts: one opens
// the connection its first window will take, the other renders the system
// fonts' glyphs into the caches. Both are joined before the process's
// static objects go at exit.
#include "interface/x11/DisplayPreparation.h"

#include "interface/x11/Fonts.h"

#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

namespace be::interface::x11 {

namespace {

struct Preparation {
	std::mutex lock;
	std::condition_variable opened;
	bool started = false;
	bool opening = false;
	std::unique_ptr<X11Connection> connection;
	std::vector<FontDescription> fonts;
	pid_t team = -1;
	pthread_t threads[2];
	int threadCount = 0;
};

// Never destroyed: the threads may use it until they are joined at exit.
Preparation& State()
{
	static Preparation* state = new Preparation;
	return *state;
}

void* OpenConnection(void*)
{
	Preparation& state = State();
	std::unique_ptr<X11Connection> connection;
	if (Display* display = OpenXDisplay())
		connection = std::make_unique<X11Connection>(display);
	{
		std::lock_guard<std::mutex> guard(state.lock);
		state.connection = std::move(connection);
		state.opening = false;
	}
	state.opened.notify_all();
	return nullptr;
}

void* WarmFonts(void*)
{
	for (const FontDescription& font : State().fonts)
		WarmFont(font);
	return nullptr;
}

// A forked child has none of its parent's threads to wait for.
void JoinAtExit()
{
	Preparation& state = State();
	if (state.team != getpid())
		return;
	for (int i = 0; i < state.threadCount; i++)
		pthread_join(state.threads[i], nullptr);
	state.threadCount = 0;
}

void Start(Preparation& state, void* (*work)(void*))
{
	if (pthread_create(&state.threads[state.threadCount], nullptr, work, nullptr) == 0)
		state.threadCount++;
}

} // namespace

std::unique_ptr<X11Connection> TakePreparedConnection()
{
	Preparation& state = State();
	std::unique_lock<std::mutex> guard(state.lock);
	state.opened.wait(guard, [&state] { return !state.opening; });
	return std::move(state.connection);
}

} // namespace be::interface::x11

namespace be::interface {

void PrepareDisplay(const std::vector<FontDescription>& fonts)
{
	const char* name = getenv("DISPLAY");
	if (name == nullptr || name[0] == '\0')
		return;
	x11::Preparation& state = x11::State();
	std::lock_guard<std::mutex> guard(state.lock);
	if (state.started)
		return;
	state.started = true;
	state.team = getpid();
	state.fonts = fonts;
	atexit(x11::JoinAtExit);
	state.opening = true;
	x11::Start(state, x11::OpenConnection);
	if (state.threadCount == 0)
		state.opening = false;
	x11::Start(state, x11::WarmFonts);
}

} // namespace be::interface
