// The driver module, loaded on first use; and the display readied for an
// application's windows on threads of their own: one loads the driver and
// opens the connection the first window will take (and, each time one is
// taken, the next window's), the other renders the system fonts' glyphs.
// Those still at work are joined before the process's static objects go at
// exit, and before what the display libraries set up for exit while the
// threads used them; those done have detached themselves.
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
	pthread_t opener;
	bool openerJoinable = false;
	pthread_t warmer;
	bool warmerJoinable = false;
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
		if (state.openerJoinable)
			threads.push_back(state.opener);
		if (state.warmerJoinable)
			threads.push_back(state.warmer);
		state.openerJoinable = state.warmerJoinable = false;
	}
	for (pthread_t thread : threads)
		pthread_join(thread, nullptr);
}

// Exit runs its handlers in the reverse order of their registration, and
// the display libraries register theirs from the threads (libXau, which
// frees the authority file's name that opening a connection writes, on its
// first call): the first opener registers the join again once the driver
// has done that set-up, before it opens anything, and the warmer once its
// work is done, so that the join comes before those. The first
// registration, made before the threads started, joins them when exit
// comes before.
void JoinBeforeWhatTheWorkRegistered()
{
	atexit(JoinAtExit);
}

// With the state locked, once a thread's work is done: unless exit is
// joining it already, it detaches itself, touching nothing that exit
// destroys from here on. A team that ends without exit's handlers (on a
// lost display connection) so leaves no finished thread unjoined.
void DetachWhenDone(bool* joinable)
{
	if (*joinable)
		pthread_detach(pthread_self());
	*joinable = false;
}

void* OpenPrepared(void* first)
{
	Preparation& state = State();
	be_display_connection* connection = nullptr;
	status_t status;
	const be_display_driver_table* driver = LoadDriver();
	if (first != nullptr) {
		if (driver != nullptr)
			driver->prepare_process();
		JoinBeforeWhatTheWorkRegistered();
	}
	if (driver != nullptr)
		connection = driver->open_connection(&status);
	{
		std::lock_guard<std::mutex> guard(state.lock);
		state.connection = connection;
		state.opening = false;
		DetachWhenDone(&state.openerJoinable);
	}
	state.done.notify_all();
	return nullptr;
}

// The fonts, then the connection the display-wide services (the screen's
// frame, the bell) keep: both are wanted later than the first window's
// connection.
void* WarmFonts(void*)
{
	Preparation& state = State();
	if (const be_display_driver_table* driver = LoadDriver()) {
		for (const FontDescription& font : state.fonts) {
			be_display_font described = font.ForDriver();
			driver->warm_font(&described);
		}
		BRect frame;
		int32 depth;
		driver->query_screen(&frame, &depth);
	}
	JoinBeforeWhatTheWorkRegistered();
	std::lock_guard<std::mutex> guard(state.lock);
	DetachWhenDone(&state.warmerJoinable);
	return nullptr;
}

// With the state locked and no connection being opened.
void StartOpening(Preparation& state, bool first)
{
	state.opening = pthread_create(&state.opener, nullptr, OpenPrepared,
		first ? &state : nullptr) == 0;
	state.openerJoinable = state.opening;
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
	if (connection != nullptr && !state.ending && state.team == getpid())
		StartOpening(state, false);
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
	StartOpening(state, true);
	state.warmerJoinable = pthread_create(&state.warmer, nullptr, WarmFonts, nullptr) == 0;
}

} // namespace be::interface
