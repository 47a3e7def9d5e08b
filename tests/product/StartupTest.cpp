// The application as the user starts it: in a scratch home, on a private
// X server, driven by XTEST input and read back by scripting (hey) and
// from its settings file and debug output.
#include "Wait.h"
#include "MissingTool.h"
#include "ProductFixtures.h"
#include "SettingsRecord.h"
#include "ShapeFixtures.h"
#include "ScratchHome.h"
#include "Xvfb.h"

#include <gtest/gtest.h>

#include <AppFileInfo.h>
#include <Bitmap.h>
#include <Entry.h>
#include <File.h>
#include <Roster.h>
#include <Message.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const char* const kSignature = "application/x-vnd.quorvex-nookwrangler";

// The exit status of a program run with these arguments; what it wrote on
// standard error goes on to the test's.
int RunProgram(const std::vector<std::string>& arguments)
{
	Program program(arguments);
	const bool ended = program.Ended(testlib::kWaitTimeout);
	fputs(program.Errors().c_str(), stderr);
	if (!ended) {
		ADD_FAILURE() << arguments[0] << " did not end";
		return -1;
	}
	return program.Status();
}

// The application as the user starts it, with its settings in that folder.
class Product : public Program {
public:
	explicit Product(const std::string& settings_folder)
		:
		Program({ testlib::BuiltProgram("Nookwrangler") }, "",
			{ { "XDG_CONFIG_HOME", settings_folder } })
	{
	}

	std::string Debug() const { return Errors(); }
	bool DebugHas(const std::string& text) const { return ErrorsHave(text); }
};

std::string WaitForWindow(const std::string& title)
{
	std::string found;
	WaitUntil([&] {
		std::vector<std::string> ids = VisibleWindows(title);
		if (!ids.empty())
			found = ids.front();
		return !found.empty();
	});
	return found;
}

// Without a window manager keys go to the window under the pointer.
int KeyOn(const std::string& id, const std::string& keys)
{
	Geometry g = WindowGeometry(id);
	return testlib::Xdotool("mousemove " + std::to_string(g.x + g.width / 2) + " "
		+ std::to_string(g.y + g.height / 2) + " key " + keys);
}

// The product's alerts stand in the middle of the screen, where its window
// does not reach, and their only button is the rightmost, which Enter
// presses. Each window has an X connection of its own, so the next window
// may come with the very id of an alert that has gone: what the press did
// is told by its effect, and the key is sent again until it shows.
bool PressEnterUntil(const std::function<bool()>& effect,
	std::chrono::milliseconds each = 500ms)
{
	for (int attempt = 0; attempt < 20; attempt++) {
		testlib::Xdotool("mousemove 512 384 key Return");
		if (WaitUntil(effect, each))
			return true;
	}
	return false;
}

// The template pop-up opens under the pointer, which is where keys go
// without a window manager; Escape until it has gone.
bool DismissTemplateMenu()
{
	if (WaitForWindow("templates").empty())
		return false;
	for (int attempt = 0; attempt < 20; attempt++) {
		testlib::Xdotool("key Escape");
		if (WaitUntil([] { return VisibleWindows("templates").empty(); }, 500ms))
			return true;
	}
	return false;
}

// A visible window of that title whose left-top is there.
bool WindowAt(const std::string& title, int x, int y)
{
	for (const std::string& id : VisibleWindows(title)) {
		Geometry g = WindowGeometry(id);
		if (g.x == x && g.y == y)
			return true;
	}
	return false;
}

// hey's answer, without the trailing newline; "(failed)" when it failed.
std::string Hey(const std::string& arguments)
{
	std::string output = testlib::CommandOutput(
		std::string("hey ") + kSignature + " " + arguments + " 2>&1; echo \"rc=$?\"");
	size_t rc = output.rfind("rc=");
	bool ok = rc != std::string::npos && output.compare(rc, 4, "rc=0") == 0;
	output.erase(rc == std::string::npos ? output.size() : rc);
	while (!output.empty() && output.back() == '\n')
		output.pop_back();
	return ok ? output : "(failed) " + output;
}

std::string ItemOf(const std::string& menu, const std::string& label)
{
	return "MenuItem \"'" + label + "'\" of Menu " + menu + " of MenuBar of Window Nookwrangler";
}

// A path as the product puts it into a command line.
std::string Quoted(const std::string& path)
{
	std::string quoted = "\"";
	for (char c : path) {
		if (c == '\\' || c == '"' || c == '$' || c == '`')
			quoted += '\\';
		quoted += c;
	}
	return quoted + "\"";
}

const char* const kOptionItems[] = {
	"Move original folder to Trash", "Delete original folder", "Keep position", "New position",
	"Replace original contents", "Clean Up All", "Open", "Keep open", "Close",
};

struct Options {
	bool do_move = true;
	int do_open = 3;
	bool do_clobber = false;
	bool do_keep_position = true;
	bool do_clean_up = false;
};

std::vector<std::string> MarksFor(const Options& o)
{
	auto text = [](bool marked) { return std::string(marked ? "true" : "false"); };
	return { text(o.do_move), text(!o.do_move), text(o.do_keep_position),
		text(!o.do_keep_position), text(o.do_clobber), text(o.do_clean_up), text(o.do_open == 1),
		text(o.do_open == 3), text(o.do_open == 2) };
}

std::vector<std::string> Marks()
{
	std::vector<std::string> marks;
	for (const char* item : kOptionItems)
		marks.push_back(Hey("get Mark of " + ItemOf("settings", item)));
	return marks;
}

std::string FlattenedRecord(BPoint winloc, const Options& o)
{
	return FlattenedSettings(winloc, o.do_move, int8(o.do_open), o.do_clobber,
		o.do_keep_position, o.do_clean_up);
}

// What the settings file holds, in the words of the record.
std::string DescribeStored(const std::string& path)
{
	std::string flat = FileData(path);
	BMessage stored;
	if (stored.Unflatten(flat.data()) != B_OK)
		return "no message (" + std::to_string(flat.size()) + " bytes)";
	std::ostringstream text;
	BPoint winloc;
	bool flag;
	int8 open;
	text << (stored.what == 'sett' ? "sett" : "other");
	if (stored.FindPoint("winloc", &winloc) == B_OK)
		text << " winloc " << winloc.x << "," << winloc.y;
	if (stored.FindBool("do_move", &flag) == B_OK)
		text << " do_move " << flag;
	if (stored.FindInt8("do_open", &open) == B_OK)
		text << " do_open " << int(open);
	for (const char* key : { "do_clobber", "do_keep_position", "do_clean_up" }) {
		if (stored.FindBool(key, &flag) == B_OK)
			text << " " << key << " " << flag;
	}
	return text.str();
}

std::string Describe(BPoint winloc, const Options& o)
{
	std::ostringstream text;
	text << "sett winloc " << winloc.x << "," << winloc.y << " do_move " << o.do_move
		<< " do_open " << o.do_open << " do_clobber " << o.do_clobber << " do_keep_position "
		<< o.do_keep_position << " do_clean_up " << o.do_clean_up;
	return text.str();
}

class Startup : public testing::Test {
protected:
	void SetUp() override
	{
		std::string error;
		if (!testlib::StartXvfb(&error))
			TESTLIB_MISSING_TOOL(error);
		// Park the pointer where no window of the product goes.
		testlib::Xdotool("mousemove 1020 760");
		settings = testlib::MakeScratchDir("settings");
		product_folder = settings + "/Quorvex/Nookwrangler";
		settings_file = product_folder + "/settings";
	}

	// A Templates folder with one template and, if given, a stored record.
	void PrepareLaterStart(const std::string* record = nullptr)
	{
		fs::create_directories(product_folder + "/Templates/Plain");
		if (record != nullptr)
			std::ofstream(settings_file, std::ios::binary) << *record;
	}

	std::string settings;
	std::string product_folder;
	std::string settings_file;
};

TEST_F(Startup, FirstStartExplainsTheTemplatesFolderThenShowsTheWindow)
{
	Product product(settings);

	std::string alert = WaitForWindow("Nookwrangler");
	ASSERT_FALSE(alert.empty()) << product.Debug();
	// The Templates folder is opened first, and the alert follows half a
	// second later; the window comes only after it.
	EXPECT_GE(std::chrono::steady_clock::now() - product.Started(), 500ms);
	EXPECT_EQ(VisibleWindows("Nookwrangler").size(), 1u);
	EXPECT_TRUE(fs::is_directory(product_folder + "/Templates"));
	EXPECT_TRUE(fs::is_regular_file(settings_file));
	EXPECT_EQ(fs::file_size(settings_file), 0u);
	std::string debug = product.Debug();
	EXPECT_NE(debug.find("Unflatten(): "), std::string::npos) << debug;
	// No Tracker is installed yet: the shell's complaint about the command
	// is the trace of the attempt.
	if (!fs::exists(testlib::BuiltProgram("Tracker"))) {
		EXPECT_NE(debug.find(testlib::BuiltProgram("Tracker")), std::string::npos) << debug;
	}

	ASSERT_TRUE(PressEnterUntil([] { return WindowAt("Nookwrangler", 200, 200); }))
		<< product.Debug();
	std::string window = WaitForWindow("Nookwrangler");
	EXPECT_EQ(Marks(), MarksFor(Options()));
	EXPECT_EQ(Hey("get Label of Menu 1 of MenuBar of Window Nookwrangler"), "settings");

	// Quit (its shortcut) saves the record first.
	ASSERT_EQ(KeyOn(window, "alt+q"), 0);
	ASSERT_TRUE(product.Ended(10s)) << product.Debug();
	EXPECT_TRUE(product.Status() == 0);
	EXPECT_EQ(FileData(settings_file), FlattenedRecord(BPoint(200, 200), Options()));
}

TEST_F(Startup, ALaterStartShowsTheStoredRecordWithoutAWord)
{
	Options stored;
	stored.do_move = false;
	stored.do_open = 7;
	stored.do_clobber = true;
	stored.do_keep_position = false;
	stored.do_clean_up = true;
	std::string record = FlattenedRecord(BPoint(321, 123), stored);
	PrepareLaterStart(&record);
	Product product(settings);

	std::string window = WaitForWindow("Nookwrangler");
	ASSERT_FALSE(window.empty()) << product.Debug();
	Geometry g = WindowGeometry(window);
	EXPECT_EQ(g.x, 321);
	EXPECT_EQ(g.y, 123);
	// A do_open outside 1..3 marks none of its three items.
	EXPECT_EQ(Marks(), MarksFor(stored));
	EXPECT_EQ(product.Debug(), "");
	EXPECT_EQ(VisibleWindows("Nookwrangler").size(), 1u);
}

TEST_F(Startup, EveryOptionItemChangesItsMarkAndTheFile)
{
	PrepareLaterStart();
	Product product(settings);
	ASSERT_FALSE(WaitForWindow("Nookwrangler").empty()) << product.Debug();

	const struct {
		const char* item;
		std::function<void(Options*)> effect;
	} steps[] = {
		{ "Delete original folder", [](Options* o) { o->do_move = false; } },
		{ "Delete original folder", [](Options*) {} },
		{ "New position", [](Options* o) { o->do_keep_position = false; } },
		{ "Replace original contents", [](Options* o) { o->do_clobber = true; } },
		{ "Clean Up All", [](Options* o) { o->do_clean_up = true; } },
		{ "Open", [](Options* o) { o->do_open = 1; } },
		{ "Close", [](Options* o) { o->do_open = 2; } },
		{ "Replace original contents", [](Options* o) { o->do_clobber = false; } },
		{ "Keep open", [](Options* o) { o->do_open = 3; } },
		{ "Move original folder to Trash", [](Options* o) { o->do_move = true; } },
		{ "Keep position", [](Options* o) { o->do_keep_position = true; } },
		{ "Clean Up All", [](Options* o) { o->do_clean_up = false; } },
	};
	Options expected;
	for (const auto& step : steps) {
		std::ofstream(settings_file, std::ios::trunc) << "";
		step.effect(&expected);
		// The settings file stays open in the application: emptied here, it
		// is written again from its start by the next record.
		ASSERT_EQ(Hey("do " + ItemOf("settings", step.item)), "OK") << step.item;
		EXPECT_EQ(Marks(), MarksFor(expected)) << step.item;
		std::string wanted = Describe(BPoint(200, 200), expected);
		EXPECT_TRUE(WaitUntil([&] { return DescribeStored(settings_file) == wanted; }))
			<< step.item << ": " << DescribeStored(settings_file) << " instead of " << wanted;
	}
}

TEST_F(Startup, QuittingSavesThePositionBeforeTheApplicationEnds)
{
	PrepareLaterStart();
	Product product(settings);
	ASSERT_FALSE(WaitForWindow("Nookwrangler").empty()) << product.Debug();
	// Moving alone writes nothing; only the quit sends the new position.
	ASSERT_EQ(Hey("set Frame of Window Nookwrangler to 'BRect(410, 300, 605, 558)'"), "OK");
	ASSERT_EQ(Hey("do " + ItemOf("settings", "Clean Up All")), "OK");
	Options clean_up;
	clean_up.do_clean_up = true;
	ASSERT_TRUE(WaitUntil([&] {
		return DescribeStored(settings_file) == Describe(BPoint(410, 300), clean_up); }));
	ASSERT_EQ(Hey("set Frame of Window Nookwrangler to 'BRect(50, 60, 245, 318)'"), "OK");
	EXPECT_EQ(DescribeStored(settings_file), Describe(BPoint(410, 300), clean_up));

	ASSERT_EQ(Hey("do " + ItemOf("app", "Quit")), "OK");
	ASSERT_TRUE(product.Ended(10s)) << product.Debug();
	EXPECT_TRUE(product.Status() == 0);
	EXPECT_EQ(FileData(settings_file), FlattenedRecord(BPoint(50, 60), clean_up));

	// And the next start puts the window there.
	Product again(settings);
	std::string window = WaitForWindow("Nookwrangler");
	ASSERT_FALSE(window.empty()) << again.Debug();
	Geometry g = WindowGeometry(window);
	EXPECT_EQ(g.x, 50);
	EXPECT_EQ(g.y, 60);
	EXPECT_EQ(Marks(), MarksFor(clean_up));
}

// A logout or a script asks the application itself to quit: it quits its
// window, whose last record must still reach the file.
TEST_F(Startup, AQuitFromOutsideSavesThePositionToo)
{
	PrepareLaterStart();
	Product product(settings);
	ASSERT_FALSE(WaitForWindow("Nookwrangler").empty()) << product.Debug();
	ASSERT_EQ(Hey("set Frame of Window Nookwrangler to 'BRect(310, 240, 505, 498)'"), "OK");

	EXPECT_EQ(Hey("quit"), "true");
	ASSERT_TRUE(product.Ended(10s)) << "the application did not end:\n" << product.Debug();
	EXPECT_TRUE(product.Status() == 0);
	EXPECT_EQ(DescribeStored(settings_file), Describe(BPoint(310, 240), Options()));
}

// A logout ends the user's programs with SIGTERM: the window's last
// record reaches the file all the same.
TEST_F(Startup, ALogoutSavesThePositionToo)
{
	PrepareLaterStart();
	Product product(settings);
	ASSERT_FALSE(WaitForWindow("Nookwrangler").empty()) << product.Debug();
	ASSERT_EQ(Hey("set Frame of Window Nookwrangler to 'BRect(320, 250, 515, 508)'"), "OK");

	ASSERT_EQ(kill(product.Pid(), SIGTERM), 0);
	ASSERT_TRUE(product.Ended(10s)) << "the application did not end:\n" << product.Debug();
	EXPECT_TRUE(product.Status() == 0);
	EXPECT_EQ(DescribeStored(settings_file), Describe(BPoint(320, 250), Options()));
}

TEST_F(Startup, ALostPositionIsNotSavedBack)
{
	std::string record = FlattenedRecord(BPoint(std::numeric_limits<float>::quiet_NaN(), 5000),
		Options());
	PrepareLaterStart(&record);
	Product product(settings);
	ASSERT_TRUE(WaitUntil([] { return WindowAt("Nookwrangler", 200, 200); })) << product.Debug();

	EXPECT_EQ(Hey("quit"), "true");
	ASSERT_TRUE(product.Ended(10s)) << "the application did not end:\n" << product.Debug();
	EXPECT_EQ(FileData(settings_file), FlattenedRecord(BPoint(200, 200), Options()));
}

TEST_F(Startup, AnUnusableSettingsFolderStillBringsTheApplicationUp)
{
	// The product's folder is a plain file: neither the Templates folder
	// nor the settings file can be made.
	std::ofstream(settings + "/Quorvex") << "in the way";
	Product product(settings);

	// CreateTemplatesFolder(), then CreateSettingsFile(), each with the
	// serious-error alert, then the empty-folder alert, then the window;
	// each debug line is written once the alert before it has gone.
	ASSERT_FALSE(WaitForWindow("Nookwrangler Error").empty()) << product.Debug();
	EXPECT_TRUE(product.DebugHas("CreateTemplatesFolder(): Not a directory\n"));
	EXPECT_EQ(product.Debug().find("CreateSettingsFile()"), std::string::npos);
	ASSERT_TRUE(PressEnterUntil([&] {
		return product.Debug().find("CreateSettingsFile(): Not a directory\n") != std::string::npos;
	})) << product.Debug();
	ASSERT_FALSE(WaitForWindow("Nookwrangler Error").empty()) << product.Debug();
	// The Templates folder is opened before the explanation, half a second
	// before it.
	ASSERT_TRUE(PressEnterUntil([&] { return !VisibleWindows("Nookwrangler").empty(); }, 1500ms))
		<< product.Debug();
	EXPECT_FALSE(WindowAt("Nookwrangler", 200, 200));
	EXPECT_TRUE(VisibleWindows("Nookwrangler Error").empty());
	ASSERT_TRUE(PressEnterUntil([] { return WindowAt("Nookwrangler", 200, 200); }))
		<< product.Debug();
	EXPECT_FALSE(product.Ended(0ms));
	EXPECT_EQ(Marks(), MarksFor(Options()));
	EXPECT_EQ(FileData(settings + "/Quorvex"), "in the way");
}

// A pipe in the file's place would block the first read for ever.
TEST_F(Startup, ASettingsPathThatIsNoPlainFileIsASeriousError)
{
	PrepareLaterStart();
	ASSERT_EQ(mkfifo(settings_file.c_str(), 0600), 0);
	Product product(settings);

	ASSERT_FALSE(WaitForWindow("Nookwrangler Error").empty())
		<< "no alert; start-up is stuck:\n" << product.Debug();
	EXPECT_TRUE(product.DebugHas("CreateSettingsFile(): Operation not allowed\n"));
	ASSERT_TRUE(PressEnterUntil([] { return WindowAt("Nookwrangler", 200, 200); }))
		<< product.Debug();
	EXPECT_EQ(Marks(), MarksFor(Options()));
	EXPECT_TRUE(fs::is_fifo(settings_file));
}

TEST_F(Startup, DropsOnTheBoxesReachTheApplicationWithTheirRefs)
{
	PrepareLaterStart();
	std::string home = testlib::ScratchHome();
	const std::vector<std::string> folders = { home + "/Dropped one",
		home + "/Bob's \"second\" $folder" };
	for (const std::string& folder : folders)
		fs::create_directories(folder);
	Product product(settings);
	std::string window = WaitForWindow("Nookwrangler");
	ASSERT_FALSE(window.empty()) << product.Debug();
	Geometry g = WindowGeometry(window);

	// The template box lies over the folder box; both are 185 wide and
	// 110 high inside the background view below the menu bar.
	const struct {
		const char* box;
		int y;
		const char* operation;
	} boxes[] = {
		{ "template box", g.y + 80, "MoveCopyTemplates()" },
		{ "folder box", g.y + 200, "ProcessRefs()" },
	};
	auto drop = [&](int x, int y) {
		std::vector<std::string> arguments = { XDND_SOURCE, std::to_string(x), std::to_string(y) };
		arguments.insert(arguments.end(), folders.begin(), folders.end());
		return RunProgram(arguments);
	};
	// Right of both boxes, on the plain background: nothing is forwarded.
	drop(g.x + 193, g.y + 80);
	std::string expected = "Unflatten(): Bad data\n";
	for (const auto& box : boxes) {
		EXPECT_EQ(drop(g.x + 100, box.y), 0) << box.box;
		if (std::string(box.operation) == "MoveCopyTemplates()") {
			// The template box asks whether to move or copy; Enter copies.
			expected += "MoveCopyTemplates()\n";
			for (const std::string& folder : folders)
				expected += "ref.name: " + fs::path(folder).filename().string() + "\n";
			EXPECT_TRUE(product.DebugHas(expected)) << box.box << ":\n" << product.Debug();
			std::string templates = product_folder + "/Templates";
			ASSERT_TRUE(PressEnterUntil([&] {
				return fs::exists(templates + "/" + fs::path(folders.back()).filename().string());
			})) << product.Debug();
			for (const std::string& folder : folders) {
				std::string name = fs::path(folder).filename().string();
				expected += "template_name: " + name + "\nnew_target_name: " + name
					+ "\ntemplate_path_string: " + Quoted(folder) + "\ntemplates_folder_string: "
					+ templates + "\ntarget_template_path_string: "
					+ Quoted(templates + "/" + name) + "\n";
			}
		} else {
			// The folder box offers the template pop-up; Escape closes it.
			ASSERT_TRUE(DismissTemplateMenu()) << product.Debug();
		}
		EXPECT_TRUE(product.DebugHas(expected)) << box.box << ":\n" << product.Debug();
	}
	EXPECT_EQ(product.Debug(), expected);
}

TEST_F(Startup, HelpAndTheTemplatesItemRunTheirCommands)
{
	std::string apps = std::string(getenv("XDG_DATA_HOME")) + "/be/apps";
	fs::create_directories(apps);
	fs::copy_file(URL_RECORDER, apps + "/UrlRecorder", fs::copy_options::overwrite_existing);
	std::string record = testlib::MakeScratchDir("urls") + "/record";
	setenv("NW_URL_RECORD", record.c_str(), 1);
	PrepareLaterStart();
	Product product(settings);
	ASSERT_FALSE(WaitForWindow("Nookwrangler").empty()) << product.Debug();

	ASSERT_EQ(Hey("do " + ItemOf("app", "Help…")), "OK");
	EXPECT_TRUE(WaitUntil([&] { return !FileData(record).empty(); })) << product.Debug();
	EXPECT_EQ(FileData(record), "2 app http://www.quorvex.example/redirect/help/nookwrangler.html\n");

	if (!fs::exists(testlib::BuiltProgram("Tracker"))) {
		ASSERT_EQ(Hey("do " + ItemOf("settings", "Open templates folder…")), "OK");
		EXPECT_TRUE(product.DebugHas(testlib::BuiltProgram("Tracker"))) << product.Debug();
	}
}

// The Tracker's side of the add-on: this process loads the image and calls
// its entry, which launches the application with the selection.
TEST_F(Startup, TheAddOnEntryLaunchesTheApplicationWithTheSelection)
{
	PrepareLaterStart();
	setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
	std::string home = testlib::ScratchHome();
	fs::create_directories(home + "/Window folder/Selected");
	entry_ref dir_ref, selected;
	ASSERT_EQ(get_ref_for_path((home + "/Window folder").c_str(), &dir_ref), B_OK);
	ASSERT_EQ(get_ref_for_path((home + "/Window folder/Selected").c_str(), &selected), B_OK);

	void* image = dlopen(testlib::BuiltProgram("Nookwrangler").c_str(), RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(image, nullptr) << dlerror();
	using Entry = void (*)(entry_ref, BMessage*, void*);
	Entry process_refs = reinterpret_cast<Entry>(dlsym(image, "process_refs"));
	ASSERT_NE(process_refs, nullptr);

	// The launched application writes its debug output where ours goes.
	std::string debug_path = testlib::MakeScratchDir("addon") + "/stderr";
	int debug = open(debug_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	int saved = dup(2);
	dup2(debug, 2);
	BMessage selection(B_REFS_RECEIVED);
	selection.AddRef("refs", &selected);
	testing::internal::CaptureStdout();
	process_refs(dir_ref, &selection, nullptr);
	std::string dump = testing::internal::GetCapturedStdout();
	dup2(saved, 2);
	close(saved);
	close(debug);

	EXPECT_NE(dump.find("refs"), std::string::npos) << dump;
	// The launched application offers the template pop-up; Escape closes it.
	EXPECT_TRUE(DismissTemplateMenu()) << FileData(debug_path);
	// Launched with folders, it ends once they are handled, window unshown.
	EXPECT_TRUE(WaitUntil([] { return testlib::CommandOutput(
		std::string("hey ") + kSignature + " get Name 2>&1").find("cannot find") != std::string::npos; }));
	EXPECT_TRUE(VisibleWindows("Nookwrangler").empty());
}

// What the Tracker and the roster read from the executable itself.
TEST(Identity, TheExecutableCarriesItsSignatureFlagsVersionAndIcons)
{
	BFile file(testlib::BuiltProgram("Nookwrangler").c_str(), B_READ_ONLY);
	ASSERT_EQ(file.InitCheck(), B_OK);
	BAppFileInfo info(&file);
	char signature[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(info.GetSignature(signature), B_OK);
	EXPECT_STREQ(signature, kSignature);
	uint32 flags = 0;
	ASSERT_EQ(info.GetAppFlags(&flags), B_OK);
	EXPECT_EQ(flags & B_LAUNCH_MASK, uint32(B_SINGLE_LAUNCH));
	EXPECT_TRUE(info.IsSupportedType("application/x-vnd.Be-directory"));
	version_info version;
	ASSERT_EQ(info.GetVersionInfo(&version, B_APP_VERSION_KIND), B_OK);
	EXPECT_EQ(version.major, 1u);
	EXPECT_EQ(version.middle, 2u);
	EXPECT_EQ(version.minor, 0u);
	EXPECT_EQ(version.variety, uint32(B_APPV_FINAL));
	EXPECT_STREQ(version.short_info, "Nookwrangler");
	EXPECT_STREQ(version.long_info, "Set up a bunch of template folders, with icons, layout, "
		"background and contents, and use this application (which is also a Tracker add-on), to "
		"make your current folders look perfect! http://www.quorvex.example");
	for (icon_size size : { B_LARGE_ICON, B_MINI_ICON }) {
		BBitmap app_icon(BRect(0, 0, size - 1, size - 1), B_CMAP8);
		BBitmap folder_icon(BRect(0, 0, size - 1, size - 1), B_CMAP8);
		EXPECT_EQ(info.GetIcon(&app_icon, size), B_OK) << size;
		EXPECT_EQ(info.GetIconForType("application/x-vnd.Be-directory", &folder_icon, size), B_OK)
			<< size;
	}
}

} // namespace
