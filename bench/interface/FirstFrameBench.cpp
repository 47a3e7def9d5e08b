// Time from exec to a drawn window, for the plain-Xlib baseline. Later
// benchmarks time the platform's own windows with the same harness and
// print their figure beside this one.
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
	bench::FirstFrameProbe baseline = bench::RedRectangleProbe(BASELINE_WINDOW,
		"first-frame baseline");
	constexpr int kRuns = 20;
	double median = bench::MedianTimeToFirstFrame(baseline, kRuns);
	if (median < 0) {
		fprintf(stderr, "the baseline window never appeared\n");
		return 1;
	}
	printf("exec to first frame, median of %d runs\n", kRuns);
	printf("  baseline (Xlib, one window, one rectangle): %.2f ms\n", median);
	return 0;
}
