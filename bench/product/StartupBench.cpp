// From exec to the drawn settings window, with the Templates folder and
// the settings file already there (the usual start), against the floor of
// the display stack, the bare Xlib + cairo + FreeType window (target: at
// most 1.5 times it); the plain Xlib window beside them.
#include "FirstFrame.h"
#include "ScratchHome.h"
#include "Xvfb.h"

#include <Message.h>

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A settings record as the window leaves it, so that start-up reads one.
void PrepareSettings(const std::string& settings_folder)
{
	std::string product = settings_folder + "/Quorvex/Nookwrangler";
	std::filesystem::create_directories(product + "/Templates/Plain");
	BMessage settings('sett');
	settings.AddPoint("winloc", BPoint(200, 200));
	settings.AddBool("do_move", true);
	settings.AddInt8("do_open", 3);
	settings.AddBool("do_clobber", false);
	settings.AddBool("do_keep_position", true);
	settings.AddBool("do_clean_up", false);
	std::string flat(size_t(settings.FlattenedSize()), '\0');
	settings.Flatten(flat.data(), ssize_t(flat.size()));
	std::ofstream(product + "/settings", std::ios::binary) << flat;
}

} // namespace

int main()
{
	std::string error;
	if (!testlib::StartXvfb(&error)) {
		fprintf(stderr, "%s\n", error.c_str());
		return 1;
	}
	std::string settings_folder = testlib::MakeScratchDir("settings");
	PrepareSettings(settings_folder);
	setenv("XDG_CONFIG_HOME", settings_folder.c_str(), 1);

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
