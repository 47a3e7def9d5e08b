// From the add-on's call to the template pop-up drawn at the pointer, the
// way the Tracker's Add-ons menu calls it (a host loads the image from the
// add-ons folder and calls process_refs with a folder): once with the
// application not running (it is launched), once with it running (the
// message is handed to it). The clock starts when the host begins to load
// the image, as a Tracker that has long been running does on the user's
// choice: the host's own exec is no part of it (it is printed beside).
// Beside the floor of the display stack, the bare Xlib + cairo + FreeType
// window from exec to its first frame. Targets: at most 2x the floor when
// not running, 1x when running. Beside the running case, what it cannot
// come in under: a pop-up of the same items opened by Go() in a running
// application of the bench's own, until drawn.
#include "FirstFrame.h"
#include "Median.h"
#include "ProductBenchSetUp.h"
#include "ScratchHome.h"
#include "Xvfb.h"

#include <Application.h>
#include <FindDirectory.h>
#include <InterfaceDefs.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <Path.h>
#include <PopUpMenu.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using bench::Median;

namespace {

const char* const kSignature = "application/x-vnd.quorvex-nookwrangler";
const int kPointerX = 300;
const int kPointerY = 250;

uint32_t Rgb(rgb_color color)
{
	return (uint32_t(color.red) << 16) | (uint32_t(color.green) << 8) | color.blue;
}

void EndApplication()
{
	for (int i = 0; i < 500; i++) {
		team_id team = BMessenger(kSignature).Team();
		if (team <= 0)
			return;
		kill(team, SIGKILL);
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
}

// Escape until the pop-up has gone; the application stays.
void DismissMenu()
{
	for (int i = 0; i < 50; i++) {
		std::string found = testlib::CommandOutput(
			"xdotool search --onlyvisible --name '^templates$' 2>/dev/null");
		if (found.empty())
			return;
		testlib::Xdotool("mousemove " + std::to_string(kPointerX) + " "
			+ std::to_string(kPointerY) + " key Escape");
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
}

// Milliseconds from exec to exit of a program.
double TimeToExit(const std::vector<std::string>& arguments)
{
	const auto start = std::chrono::steady_clock::now();
	pid_t child = fork();
	if (child == 0) {
		std::vector<char*> argv;
		for (const std::string& argument : arguments)
			argv.push_back(const_cast<char*>(argument.c_str()));
		argv.push_back(nullptr);
		execv(argv[0], argv.data());
		_exit(127);
	}
	waitpid(child, nullptr, 0);
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
		.count();
}

// The host's mark of when it began to load the add-on, written with -t.
bool ReadStart(const std::string& path, std::chrono::steady_clock::time_point* start)
{
	long long nanoseconds = 0;
	std::ifstream file(path);
	if (!(file >> nanoseconds))
		return false;
	*start = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanoseconds));
	return true;
}

// One call to drawn: milliseconds from the host's exec, and from its
// start on the add-on (negative when the pop-up or the mark never came).
struct CallTimes {
	double fromExec = -1;
	double fromCall = -1;
};

CallTimes TimeCall(const bench::FirstFrameProbe& popup, const std::string& startFile)
{
	std::remove(startFile.c_str());
	CallTimes times;
	std::chrono::steady_clock::time_point drawn, start;
	times.fromExec = bench::TimeToFirstFrame(popup, 10000, nullptr, &drawn);
	if (times.fromExec >= 0 && ReadStart(startFile, &start))
		times.fromCall = std::chrono::duration<double, std::milli>(drawn - start).count();
	return times;
}

// The product's menu for two templates, without their icons.
BPopUpMenu* TemplatesMenu()
{
	BPopUpMenu* menu = new BPopUpMenu("templates");
	BMenuItem* heading = new BMenuItem("Shape as", NULL);
	heading->SetEnabled(false);
	menu->AddItem(heading);
	menu->AddItem(new BMenuItem("Photos", NULL));
	menu->AddItem(new BMenuItem("Plain", NULL));
	menu->AddSeparatorItem();
	for (const char* command : { "Add as Template…", "Settings…", "Templates…" })
		menu->AddItem(new BMenuItem(command, NULL));
	return menu;
}

// Go() to drawn in an application of the bench's own that runs already,
// each pop-up dismissed before the next; the median.
double InProcessPopUp(const bench::FirstFrameProbe& popup, int runs)
{
	std::thread running([] {
		BApplication* application = new BApplication("application/x-vnd.quorvex-popup-floor");
		application->Run();
		delete application;
	});
	for (int i = 0; i < 500 && (be_app == nullptr || be_app->Thread() <= 0); i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	std::vector<double> times;
	for (int i = 0; i < runs; i++) {
		BPopUpMenu* menu = TemplatesMenu();
		const double ms = bench::TimeToDrawn(popup, [menu] {
			menu->SetAsyncAutoDestruct(true);
			menu->Go(BPoint(kPointerX, kPointerY), false, true, true);
		});
		if (ms >= 0)
			times.push_back(ms);
		DismissMenu();
	}
	be_app->PostMessage(B_QUIT_REQUESTED);
	running.join();
	return Median(times);
}

} // namespace

int main()
{
	const std::string settings_folder = bench::StartProductBench();
	if (settings_folder.empty())
		return 1;
	bench::StoreProductSettings(settings_folder, { "Plain", "Photos" }, BPoint(600, 400));
	const std::string folder = testlib::MakeScratchDir("window folder");
	BPath addons;
	find_directory(B_BEOS_ADDONS_DIRECTORY, &addons);
	const std::string addon = std::string(addons.Path()) + "/Tracker/Nookwrangler";
	const std::string startFile = testlib::MakeScratchDir("marks") + "/call started";

	// The heading's row right of its label: the menu's own background.
	bench::FirstFrameProbe popup;
	popup.argv = { ADDON_HOST, "-w", "-t", startFile, addon, folder };
	popup.title = "templates";
	popup.x = 105;
	popup.y = 5;
	popup.color = Rgb(ui_color(B_MENU_BACKGROUND_COLOR));

	constexpr int kRuns = 15;
	bench::FirstFrameProbe floor = bench::RedRectangleProbe(CAIRO_WINDOW, "first-frame cairo");
	const double floor_ms = bench::MedianTimeToFirstFrame(floor, kRuns);

	// What the host costs before it calls anything: its exec, libbe and the
	// image loaded as an add-on (a folder that does not exist stops it
	// there); a Tracker has paid its exec long before.
	std::vector<double> host_times;
	for (int i = 0; i < kRuns; i++)
		host_times.push_back(TimeToExit({ ADDON_HOST, addon, "/nonexistent folder" }));

	std::vector<double> launched, handed, launchedFromExec, handedFromExec;
	auto keep = [](const CallTimes& times, std::vector<double>* fromCall,
		std::vector<double>* fromExec) {
		if (times.fromCall >= 0)
			fromCall->push_back(times.fromCall);
		if (times.fromExec >= 0)
			fromExec->push_back(times.fromExec);
	};
	for (int i = 0; i < kRuns; i++) {
		EndApplication();
		testlib::Xdotool("mousemove " + std::to_string(kPointerX) + " "
			+ std::to_string(kPointerY));
		keep(TimeCall(popup, startFile), &launched, &launchedFromExec);
	}
	EndApplication();

	// The application runs with its window (at 600,400, away from the
	// pointer); each call's pop-up is dismissed before the next.
	pid_t running = fork();
	if (running == 0) {
		execl(testlib::BuiltProgram("Nookwrangler").c_str(), "Nookwrangler", (char*)NULL);
		_exit(127);
	}
	for (int i = 0; i < 500 && !BMessenger(kSignature).IsValid(); i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	for (int i = 0; i < kRuns; i++) {
		testlib::Xdotool("mousemove " + std::to_string(kPointerX) + " "
			+ std::to_string(kPointerY));
		keep(TimeCall(popup, startFile), &handed, &handedFromExec);
		DismissMenu();
	}
	kill(running, SIGKILL);
	waitpid(running, nullptr, 0);
	EndApplication();
	const double in_process_ms = InProcessPopUp(popup, kRuns);

	const double launched_ms = Median(launched);
	const double handed_ms = Median(handed);
	printf("add-on call to the template pop-up drawn, median of %d runs\n", kRuns);
	printf("  floor, Xlib + cairo + FreeType window, exec to first frame: %.2f ms\n", floor_ms);
	printf("  not timed, the host's own exec with the image loaded, to its exit: %.2f ms; "
		"from the host's exec to drawn: launched %.2f ms, handed over %.2f ms\n",
		Median(host_times), Median(launchedFromExec), Median(handedFromExec));
	printf("  floor, the same pop-up opened by Go() in a running application, to drawn: "
		"%.2f ms\n", in_process_ms);
	bool missed = false;
	auto report = [&](const char* what, double ms, double target) {
		if (ms < 0 || floor_ms <= 0) {
			printf("  %s: did not appear MISSED\n", what);
			missed = true;
			return;
		}
		const double ratio = ms / floor_ms;
		printf("  %s: %.2f ms (%.2fx the floor, target %.0fx)%s\n", what, ms, ratio, target,
			ratio > target ? " MISSED" : "");
		missed = missed || ratio > target;
	};
	report("application not running (launched)", launched_ms, 2);
	report("application running (handed over)", handed_ms, 1);
	return 0;
}
