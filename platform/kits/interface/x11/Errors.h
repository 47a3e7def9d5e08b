// X errors. Xlib's handler is one for the whole process; by default it
// ends the program. Ours lets the harmless ones pass (a request that met a
// window already gone: ours being destroyed, or a drag peer's), tells every
// other kind once on standard error, and lets code that must know whether
// its requests worked (making a window) collect their errors instead. A
// lost connection ends the team at once (see Errors.cpp).
#ifndef BE_INTERFACE_X11_ERRORS_H
#define BE_INTERFACE_X11_ERRORS_H

#include <X11/Xlib.h>

#include <string>

namespace be::interface::x11 {

// Once, before the first connection: both handlers.
void InstallErrorHandler();

// The windows of ours that live: an error about any other window is one
// that went under a request.
void WindowMade(Window window);
void WindowGoing(Window window);

// Writes `message` on standard error the first time `kind` comes up.
void ReportOnce(const std::string& kind, const std::string& message);

// While it lives, the errors of requests this thread makes on `display`
// are collected here rather than reported.
class ErrorTrap {
public:
	explicit ErrorTrap(Display* display);
	~ErrorTrap();
	ErrorTrap(const ErrorTrap&) = delete;
	ErrorTrap& operator=(const ErrorTrap&) = delete;

	// Waits until the server has carried out everything sent so far;
	// true when none of it failed.
	bool Sync();
	// The first error as Xlib words it, with its request; its code.
	const std::string& FirstError() const { return fFirstError; }
	int FirstErrorCode() const { return fFirstCode; }

	// From the handler: an error of this trap's display and thread.
	static bool Collect(Display* display, const XErrorEvent& error);

private:
	Display* fDisplay;
	ErrorTrap* fOuter;
	unsigned long fFirstRequest;
	unsigned long fSynced;
	std::string fFirstError;
	int fFirstCode = Success;
};

} // namespace be::interface::x11

#endif
