// BApplication: the main looper, its launch sequence and its hooks.
#include <Application.h>
#include <Message.h>

#include "app/AppPrivate.h"
#include "app/CommandPath.h"
#include "app/LaunchArguments.h"
#include "app/LaunchHandover.h"
#include "app/LooperPrivate.h"
#include "app/LooperState.h"
#include "app/MessageData.h"
#include "app/QuitSignals.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <string>
#include <vector>

BApplication* be_app = nullptr;
BMessenger be_app_messenger;

using namespace be::app;

namespace {

std::atomic<ApplicationHooks*> sHooks{nullptr};

// A MIME type's longest form, as the registry keeps it.
constexpr size_t kMaxSignatureLength = 240;

bool valid_signature(const char* signature)
{
	return signature != nullptr && strncasecmp(signature, "application/", 12) == 0
		&& signature[12] != '\0' && strlen(signature) < kMaxSignatureLength;
}

} // namespace

namespace be::app {

void set_application_hooks(ApplicationHooks* hooks)
{
	sHooks = hooks;
}

} // namespace be::app

BApplication::BApplication(const char* signature)
	: BLooper(executable_name().c_str()),
	  fSignature(nullptr), fInitStatus(B_NO_INIT), fLaunching(true)
{
	_Init(signature, nullptr);
}

BApplication::BApplication(const char* signature, status_t* error)
	: BLooper(executable_name().c_str()),
	  fSignature(nullptr), fInitStatus(B_NO_INIT), fLaunching(true)
{
	_Init(signature, error);
}

// The launch messages wait in the queue from the start, in the order
// B_ARGV_RECEIVED (or B_REFS_RECEIVED for arguments that all name
// entries), then what the registry hands over (B_REFS_RECEIVED);
// Run adds B_READY_TO_RUN behind them.
void BApplication::_Init(const char* signature, status_t* error)
{
	fSignature = strdup(signature != nullptr ? signature : "");
	fInitStatus = valid_signature(signature) ? B_OK : B_BAD_VALUE;
	if (be_app != nullptr)
		fInitStatus = B_ALREADY_RUNNING;
	else {
		// Published whole: another thread may be waiting for the
		// application to exist (and reads it with an acquire).
		__atomic_store_n(&be_app, this, __ATOMIC_RELEASE);
		be_app_messenger = BMessenger(this);
	}
	// The environment is settled before any thread of the kits starts:
	// getenv() is not safe while another thread changes it.
	put_platform_bin_on_path();
	claim_launch_channel();
	if (std::unique_ptr<BMessage> argv = own_launch_message(launch_arguments()))
		looper_enqueue(this, argv.release(), kTargetLooper);
	ApplicationHooks* hooks = sHooks;
	if (fInitStatus == B_OK && hooks != nullptr) {
		BList launchMessages;
		fInitStatus = hooks->Started(this, fSignature, &launchMessages);
		for (int32 i = 0; i < launchMessages.CountItems(); i++)
			looper_enqueue(this, static_cast<BMessage*>(launchMessages.ItemAt(i)), kTargetLooper);
	}
	// Once registered: a team that hands its launch over ends in Started
	// and never needs the display, and a thread made while the display
	// driver loads waits for the loader (the registration's listener did,
	// for milliseconds).
	if (fInitStatus == B_OK && be_app == this)
		application_prepare_display();
	if (error != nullptr)
		*error = fInitStatus;
}

BApplication::~BApplication()
{
	ApplicationHooks* hooks = sHooks;
	if (be_app == this) {
		if (hooks != nullptr)
			hooks->Stopped(this);
		__atomic_store_n(&be_app, nullptr, __ATOMIC_RELEASE);
		be_app_messenger = BMessenger();
	}
	free(fSignature);
}

status_t BApplication::InitCheck() const
{
	return fInitStatus;
}

const char* BApplication::Signature() const
{
	return fSignature;
}

thread_id BApplication::Run()
{
	LooperState& state = LooperAccess::State(this);
	if (state.running)
		return B_ALREADY_RUNNING;
	thread_id self = find_thread(NULL);
	state.running = true;
	state.core->thread = self;
	looper_enqueue(this, new BMessage(B_READY_TO_RUN), kTargetLooper);
	looper_set_event_source(this, be::app::watch_quit_signals());
	int32 locks = state.core->lock.UnlockAll();
	LooperAccess::Loop(this);
	looper_set_event_source(this, nullptr);
	be::app::stop_watching_quit_signals();
	for (int32 i = 0; i < locks; i++)
		Lock();
	state.running = false;
	return self;
}

// On the application's thread the loop ends after the current message;
// from elsewhere the request is queued. Either way Run returns and main
// deletes the object, as on BeOS. An accepted quit request is the one
// exception: its windows have just quit and posted what they had to say on
// their way out (a last settings record, say), so the loop ends behind that.
// Either way the application stops taking launches at once: a launch from
// now on starts a new instance.
void BApplication::Quit()
{
	ApplicationHooks* hooks = sHooks;
	if (hooks != nullptr && be_app == this)
		hooks->Quitting(this);
	LooperState& state = LooperAccess::State(this);
	bool ownThread = !state.running || find_thread(NULL) == state.core->thread;
	if (ownThread && !(state.current != nullptr && state.current->what == B_QUIT_REQUESTED))
		state.quitting = true;
	else
		looper_enqueue(this, new BMessage(kQuitLooper), kTargetLooper);
}

// Every window is asked; the first one that refuses keeps the application.
bool BApplication::QuitRequested()
{
	for (int32 i = application_count_windows() - 1; i >= 0; i--) {
		BLooper* window = application_window_at(i);
		if (window == nullptr || !window->Lock())
			continue;
		if (!window->QuitRequested()) {
			window->Unlock();
			return false;
		}
		window->Quit();
	}
	return true;
}

void BApplication::ReadyToRun()
{
}

void BApplication::ArgvReceived(int32 argc, char** argv)
{
}

void BApplication::RefsReceived(BMessage* message)
{
}

void BApplication::AboutRequested()
{
}

void BApplication::AppActivated(bool active)
{
}

void BApplication::Pulse()
{
}

bool BApplication::IsLaunching() const
{
	return fLaunching;
}

namespace {

void deliver_argv(BApplication* application, BMessage* message)
{
	int32 argc = 0;
	message->FindInt32("argc", &argc);
	std::vector<char*> argv;
	const char* argument;
	for (int32 i = 0; i < argc && message->FindString("argv", i, &argument) == B_OK; i++)
		argv.push_back(const_cast<char*>(argument));
	argv.push_back(nullptr);
	application->ArgvReceived(int32(argv.size() - 1), argv.data());
}

} // namespace

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler != this) {
		BLooper::DispatchMessage(message, handler);
		return;
	}
	switch (message->what) {
		case B_ARGV_RECEIVED:
			deliver_argv(this, message);
			break;
		case B_REFS_RECEIVED:
			RefsReceived(message);
			break;
		case B_READY_TO_RUN:
			ReadyToRun();
			fLaunching = false;
			break;
		case B_ABOUT_REQUESTED:
			AboutRequested();
			break;
		case B_APP_ACTIVATED: {
			bool active = false;
			message->FindBool("active", &active);
			AppActivated(active);
			break;
		}
		case B_PULSE:
			Pulse();
			break;
		default:
			BLooper::DispatchMessage(message, handler);
			break;
	}
}
