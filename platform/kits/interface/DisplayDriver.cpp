// The driver module, loaded on first use; and the display readied for an application's first window
// on threads of their own while the application starts: one loads the
// driver and opens the connection the window will take, the other renders
// the system fonts' glyphs. Both are joined before the process's static
// objects go at exit, and before what the display libraries set up for
// exit while the threads used them.
#include "interface/DisplayBackend.h"

#include <FindDirectory.h>
#include <Path.h>

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <type_traits>

namespace be::interface {

// What the table passes by value must be plain bytes.
static_assert(std::is_trivially_copyable_v<BRect> && std::is_trivially_copyable_v<BPoint>
	&& std::is_trivially_copyable_v<rgb_color> && std::is_standard_layout_v<BRect>);

namespace {

const char* const kDriverFile = "libbe_x11.so";

const be_display_driver_table* LoadDriver()
{
	static const be_display_driver_table* driver = nullptr;
	static std::once_flag once;
	std::call_once(once, [] {
		BPath folder;
		if (find_directory(B_BEOS_LIB_DIRECTORY, &folder) != B_OK
			|| folder.Append(kDriverFile) != B_OK) {
			return;
		}
		void* module = dlopen(folder.Path(), RTLD_LAZY | RTLD_LOCAL);
		auto entry = module != nullptr
			? reinterpret_cast<be_display_driver_entry>(dlsym(module, BE_DISPLAY_DRIVER_ENTRY))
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
	std::condition_variable done;
	bool started = false;
	bool opening = false;
	bool warming = false;
	be_display_connection* connection = nullptr;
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

// Exit runs its handlers in the reverse order of their registration, and
// the display libraries register theirs while a thread uses them (libXau
// frees the authority file's name that opening the connection wrote): a
// thread registers the join again once its work is done, so that it comes
// before those. The first registration, made before the threads started,
// still joins them when exit comes while they work.
void JoinBeforeWhatTheWorkRegistered()
{
	atexit(JoinAtExit);
}

void* OpenPrepared(void*)
{
	Preparation& state = State();
	be_display_connection* connection = nullptr;
	status_t status;
	if (const be_display_driver_table* driver = LoadDriver())
		connection = driver->open_connection(&status);
	{
		std::lock_guard<std::mutex> guard(state.lock);
		state.connection = connection;
		state.opening = false;
	}
	state.done.notify_all();
	JoinBeforeWhatTheWorkRegistered();
	return nullptr;
}

void* WarmFonts(void*)
{
	Preparation& state = State();
	if (const be_display_driver_table* driver = LoadDriver()) {
		for (const FontDescription& font : state.fonts) {
			be_display_font described = font.ForDriver();
			driver->warm_font(&described);
		}
	}
	{
		std::lock_guard<std::mutex> guard(state.lock);
		state.warming = false;
	}
	state.done.notify_all();
	JoinBeforeWhatTheWorkRegistered();
	return nullptr;
}


bool Start(Preparation& state, void* (*work)(void*))
{
	if (pthread_create(&state.threads[state.threadCount], nullptr, work, nullptr) != 0)
		return false;
	state.threadCount++;
	return true;
}

} // namespace

const be_display_driver_table* display_driver()
{
	return LoadDriver();
}

be_display_connection* take_prepared_display_connection()
{
	Preparation& state = State();
	std::unique_lock<std::mutex> guard(state.lock);
	// The fonts too: what the warming thread left in cairo's shared caches
	// is then seen by the window that draws with them, in order.
	state.done.wait(guard, [&state] { return !state.opening && !state.warming; });
	be_display_connection* connection = state.connection;
	state.connection = nullptr;
	return connection;
}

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
	state.warming = Start(state, WarmFonts);
}

} // namespace be::interface
