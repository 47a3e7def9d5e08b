// Time from exec to a drawn window: the least a program of the kits shows
// (BApplication, BWindow, one view), against the floor of the display
// stack, the bare Xlib + cairo + FreeType window; the plain Xlib window
// beside them says what the server alone costs.
#include "FirstFrame.h"
#include "Xvfb.h"

#include <stdio.h>

int main()
{
	std::string error;
	if (!testlib::StartXvfb(&error)) {
		fprintf(stderr, "%s\n", error.c_str());
		return 1;
	}
	constexpr int kRuns = 20;
	constexpr double kTarget = 1.5;
	double baselineMs = bench::MedianTimeToFirstFrame(
		bench::RedRectangleProbe(BASELINE_WINDOW, "first-frame baseline"), kRuns);
	double floorMs = bench::MedianTimeToFirstFrame(bench::FloorProbe(CAIRO_WINDOW), kRuns);
	double kitMs = bench::MedianTimeToFirstFrame(
		bench::RedRectangleProbe(KIT_WINDOW, "first-frame kit"), kRuns);
	printf("exec to first frame, median of %d runs\n", kRuns);
	printf("  %-46s %8.2f ms\n", "plain Xlib window, one rectangle", baselineMs);
	bench::ReportAgainstFloor("BApplication + BWindow + one BView", kitMs, floorMs, kTarget);
	return 0;
}
