// From exec to the first drawn frame of a window with a menu bar and two
// boxes, against the floor of the display stack (the bare Xlib + cairo +
// FreeType window), with the plain Xlib window beside them; and the peak
// memory (VmHWM) of each once its window is drawn.
#include "FirstFrame.h"
#include "Xvfb.h"

#include <InterfaceDefs.h>

#include <stdio.h>

#include <string>

namespace {

// VmHWM once the window shows its probe colour; -1 when it never does.
long PeakMemoryAtFirstFrame(const bench::FirstFrameProbe& probe)
{
	long peak = -1;
	bench::TimeToFirstFrame(probe, 10000, &peak);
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
	bench::FirstFrameProbe baseline = bench::RedRectangleProbe(BASELINE_WINDOW,
		"first-frame baseline");
	bench::FirstFrameProbe floor = bench::FloorProbe(CAIRO_WINDOW);

	// The background box's groove on the window's second column: drawn
	// in the same update as the menu bar and both boxes.
	bench::FirstFrameProbe settings;
	settings.argv = {SETTINGS_WINDOW, "first-frame settings"};
	settings.title = "first-frame settings";
	settings.x = 1;
	settings.y = 150;
	settings.color = Rgb(tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_3_TINT));

	constexpr int kRuns = 20;
	constexpr double kTarget = 1.5;
	double baselineMs = bench::MedianTimeToFirstFrame(baseline, kRuns);
	double floorMs = bench::MedianTimeToFirstFrame(floor, kRuns);
	double settingsMs = bench::MedianTimeToFirstFrame(settings, kRuns);
	long baselineKb = PeakMemoryAtFirstFrame(baseline);
	long floorKb = PeakMemoryAtFirstFrame(floor);
	long settingsKb = PeakMemoryAtFirstFrame(settings);
	printf("exec to first frame, median of %d runs; peak memory (VmHWM) at that frame\n", kRuns);
	printf("  %-46s %8.2f ms %8ld KiB\n", "plain Xlib window, one rectangle", baselineMs,
		baselineKb);
	printf("  %-46s %8.2f ms %8ld KiB\n", "Xlib + cairo + FreeType, rectangle and text",
		floorMs, floorKb);
	printf("  %-46s %8.2f ms %8ld KiB\n", "BApplication + BWindow, menu bar, three BBoxes",
		settingsMs, settingsKb);
	bench::ReportAgainstFloor("settings-like window", settingsMs, floorMs, kTarget);
	return 0;
}
