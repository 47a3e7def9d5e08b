// The Tracker against what its work costs without it:
//
// 1. Opening a folder of 1,000 entries, each with a stored place and an
//    icon, from the command (as the product runs it) until the window
//    counts all 1,000 and every icon in view is on screen; target at most
//    1.5 x a plain C loop over the same entries (readdir, lstat, both
//    attributes) plus the first frame of a bare Xlib + cairo + FreeType
//    window.
// 2. 100,000 plain entries: the first icon on screen within 2 x that first
//    frame; the count reaching 100,000; the memory per pose at most 1 KiB
//    above the window of an empty folder.
// 3. The trash request (scripting round trip and the move) until the entry
//    is gone, against a plain C open(O_EXCL) + write + rename: at most 2 x.
//
// Each line prints the figure, its baseline, the ratio and MISSED when the
// target is missed.
#include "FirstFrame.h"
#include "LookAttributes.h"
#include "Median.h"
#include "PoseLayout.h"
#include "TrackerRequests.h"
#include "folder_loop.h"
#include "trash_baseline.h"

#include <Entry.h>
#include <FindDirectory.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <Node.h>
#include <OS.h>
#include <Path.h>
#include <Roster.h>
#include <ScrollBar.h>
#include <TypeConstants.h>

#include <ScratchHome.h>
#include <Xvfb.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

using bench::Median;

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kSignature[] = "application/x-vnd.Be-TRAK";
const BRect kFrame(100, 60, 900, 660);

double Milliseconds(Clock::time_point from, Clock::time_point to = Clock::now())
{
	return std::chrono::duration<double, std::milli>(to - from).count();
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs = 60000)
{
	auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
	while (!done()) {
		if (Clock::now() > deadline)
			return false;
		usleep(100);
	}
	return true;
}

void Report(const char* what, double figure, const char* unit, double baseline, double target,
	const char* baselineText)
{
	double ratio = figure / baseline;
	printf("%s: %.2f %s; %s %.2f %s; ratio %.2f (target %.2f)%s\n", what, figure, unit,
		baselineText, baseline, unit, ratio, target, ratio <= target ? "" : "  MISSED");
}

// The program with the arguments, waited for; its exit status.
int Run(std::vector<std::string> argv)
{
	std::vector<char*> raw;
	for (std::string& argument : argv)
		raw.push_back(argument.data());
	raw.push_back(nullptr);
	pid_t pid;
	if (posix_spawn(&pid, raw[0], nullptr, nullptr, raw.data(), environ) != 0)
		return -1;
	int status;
	waitpid(pid, &status, 0);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The Tracker command with the arguments; its exit status.
int RunTracker(const std::vector<std::string>& arguments)
{
	std::vector<std::string> argv = {testlib::BuiltProgram("Tracker")};
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	return Run(argv);
}

// What starting any command and waiting for its end costs on this machine:
// the part of an open no Tracker can save.
double MedianSpawn()
{
	std::vector<double> spawns;
	for (int i = 0; i < 20; i++) {
		auto start = Clock::now();
		Run({"/bin/true"});
		spawns.push_back(Milliseconds(start));
	}
	return Median(spawns);
}

BMessage Ask(uint32 what, std::initializer_list<const char*> properties, int32 window)
{
	BMessage request(what);
	for (const char* property : properties)
		request.AddSpecifier(property);
	request.AddSpecifier("Window", window);
	BMessage reply;
	BMessenger(kSignature).SendMessage(&request, &reply);
	return reply;
}

int32 PoseCount(int32 window)
{
	int32 count = -1;
	Ask(B_COUNT_PROPERTIES, {"Entry", "Poses"}, window).FindInt32("result", &count);
	return count;
}

bool Shows(int32 window, const entry_ref& folder)
{
	entry_ref shown;
	return Ask(B_GET_PROPERTY, {"Path", "Poses"}, window).FindRef("result", &shown) == B_OK
		&& shown == folder;
}

void CloseWindow(int32 window)
{
	BMessage request(B_QUIT_REQUESTED);
	request.AddSpecifier("Window", window);
	BMessage reply;
	BMessenger(kSignature).SendMessage(&request, &reply);
	WaitFor([&] { return !Ask(B_GET_PROPERTY, {"Path", "Poses"}, window).HasRef("result"); });
}

long ResidentKilobytes(pid_t pid)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.rfind("VmRSS:", 0) == 0)
			return std::stol(line.substr(6));
	}
	return -1;
}

entry_ref RefFor(const std::string& path)
{
	entry_ref ref;
	get_ref_for_path(path.c_str(), &ref);
	return ref;
}

uint8 RedIndex()
{
	return system_colors()->index_map[31 << 10];
}

uint32 RedPixel()
{
	rgb_color red = system_colors()->color_list[RedIndex()];
	return (uint32(red.red) << 16) | (uint32(red.green) << 8) | red.blue;
}

// The screen, read back.
class ScreenReader {
public:
	ScreenReader() : fDisplay(XOpenDisplay(nullptr)) {}
	~ScreenReader()
	{
		if (fDisplay != nullptr)
			XCloseDisplay(fDisplay);
	}
	bool Valid() const { return fDisplay != nullptr; }

	// Whether every point shows the colour; read a pixel at a time, which
	// costs the server far less than the whole window would.
	bool Shows(const std::vector<BPoint>& points, uint32 colour)
	{
		for (BPoint point : points) {
			XImage* image = XGetImage(fDisplay, DefaultRootWindow(fDisplay), int(point.x),
				int(point.y), 1, 1, AllPlanes, ZPixmap);
			if (image == nullptr)
				return false;
			bool same = (XGetPixel(image, 0, 0) & 0xffffff) == colour;
			XDestroyImage(image);
			if (!same)
				return false;
		}
		return true;
	}

	// Whether anything but white shows in the rectangle (the window's
	// content is white where it is drawn and nothing covers it).
	bool Drawn(BRect rect)
	{
		XImage* image = XGetImage(fDisplay, DefaultRootWindow(fDisplay), int(rect.left),
			int(rect.top), unsigned(rect.Width() + 1), unsigned(rect.Height() + 1), AllPlanes,
			ZPixmap);
		if (image == nullptr)
			return false;
		bool white = false, other = false;
		for (int y = 0; y < image->height; y++) {
			for (int x = 0; x < image->width; x++) {
				uint32 pixel = XGetPixel(image, x, y) & 0xffffff;
				white = white || pixel == 0xffffff;
				other = other || (pixel != 0xffffff && pixel != 0);
			}
		}
		XDestroyImage(image);
		return white && other;
	}

private:

	Display* fDisplay;
};

tracker::PoseLayout Layout()
{
	tracker::PoseLayout layout;
	layout.SetViewWidth(kFrame.Width() - B_V_SCROLL_BAR_WIDTH);
	return layout;
}

// The icons' middles that lie in the window's view, for entries stored at
// the grid's first cells.
// Where a folder window's icon view begins below its menu bar, asked of the
// window itself; every window of kFrame has the same.
float sIconViewTop = 0;

void LearnIconViewTop(int32 window)
{
	BMessage request(B_GET_PROPERTY);
	request.AddSpecifier("Frame");
	request.AddSpecifier("View", "PoseScroll");
	request.AddSpecifier("Window", window);
	BMessage reply;
	BRect scroll;
	if (BMessenger(kSignature).SendMessage(&request, &reply) == B_OK
		&& reply.FindRect("result", &scroll) == B_OK)
		sIconViewTop = scroll.top;
	else
		fprintf(stderr, "the icon view's frame is unknown: icons are looked for at the window's top\n");
}

std::vector<BPoint> VisibleIconCentres(int count)
{
	tracker::PoseLayout layout = Layout();
	std::vector<BPoint> centres;
	float bottom = kFrame.Height() - B_H_SCROLL_BAR_HEIGHT - sIconViewTop;
	for (int i = 0; i < count; i++) {
		BPoint place = layout.CellLocation(i);
		if (place.y + 32 > bottom)
			break;
		centres.push_back(BPoint(kFrame.left + place.x + 16, kFrame.top + sIconViewTop + place.y + 16));
	}
	return centres;
}

std::string MakeFolder(const std::string& name, int entries, bool withLook)
{
	std::string folder = testlib::MakeScratchDir(name);
	BNode folderNode(folder.c_str());
	tracker::write_window_frame(folderNode, kFrame);
	tracker::PoseLayout layout = Layout();
	std::vector<uint8> icon(32 * 32, RedIndex());
	char file[64];
	for (int i = 0; i < entries; i++) {
		snprintf(file, sizeof(file), "/entry %06d", i);
		std::string path = folder + file;
		int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
		close(fd);
		if (withLook) {
			BNode node(path.c_str());
			tracker::write_pose_location(node, layout.CellLocation(i));
			node.WriteAttr("BEOS:L:STD_ICON", B_LARGE_ICON_TYPE, 0, icon.data(), icon.size());
		}
	}
	return folder;
}

// Opens the folder as the product does and waits until window 2 counts
// every entry and shows every icon in view; milliseconds.
double OpenUntilDrawn(ScreenReader& screen, const std::string& folder, int entries)
{
	entry_ref ref = RefFor(folder);
	// Every tenth icon in view and the last: the view draws them in one
	// pass.
	std::vector<BPoint> inView = VisibleIconCentres(entries), visible;
	for (size_t i = 0; i < inView.size(); i++) {
		if (i % 10 == 0 || i + 1 == inView.size())
			visible.push_back(inView[i]);
	}
	auto start = Clock::now();
	if (RunTracker({folder}) != 0)
		return -1;
	bool done = WaitFor([&] { return Shows(2, ref); })
		&& WaitFor([&] { return PoseCount(2) == entries; })
		&& WaitFor([&] { return screen.Shows(visible, RedPixel()); });
	double elapsed = Milliseconds(start);
	CloseWindow(2);
	return done ? elapsed : -1;
}

void BenchThousand(ScreenReader& screen, double firstFrame)
{
	constexpr int kEntries = 1000;
	constexpr int kRuns = 7;
	std::string folder = MakeFolder("thousand", kEntries, true);
	// One open first, untimed, to learn where the icons begin.
	entry_ref ref = RefFor(folder);
	RunTracker({folder});
	WaitFor([&] { return Shows(2, ref); });
	LearnIconViewTop(2);
	CloseWindow(2);
	std::vector<double> loop, tracker;
	for (int i = 0; i < 20; i++) {
		auto start = Clock::now();
		if (read_folder_plainly(folder.c_str()) != kEntries)
			fprintf(stderr, "the plain loop missed entries\n");
		loop.push_back(Milliseconds(start));
	}
	for (int i = 0; i < kRuns; i++)
		tracker.push_back(OpenUntilDrawn(screen, folder, kEntries));
	double baseline = 1.5 * Median(loop) + firstFrame;
	printf("1,000 entries with places and icons, median of %d opens\n", kRuns);
	printf("  plain C loop (readdir, lstat, 2 attributes): %.2f ms; bare first frame: %.2f ms\n",
		Median(loop), firstFrame);
	Report("  open until all counted and drawn", Median(tracker), "ms", baseline, 1.0,
		"1.5 x loop + first frame");
}

void BenchHundredThousand(ScreenReader& screen, double firstFrame)
{
	constexpr int kEntries = 100000;
	std::string empty = MakeFolder("empty", 0, false);
	std::string big = MakeFolder("hundred-thousand", kEntries, false);
	pid_t team = be_roster->TeamFor(kSignature);

	// The empty folder's window stays open: the big one's cost is what it
	// adds.
	entry_ref emptyRef = RefFor(empty);
	RunTracker({empty});
	WaitFor([&] { return Shows(2, emptyRef); });
	usleep(300000);
	long emptyKilobytes = ResidentKilobytes(team);
	LearnIconViewTop(2);

	tracker::PoseLayout layout = Layout();
	BPoint first = layout.CellLocation(0);
	float top = kFrame.top + sIconViewTop + first.y;
	BRect firstIcon(kFrame.left + first.x, top, kFrame.left + first.x + 31, top + 31);
	entry_ref bigRef = RefFor(big);
	// The first icons, over a few opens; the last open is counted to its
	// end and measured.
	constexpr int kOpens = 5;
	std::vector<double> firstTimes;
	bool drawn = true, counted = false;
	double all = 0;
	for (int i = 0; i < kOpens && drawn; i++) {
		auto start = Clock::now();
		RunTracker({big});
		drawn = WaitFor([&] { return screen.Drawn(firstIcon); }, 30000);
		firstTimes.push_back(Milliseconds(start));
		if (i + 1 < kOpens) {
			WaitFor([&] { return Shows(3, bigRef); });
			CloseWindow(3);
			continue;
		}
		counted = WaitFor([&] { return Shows(3, bigRef) && PoseCount(3) == kEntries; }, 120000);
		all = Milliseconds(start);
	}
	double firstIcons = Median(firstTimes);
	// The command alone, handing a folder already shown to the Tracker:
	// what every open pays before a window is made.
	std::vector<double> handOvers;
	for (int i = 0; i < 10; i++) {
		auto start = Clock::now();
		RunTracker({empty});
		handOvers.push_back(Milliseconds(start));
	}
	usleep(300000);
	long fullKilobytes = ResidentKilobytes(team);

	printf("100,000 plain entries\n");
	if (!drawn || !counted) {
		printf("  %s  MISSED\n", drawn ? "the count never reached 100,000" : "no icon came");
		return;
	}
	Report("  first icons on screen (median of 5 opens)", firstIcons, "ms", firstFrame, 2.0,
		"bare first frame");
	// The first open is the Tracker's first window of that size since the
	// empty folder's; later ones follow a window that closed.
	printf("  each open in turn:");
	for (double time : firstTimes)
		printf(" %.2f", time);
	printf(" ms\n");
	double spawn = MedianSpawn();
	printf("  the command's hand-over alone (a folder already shown): %.2f ms; starting "
		"/bin/true: %.2f ms\n", Median(handOvers), spawn);
	// An open is at least a command started and a window's first frame.
	double floor = spawn + firstFrame;
	printf("  the stack's floor (a command started + the bare first frame): %.2f ms = %.2f x the "
		"first frame%s; the first icons are %.2f x the floor\n", floor, floor / firstFrame,
		floor / firstFrame > 2.0 ? ", above the target" : "", firstIcons / floor);
	printf("  count reached 100,000 after %.0f ms\n", all);
	double perPose = (fullKilobytes - emptyKilobytes) * 1024.0 / kEntries;
	printf("  memory per pose: %.0f bytes above the empty window's (%ld KiB -> %ld KiB); target "
		"1024%s\n", perPose, emptyKilobytes, fullKilobytes, perPose <= 1024 ? "" : "  MISSED");
	CloseWindow(3);
	CloseWindow(2);
}

void BenchTrash()
{
	constexpr int kRuns = 200;
	std::string folder = testlib::MakeScratchDir("to-trash");
	BPath trash;
	find_directory(B_TRASH_DIRECTORY, &trash, true);
	std::string plainTrash = testlib::MakeScratchDir("plain-trash");
	mkdir((plainTrash + "/files").c_str(), 0700);
	mkdir((plainTrash + "/info").c_str(), 0700);
	std::vector<double> request, plain;
	for (int i = 0; i < kRuns; i++) {
		std::string name = "item " + std::to_string(i);
		std::string path = folder + "/" + name;
		std::ofstream(path) << "x";
		entry_ref ref = RefFor(path);
		BMessage message = tracker_test::MakeTrashRequest(ref);
		BMessage reply;
		struct stat st;
		auto start = Clock::now();
		BMessenger(kSignature).SendMessage(&message, &reply);
		WaitFor([&] { return lstat(path.c_str(), &st) != 0; });
		request.push_back(Milliseconds(start));

		std::string plainName = "plain " + std::to_string(i);
		std::ofstream(folder + "/" + plainName) << "x";
		start = Clock::now();
		plain_trash(plainTrash.c_str(), folder.c_str(), plainName.c_str());
		plain.push_back(Milliseconds(start));
	}
	// What any answer from the Tracker costs: a request its application
	// answers itself, and one that a window answers.
	std::vector<double> own, forwarded;
	for (int i = 0; i < kRuns; i++) {
		BMessage count(B_COUNT_PROPERTIES);
		count.AddSpecifier("Window");
		BMessage reply;
		auto start = Clock::now();
		BMessenger(kSignature).SendMessage(&count, &reply);
		own.push_back(Milliseconds(start));
		start = Clock::now();
		Ask(B_GET_PROPERTY, {"Path", "Poses"}, 1);
		forwarded.push_back(Milliseconds(start));
	}
	printf("the trash request, median of %d\n", kRuns);
	printf("  a scripting round trip alone: %.3f ms (answered by a window: %.3f ms)\n",
		Median(own), Median(forwarded));
	Report("  request until the entry is gone", Median(request), "ms", Median(plain), 2.0,
		"plain open(O_EXCL)+write+rename");
	printf("  beyond the round trip: %.3f ms; ratio to the plain move %.2f\n",
		Median(request) - Median(own), (Median(request) - Median(own)) / Median(plain));
	// No request can beat a round trip plus the move itself.
	double floor = Median(own) + Median(plain);
	printf("  the stack's floor (a round trip + the plain move): %.3f ms = %.2f x the plain move%s; "
		"the request is %.2f x the floor\n", floor, floor / Median(plain),
		floor / Median(plain) > 2.0 ? ", above the target" : "", Median(request) / floor);
}

} // namespace

// With arguments, only the parts they name: 1000, 100000, trash.
int main(int argc, char** argv)
{
	auto wanted = [&](const char* part) {
		if (argc < 2)
			return true;
		for (int i = 1; i < argc; i++) {
			if (strcmp(argv[i], part) == 0)
				return true;
		}
		return false;
	};
	std::string error;
	if (!testlib::StartXvfb(&error)) {
		fprintf(stderr, "%s\n", error.c_str());
		return 1;
	}
	ScreenReader screen;
	if (!screen.Valid()) {
		fprintf(stderr, "cannot open the display\n");
		return 1;
	}
	double firstFrame = bench::MedianTimeToFirstFrame(
		bench::RedRectangleProbe(CAIRO_WINDOW, "tracker bench floor"), 15);
	RunTracker({});
	if (!WaitFor([] { return be_roster->IsRunning(kSignature); }, 10000)) {
		fprintf(stderr, "the Tracker did not start\n");
		return 1;
	}
	printf("Tracker benchmarks (bare Xlib + cairo + FreeType first frame: %.2f ms)\n", firstFrame);
	if (wanted("1000"))
		BenchThousand(screen, firstFrame);
	if (wanted("100000"))
		BenchHundredThousand(screen, firstFrame);
	if (wanted("trash"))
		BenchTrash();
	BMessage reply;
	BMessenger(kSignature).SendMessage(B_QUIT_REQUESTED, &reply);
	return 0;
}
