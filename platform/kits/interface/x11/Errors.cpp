#include "interface/x11/Errors.h"

#include <stdio.h>
#include <unistd.h>

#include <mutex>
#include <set>

namespace be::interface::x11 {

namespace {

thread_local ErrorTrap* sTrap = nullptr;

// Never destroyed: windows may go, and errors come, while static objects
// are destroyed at exit.
struct Registry {
	std::mutex lock;
	std::set<unsigned long> windows;
	std::set<std::string> reported;
};

Registry& TheRegistry()
{
	static Registry* registry = new Registry;
	return *registry;
}

bool IsLive(unsigned long resource)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	return registry.windows.count(resource) > 0;
}

// "BadAlloc (insufficient resources for operation) in X_CreatePixmap".
std::string Describe(Display* display, const XErrorEvent& error)
{
	char text[256];
	XGetErrorText(display, error.error_code, text, sizeof(text));
	char request[16];
	snprintf(request, sizeof(request), "%d", error.request_code);
	char name[128];
	XGetErrorDatabaseText(display, "XRequest", request, request, name, sizeof(name));
	return std::string(text) + " in " + name;
}

int HandleError(Display* display, XErrorEvent* error)
{
	if (ErrorTrap::Collect(display, *error))
		return 0;
	if ((error->error_code == BadWindow || error->error_code == BadDrawable)
		&& !IsLive(error->resourceid))
		return 0;
	ReportOnce("X " + std::to_string(error->error_code) + " " + std::to_string(error->request_code),
		"X error: " + Describe(display, *error));
	return 0;
}

// A connection is gone (the server ended, or killed this client): Xlib
// cannot go on with it and would call exit() from whichever thread met the
// loss, a window's thread as often as not, running the static destructors
// under threads that still use what they destroy. The team ends at once
// instead, after writing out what it has printed, as exit would have.
int HandleLostConnection(Display* display)
{
	ReportOnce("X connection", std::string("lost the connection to the X server ")
		+ DisplayString(display));
	fflush(nullptr);
	_exit(1);
}

} // namespace

void InstallErrorHandler()
{
	XSetErrorHandler(HandleError);
	XSetIOErrorHandler(HandleLostConnection);
}

void WindowMade(Window window)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	registry.windows.insert(window);
}

void WindowGoing(Window window)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	registry.windows.erase(window);
}

void ReportOnce(const std::string& kind, const std::string& message)
{
	Registry& registry = TheRegistry();
	{
		std::lock_guard<std::mutex> guard(registry.lock);
		if (!registry.reported.insert(kind).second)
			return;
	}
	fprintf(stderr, "%s\n", message.c_str());
}

ErrorTrap::ErrorTrap(Display* display)
	:
	fDisplay(display),
	fOuter(sTrap),
	fFirstRequest(NextRequest(display)),
	fSynced(fFirstRequest)
{
	sTrap = this;
}

ErrorTrap::~ErrorTrap()
{
	if (NextRequest(fDisplay) != fSynced)
		XSync(fDisplay, False);
	sTrap = fOuter;
}

bool ErrorTrap::Sync()
{
	XSync(fDisplay, False);
	fSynced = NextRequest(fDisplay);
	return fFirstCode == Success;
}

bool ErrorTrap::Collect(Display* display, const XErrorEvent& error)
{
	ErrorTrap* trap = sTrap;
	// Requests sent before the trap was set are not its own.
	if (trap == nullptr || trap->fDisplay != display || error.serial < trap->fFirstRequest)
		return false;
	if (trap->fFirstCode == Success) {
		trap->fFirstCode = error.error_code;
		trap->fFirstError = Describe(display, error);
	}
	return true;
}

} // namespace be::interface::x11
