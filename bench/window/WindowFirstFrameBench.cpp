// From exec to the first drawn frame of a window with a menu bar and two
// boxes, beside the plain-Xlib baseline; and the peak memory (VmHWM) of
// both once their window is drawn.
#include "FirstFrame.h"
#include "Xvfb.h"

#include <InterfaceDefs.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string WindowTitle(Display* display, Window window)
{
	Atom type;
	int format;
	unsigned long count, after;
	unsigned char* data = nullptr;
	if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 256,
			False, AnyPropertyType, &type, &format, &count, &after, &data) != Success
		|| data == nullptr)
		return "";
	std::string title(reinterpret_cast<char*>(data), count);
	XFree(data);
	return title;
}

bool Drawn(Display* display, const bench::FirstFrameProbe& probe)
{
	Window root, parent, *children = nullptr;
	unsigned int count = 0;
	if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
		return false;
	bool drawn = false;
	for (unsigned int i = 0; i < count && !drawn; i++) {
		XWindowAttributes attributes;
		if (WindowTitle(display, children[i]) != probe.title
			|| !XGetWindowAttributes(display, children[i], &attributes)
			|| attributes.map_state != IsViewable)
			continue;
		XImage* image = XGetImage(display, children[i], probe.x, probe.y, 1, 1, AllPlanes, ZPixmap);
		if (image != nullptr) {
			drawn = (XGetPixel(image, 0, 0) & 0xffffff) == probe.color;
			XDestroyImage(image);
		}
	}
	XFree(children);
	return drawn;
}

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

// VmHWM once the window shows its probe colour; -1 when it never does.
long PeakMemoryAtFirstFrame(const bench::FirstFrameProbe& probe)
{
	Display* display = XOpenDisplay(nullptr);
	pid_t child = fork();
	if (child == 0) {
		std::vector<char*> argv;
		for (const std::string& argument : probe.argv)
			argv.push_back(const_cast<char*>(argument.c_str()));
		argv.push_back(nullptr);
		execv(argv[0], argv.data());
		_exit(127);
	}
	long peak = -1;
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (std::chrono::steady_clock::now() < deadline) {
		if (Drawn(display, probe)) {
			peak = PeakKilobytes(child);
			break;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	kill(child, SIGKILL);
	waitpid(child, nullptr, 0);
	XCloseDisplay(display);
	return peak;
}

uint32_t Rgb(rgb_color color)
{
	return uint32_t(color.red) << 16 | uint32_t(color.green) << 8 | color.blue;
}

} // namespace

int main()
{
	std::string error;
	if (!testlib::StartXvfb(&error)) {
		fprintf(stderr, "%s\n", error.c_str());
		return 1;
	}
	bench::FirstFrameProbe baseline;
	baseline.argv = {BASELINE_WINDOW, "first-frame baseline"};
	baseline.title = "first-frame baseline";
	baseline.x = 20;
	baseline.y = 20;
	baseline.color = 0xff0000;

	// The background box's groove on the window's second column: drawn
	// in the same update as the menu bar and both boxes.
	bench::FirstFrameProbe settings;
	settings.argv = {SETTINGS_WINDOW, "first-frame settings"};
	settings.title = "first-frame settings";
	settings.x = 1;
	settings.y = 150;
	settings.color = Rgb(tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_3_TINT));

	constexpr int kRuns = 20;
	double baselineMs = bench::MedianTimeToFirstFrame(baseline, kRuns);
	double settingsMs = bench::MedianTimeToFirstFrame(settings, kRuns);
	long baselineKb = PeakMemoryAtFirstFrame(baseline);
	long settingsKb = PeakMemoryAtFirstFrame(settings);
	if (baselineMs < 0 || settingsMs < 0) {
		fprintf(stderr, "a window never appeared (baseline %.2f, settings %.2f)\n", baselineMs,
			settingsMs);
		return 1;
	}
	printf("exec to first frame, median of %d runs; peak memory (VmHWM) at that frame\n", kRuns);
	printf("  %-52s %8.2f ms %8ld KiB\n", "baseline (Xlib, one window, one rectangle)",
		baselineMs, baselineKb);
	printf("  %-52s %8.2f ms %8ld KiB\n", "BApplication + BWindow, menu bar, three BBoxes",
		settingsMs, settingsKb);
	return 0;
}
