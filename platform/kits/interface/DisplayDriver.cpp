// The driver module, loaded on first use; and the display readied for an
// application's windows on threads of their own: one loads the driver,
// then the first window's connection is opened (and, each time one is
// taken, the next window's), the display-wide services' connection too,
// while the system fonts' glyphs are rendered. Those still at work are
// joined before the process's static objects go at exit, and before what
// the display libraries set up for exit while the threads used them; those
// done have detached themselves.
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
	// Exit has begun: no thread starts any more.
	bool ending = false;
	bool opening = false;
	// The next window's connection, opened before it is asked for.
	be_display_connection* connection = nullptr;
	std::vector<FontDescription> fonts;
	pid_t team = -1;
	// The threads at work, which exit joins.
	std::vector<pthread_t> working;
};

// Never destroyed: the threads use it until they end.
Preparation& State()
{
	static Preparation* state = new Preparation;
	return *state;
}

// A forked child has none of its parent's threads to wait for (nor may
// it take the lock, which one of them may have held at the fork); the team
// is set before this is registered.
void JoinAtExit()
{
	Preparation& state = State();
	if (state.team != getpid())
		return;
	std::vector<pthread_t> threads;
	{
		std::lock_guard<std::mutex> guard(state.lock);
		state.ending = true;
		threads.swap(state.working);
	}
	for (pthread_t thread : threads)
		pthread_join(thread, nullptr);
}

// Exit runs its handlers in the reverse order of their registration, and
// the display libraries register theirs from the threads (libXau, which
// frees the authority file's name that opening a connection writes, on its
// first call): the first thread registers the join again once the driver
// has done that set-up, before it opens anything, and every thread once
// its work is done, so that the join comes before those. The first
// registration, made before the threads started, joins them when exit
// comes before.
void JoinBeforeWhatTheWorkRegistered()
{
	atexit(JoinAtExit);
}

// With the state locked: a thread at work until it ends, unless exit has
// begun.
bool StartThread(Preparation& state, void* (*work)(void*))
{
	pthread_t thread;
	if (state.ending || pthread_create(&thread, nullptr, work, nullptr) != 0)
		return false;
	state.working.push_back(thread);
	return true;
}

// With the state locked, once a thread's work is done: unless exit is
// joining it already, it detaches itself, touching nothing that exit
// destroys from here on. A team that ends without exit's handlers (on a
// lost display connection) so leaves no finished thread unjoined.
void DetachWhenDone(Preparation& state)
{
	pthread_t self = pthread_self();
	for (auto thread = state.working.begin(); thread != state.working.end(); thread++) {
		if (pthread_equal(*thread, self)) {
			state.working.erase(thread);
			pthread_detach(self);
			return;
		}
	}
}

// Once a thread's work is done.
void EndWork(Preparation& state)
{
	JoinBeforeWhatTheWorkRegistered();
	std::lock_guard<std::mutex> guard(state.lock);
	DetachWhenDone(state);
}

// The connection just opened (null when that failed) is the next window's.
void EndOpening(Preparation& state, be_display_connection* connection)
{
	JoinBeforeWhatTheWorkRegistered();
	{
		std::lock_guard<std::mutex> guard(state.lock);
		state.connection = connection;
		state.opening = false;
		DetachWhenDone(state);
	}
	state.done.notify_all();
}

// Opens the next window's connection; the driver is loaded.
void OpenAhead(const be_display_driver_table* driver)
{
	status_t status;
	EndOpening(State(), driver->open_connection(&status));
}

void* OpenConnection(void*)
{
	OpenAhead(LoadDriver());
	return nullptr;
}

// With the state locked and no connection being opened.
void StartOpening(Preparation& state)
{
	state.opening = StartThread(state, OpenConnection);
}

// The fonts' faces and glyphs, for the first window's measuring and drawing.
void* WarmFonts(void*)
{
	Preparation& state = State();
	const be_display_driver_table* driver = LoadDriver();
	for (const FontDescription& font : state.fonts) {
		be_display_font described = font.ForDriver();
		driver->warm_font(&described);
	}
	EndWork(state);
	return nullptr;
}

// The connection the display-wide services keep (the screen's frame, the
// bell), which a window's placing asks early.
void* OpenServices(void*)
{
	BRect frame;
	int32 depth;
	LoadDriver()->query_screen(&frame, &depth);
	EndWork(State());
	return nullptr;
}

// The one thread the application's own makes: every thread made while the
// driver loads waits for the loader, so this one loads it and only then
// starts the others, which work side by side while it opens the first
// window's connection (counted as being opened from the start).
void* Prepare(void*)
{
	Preparation& state = State();
	const be_display_driver_table* driver = LoadDriver();
	if (driver == nullptr) {
		EndOpening(state, nullptr);
		return nullptr;
	}
	driver->prepare_process();
	JoinBeforeWhatTheWorkRegistered();
	{
		std::lock_guard<std::mutex> guard(state.lock);
		StartThread(state, OpenServices);
		StartThread(state, WarmFonts);
	}
	OpenAhead(driver);
	return nullptr;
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
	state.done.wait(guard, [&state] { return !state.opening; });
	be_display_connection* connection = state.connection;
	state.connection = nullptr;
	// The next window's, opened while this one is made: a connection costs
	// the better part of a millisecond.
	if (connection != nullptr && state.team == getpid())
		StartOpening(state);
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
	state.opening = StartThread(state, Prepare);
}

} // namespace be::interface
