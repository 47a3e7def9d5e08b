/*
 * Launches a program and polls the X server until a window with the expected title shows the
 * expected colour at one point, then turns the elapsed times into medians and ratios against a
 * floor. Each timing opens its own display connection before the clock starts, so connecting is
 * not counted. A negative time stands for failure all the way through: the median leaves it out
 * and the report turns it into a miss.
 */
#include "FirstFrame.h"
#include "Median.h"

#include <stdio.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>

namespace bench {

namespace {

// A window without the property gives an empty string. The length is counted in items, which
// equals bytes for 8-bit text.
std::string Title(Display* display, Window window)
{
	Atom type;
	int format;
	unsigned long count, remaining;
	unsigned char* data = nullptr;
	XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024,
		False, AnyPropertyType, &type, &format, &count, &remaining, &data);
	std::string title;
	if (data != nullptr) {
		title.assign(reinterpret_cast<char*>(data), count);
		XFree(data);
	}
	return title;
}

// The window with the title, looking one level below top-level frames too.
Window FindTitled(Display* display, Window parent, const std::string& title, int depth)
{
	Window root, up, *children = nullptr;
	unsigned int count = 0;
	if (!XQueryTree(display, parent, &root, &up, &children, &count))
		return None;
	Window found = None;
	for (unsigned int i = 0; i < count && found == None; i++) {
		if (Title(display, children[i]) == title)
			found = children[i];
		else if (depth > 0)
			found = FindTitled(display, children[i], title, depth - 1);
	}
	if (children != nullptr)
		XFree(children);
	return found;
}

bool ShowsColor(Display* display, Window window, int x, int y, uint32_t color)
{
	XWindowAttributes attributes;
	// XGetImage raises a BadMatch error for an unmapped window or a point outside it, so both are
	// ruled out first.
	if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable
		|| x >= attributes.width || y >= attributes.height)
		return false;
	XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
	if (image == nullptr)
		return false;
	// Bits above the lower 24 are dropped: 0xffff0000 compares as 0xff0000.
	bool same = (XGetPixel(image, 0, 0) & 0xffffff) == color;
	XDestroyImage(image);
	return same;
}

pid_t Launch(const std::vector<std::string>& argv)
{
	std::vector<char*> args;
	for (const std::string& arg : argv)
		args.push_back(const_cast<char*>(arg.c_str()));
	args.push_back(nullptr);
	pid_t pid = fork();
	if (pid == 0) {
		// On success this does not return. The _exit after it ends the forked copy without running
		// the parent's exit handlers or flushing its stdio buffers.
		execvp(args[0], args.data());
		_exit(127);
	}
	return pid;
}

// Works only while the process lives, so it has to be called before the kill. The number after the
// six-character label is parsed up to its unit.
long PeakKilobytes(pid_t pid)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.rfind("VmHWM:", 0) == 0)
			return std::stol(line.substr(6));
	}
	return -1;
}

// Polls until the probe's window shows its colour: true, or false at the
// deadline or once `ended` says the window will not come.
bool WaitShown(Display* display, const FirstFrameProbe& probe,
	std::chrono::steady_clock::time_point deadline, const std::function<bool()>& ended)
{
	// Once found, the window is kept, and later polls only sample its pixel.
	Window window = None;
	while (std::chrono::steady_clock::now() < deadline) {
		if (window == None)
			window = FindTitled(display, DefaultRootWindow(display), probe.title, 1);
		if (window != None && ShowsColor(display, window, probe.x, probe.y, probe.color))
			return true;
		if (ended())
			return false;
		// This pause limits how finely a time can be resolved.
		usleep(200);
	}
	return false;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
		.count();
}

} // namespace

double TimeToFirstFrame(const FirstFrameProbe& probe, int timeoutMs, long* peakKilobytes,
	std::chrono::steady_clock::time_point* drawnAt)
{
	if (peakKilobytes != nullptr)
		*peakKilobytes = -1;
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return -1;
	auto start = std::chrono::steady_clock::now();
	pid_t child = Launch(probe.argv);
	double elapsed = -1;
	// An exited child is reaped here and its pid set to -1. The cleanup below then skips it;
	// kill(-1) would signal every process the caller may signal.
	auto ended = [&child] {
		if (waitpid(child, nullptr, WNOHANG) != child)
			return false;
		child = -1;
		return true;
	};
	if (child > 0 && WaitShown(display, probe, start + std::chrono::milliseconds(timeoutMs), ended)) {
		// The time is taken before memory is read from /proc, so that reading is not counted.
		auto drawn = std::chrono::steady_clock::now();
		elapsed = std::chrono::duration<double, std::milli>(drawn - start).count();
		if (drawnAt != nullptr)
			*drawnAt = drawn;
		if (peakKilobytes != nullptr)
			*peakKilobytes = PeakKilobytes(child);
	}
	if (child > 0) {
		kill(child, SIGKILL);
		waitpid(child, nullptr, 0);
	}
	XCloseDisplay(display);
	return elapsed;
}

double TimeToDrawn(const FirstFrameProbe& probe, const std::function<void()>& ask, int timeoutMs)
{
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return -1;
	// The clock starts before ask(), so the time ask() itself takes is included. With no child to
	// watch, only the deadline ends a failed wait.
	auto start = std::chrono::steady_clock::now();
	ask();
	double elapsed = -1;
	if (WaitShown(display, probe, start + std::chrono::milliseconds(timeoutMs), [] { return false; }))
		elapsed = MillisecondsSince(start);
	XCloseDisplay(display);
	return elapsed;
}

FirstFrameProbe RedRectangleProbe(const std::string& program, const std::string& title)
{
	FirstFrameProbe probe;
	probe.argv = { program, title };
	probe.title = title;
	// The point (20, 20) lies inside the rectangle, which covers x 10 to 59 and y 10 to 39.
	probe.x = 20;
	probe.y = 20;
	probe.color = 0xff0000;
	return probe;
}

double MedianTimeToFirstFrame(const FirstFrameProbe& probe, int runs)
{
	std::vector<double> times;
	for (int i = 0; i < runs; i++) {
		double time = TimeToFirstFrame(probe);
		// With runs of 12, -1 and 10 ms, the values 10 and 12 remain and the upper middle one, 12,
		// is returned.
		if (time >= 0)
			times.push_back(time);
	}
	return Median(times);
}

FirstFrameProbe FloorProbe(const std::string& cairoWindow)
{
	return RedRectangleProbe(cairoWindow, "first-frame cairo");
}

bool ReportAgainstFloor(const char* what, double measuredMs, double floorMs, double target)
{
	// Without this check a failed run would pass: -1 over a floor of 8 gives -0.125, which is
	// below any positive target.
	if (measuredMs < 0 || floorMs < 0) {
		printf("  %-46s did not appear (floor %.2f ms)   MISSED\n", what, floorMs);
		return false;
	}
	double ratio = measuredMs / floorMs;
	// Equality passes: 12 ms over a floor of 8 ms is 1.5, which meets a target of 1.5.
	bool met = ratio <= target;
	printf("  %-46s %8.2f ms   floor (Xlib + cairo + FreeType) %8.2f ms   %5.2fx (target <= %.1fx) %s\n",
		what, measuredMs, floorMs, ratio, target, met ? "ok" : "MISSED");
	return met;
}

} // namespace bench
