// The display backend's functions, carried out by the driver module loaded
// on first use; and the display readied for an application's first window
// on threads of their own while the application starts: one loads the
// driver and opens the connection the window will take, the other renders
// the system fonts' glyphs. Both are joined before the process's static
// objects go at exit.
#include "interface/DisplayDriver.h"

#include <FindDirectory.h>
#include <Path.h>

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

namespace be::interface {

const char* const kPrivateDragType = "application/x-vnd.Be-flattened-message";

namespace {

const char* const kDriverFile = "libbe_x11.so";

const DisplayDriver* LoadDriver()
{
	static const DisplayDriver* driver = nullptr;
	static std::once_flag once;
	std::call_once(once, [] {
		BPath folder;
		if (find_directory(B_BEOS_LIB_DIRECTORY, &folder) != B_OK
			|| folder.Append(kDriverFile) != B_OK) {
			return;
		}
		void* module = dlopen(folder.Path(), RTLD_LAZY | RTLD_LOCAL);
		auto entry = module != nullptr
			? reinterpret_cast<const DisplayDriver* (*)()>(dlsym(module, BE_DISPLAY_DRIVER_ENTRY))
			: nullptr;
		if (entry == nullptr) {
			fprintf(stderr, "cannot load the display driver %s: %s\n", folder.Path(), dlerror());
			return;
		}
		driver = entry();
	});
	return driver;
}

struct Preparation {
	std::mutex lock;
	std::condition_variable opened;
	bool started = false;
	bool opening = false;
	std::unique_ptr<DisplayConnection> connection;
	std::vector<FontDescription> fonts;
	pid_t team = -1;
	pthread_t threads[2];
	int threadCount = 0;
};

// Never destroyed: the threads use it until they are joined at exit.
Preparation& State()
{
	static Preparation* state = new Preparation;
	return *state;
}

void* OpenPrepared(void*)
{
	Preparation& state = State();
	std::unique_ptr<DisplayConnection> connection;
	status_t status;
	if (const DisplayDriver* driver = LoadDriver())
		connection = driver->OpenConnection(&status);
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
	if (const DisplayDriver* driver = LoadDriver()) {
		for (const FontDescription& font : State().fonts)
			driver->WarmFont(font);
	}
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

bool Start(Preparation& state, void* (*work)(void*))
{
	if (pthread_create(&state.threads[state.threadCount], nullptr, work, nullptr) != 0)
		return false;
	state.threadCount++;
	return true;
}

// The prepared connection, once: waits while it is being opened; null when
// nothing was prepared, it failed, or it was taken already.
std::unique_ptr<DisplayConnection> TakePrepared()
{
	Preparation& state = State();
	std::unique_lock<std::mutex> guard(state.lock);
	state.opened.wait(guard, [&state] { return !state.opening; });
	return std::move(state.connection);
}

} // namespace

void PrepareDisplay(const std::vector<FontDescription>& fonts)
{
	const char* name = getenv("DISPLAY");
	if (name == nullptr || name[0] == '\0')
		return;
	Preparation& state = State();
	std::lock_guard<std::mutex> guard(state.lock);
	if (state.started)
		return;
	state.started = true;
	state.team = getpid();
	state.fonts = fonts;
	atexit(JoinAtExit);
	state.opening = Start(state, OpenPrepared);
	Start(state, WarmFonts);
}

std::unique_ptr<DisplayConnection> OpenDisplayConnection(status_t* status)
{
	if (std::unique_ptr<DisplayConnection> prepared = TakePrepared()) {
		*status = B_OK;
		return prepared;
	}
	const DisplayDriver* driver = LoadDriver();
	if (driver == nullptr) {
		*status = B_ERROR;
		return nullptr;
	}
	return driver->OpenConnection(status);
}

status_t QueryScreen(BRect* frame, int32* depth)
{
	const DisplayDriver* driver = LoadDriver();
	return driver != nullptr ? driver->QueryScreen(frame, depth) : B_ERROR;
}

status_t RingBell()
{
	const DisplayDriver* driver = LoadDriver();
	return driver != nullptr ? driver->RingBell() : B_ERROR;
}

float MeasureString(const FontDescription& font, const char* utf8)
{
	const DisplayDriver* driver = LoadDriver();
	return driver != nullptr ? driver->MeasureString(font, utf8) : 0;
}

FontMetrics MeasureFont(const FontDescription& font)
{
	const DisplayDriver* driver = LoadDriver();
	return driver != nullptr ? driver->MeasureFont(font) : FontMetrics();
}

} // namespace be::interface
