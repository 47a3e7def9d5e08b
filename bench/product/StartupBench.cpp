// From exec to the drawn settings window, with the Templates folder and
// the settings file already there (the usual start), against the floor of
// the display stack, the bare Xlib + cairo + FreeType window (target: at
// most 1.5 times it); the plain Xlib window beside them.
#include "FirstFrame.h"
#include "ProductBenchSetUp.h"
#include "ScratchHome.h"
#include "Xvfb.h"

#include <Message.h>

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

int main()
{
	const std::string settings_folder = bench::StartProductBench();
	if (settings_folder.empty())
		return 1;
	bench::StoreProductSettings(settings_folder, { "Plain" }, BPoint(200, 200));

	constexpr int kRuns = 20;
	constexpr double kTarget = 1.5;
	bench::FirstFrameProbe baseline = bench::RedRectangleProbe(BASELINE_WINDOW,
		"first-frame baseline");
	bench::FirstFrameProbe floor = bench::FloorProbe(CAIRO_WINDOW);

	// A point of the background box below the drop boxes' labels, in the
	// panel grey of the look.
	bench::FirstFrameProbe product;
	product.argv = { testlib::BuiltProgram("Nookwrangler") };
	product.title = "Nookwrangler";
	product.x = 100;
	product.y = 80;
	product.color = 0xd8d8d8;

	double baseline_ms = bench::MedianTimeToFirstFrame(baseline, kRuns);
	double floor_ms = bench::MedianTimeToFirstFrame(floor, kRuns);
	double product_ms = bench::MedianTimeToFirstFrame(product, kRuns);
	printf("exec to first frame, median of %d runs\n", kRuns);
	printf("  %-46s %8.2f ms\n", "plain Xlib window, one rectangle", baseline_ms);
	bench::ReportAgainstFloor("Nookwrangler settings window", product_ms, floor_ms, kTarget);
	return 0;
}
