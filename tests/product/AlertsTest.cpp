// What the application tells the user in alerts: the folder checks, the
// serious-error alert, the Templates folder's explanation, About and Help.
// The application object lives in this process; its alerts are real
// windows on a private X server, read by scripting and answered by clicks.
#include "ProductProbe.h"

#include "MissingTool.h"
#include "ScratchHome.h"

#include <gtest/gtest.h>

#include <FindDirectory.h>
#include <Path.h>
#include <Volume.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const char* const kErrorTitle = "Nookwrangler Error";
// CheckRefusals and ExpectSerious compare alert texts whole, so every line break and every letter
// here has to match what the alert shows.
const char* const kSeriousText =
	"Nookwrangler bumped into some unforseen\ncircumstances that it's not fit to handle.\n\n"
	"Fire and brimstone will fall from the sky,\nand then, Nookwrangler will die.\n\n";

// The fixture gives each test its own settings folder and a live ProductProbe. Fixtures derived
// from it call this SetUp first and add what they need on top.
class Alerts : public testing::Test {
protected:
	void SetUp() override
	{
		std::string error;
		if (!StartDisplay(&error))
			TESTLIB_MISSING_TOOL(error);
		// The folder has to be in place before the probe is made, because constructing the probe
		// already tries to create the Templates folder and the settings file in it.
		settings = UseNewSettingsFolder("settings");
		PrepareProductFolder();
		probe.reset(new ProductProbe());
	}

	void ExpectSerious(const SeenAlert& alert, const std::string& what)
	{
		EXPECT_EQ(alert.title, kErrorTitle) << what;
		EXPECT_EQ(alert.text, kSeriousText) << what;
		EXPECT_EQ(alert.buttons, std::vector<std::string>{"Goddammit!"}) << what;
	}

	std::string settings;
	std::unique_ptr<ProductProbe> probe;
};

// A path that cannot be resolved is reported as a failure, but the test goes on with the ref as
// get_ref_for_path left it.
entry_ref RefFor(const std::string& path)
{
	entry_ref ref;
	EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK) << path;
	return ref;
}

// One row of a refusal table. The mode is 'drpf' when the folder is to be shaped and 'drpt' when
// it is to become a template, and the wording of the attribute alert depends on it.
struct Refusal {
	std::string what;
	std::string path;
	uint32 mode;
	std::string text;    // empty: the folder passes without a word
	std::string button;
};

// Runs the rows in order on one probe. The ASSERT on the number of alerts returns from this helper
// only: the rows after it are skipped, while the calling test carries on.
void CheckRefusals(ProductProbe* probe, const std::vector<Refusal>& cases)
{
	for (const Refusal& c : cases) {
		entry_ref ref = RefFor(c.path);
		bool untouchable = false;
		// The verdict comes out through the captured variable, since AnswerAlerts itself returns
		// the alerts it saw.
		std::vector<SeenAlert> seen = AnswerAlerts(
			[&] { untouchable = probe->IsFolderUntouchable(c.mode, &ref); });
		EXPECT_EQ(untouchable, !c.text.empty()) << c.what;
		if (c.text.empty()) {
			// The streamed message is evaluated only when the expectation fails, that is when seen
			// has an element, so front() is not called on an empty vector.
			EXPECT_TRUE(seen.empty()) << c.what << ": " << seen.front().text;
			continue;
		}
		ASSERT_EQ(seen.size(), 1u) << c.what;
		EXPECT_EQ(seen[0].title, kErrorTitle) << c.what;
		EXPECT_EQ(seen[0].text, c.text) << c.what;
		EXPECT_EQ(seen[0].buttons, std::vector<std::string>{c.button}) << c.what;
	}
}

// The third argument asks find_directory to create the folder if it does not exist yet, so that a
// ref can be made for it afterwards.
std::string SystemFolder(directory_which which)
{
	BPath path;
	EXPECT_EQ(find_directory(which, &path, true), B_OK);
	return path.Path();
}

std::string SysDirText(const std::string& name)
{
	return "'" + name + "' is a vital system folder. Nookwrangler is on parole and wants to stay "
		"out of trouble. Ok?";
}

std::string VolRootText(const std::string& name)
{
	return "'" + name + "' is a volume, not a pure folder.\nNookwrangler wimps out.";
}

TEST_F(Alerts, SystemFoldersAndVolumeRootsAreRefusedWithTheirAlerts)
{
	// A Desktop with an apostrophe in its name, as the user's folder
	// configuration may give it.
	std::string desktop_path = testlib::ScratchHome() + "/Bob's Desktop";
	fs::create_directories(desktop_path);
	// The stream is a temporary, so the file is flushed and closed at the end of this statement,
	// before the next line asks for the Desktop's path. That assertion proves the new
	// configuration is in effect; without it the Desktop rows would test some other folder.
	std::ofstream(settings + "/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"" << desktop_path << "\"\n";
	ASSERT_EQ(SystemFolder(B_DESKTOP_DIRECTORY), desktop_path);
	fs::create_directories(desktop_path + "/Inside the Desktop");
	std::string trash = SystemFolder(B_TRASH_DIRECTORY);
	std::string settings_dir = SystemFolder(B_USER_SETTINGS_DIRECTORY);
	// "/" has no name of its own; the alert names the volume.
	entry_ref root = RefFor("/");
	char root_volume[B_FILE_NAME_LENGTH] = "";
	ASSERT_EQ(BVolume(root.device).GetName(root_volume), B_OK);
	// The expected text is built from this name, so it has to be a real one: with "." or an empty
	// name the root rows could match an alert that failed to name the volume.
	ASSERT_STRNE(root_volume, ".");
	ASSERT_STRNE(root_volume, "");

	const std::string ok = " Ok, I won't push you ";
	const std::string folder = " I'll try with a folder ";
	// The rows that pass show that only the system folder itself is refused, not its surroundings:
	// "Bob's Desktop" is refused while "Bob's Desktop/Inside the Desktop" passes, and so does the
	// parent of the Trash folder.
	std::vector<Refusal> cases = {
		{ "Desktop", desktop_path, 'drpf', SysDirText("Bob's Desktop"), ok },
		{ "Desktop as a template", desktop_path, 'drpt', SysDirText("Bob's Desktop"), ok },
		{ "Trash", trash, 'drpf', SysDirText(fs::path(trash).filename()), ok },
		{ "user settings", settings_dir, 'drpt', SysDirText(fs::path(settings_dir).filename()), ok },
		{ "inside the Desktop", desktop_path + "/Inside the Desktop", 'drpf', "", "" },
		{ "inside the Trash's folder", fs::path(trash).parent_path(), 'drpf', "", "" },
		{ "the boot volume's root", "/", 'drpf', VolRootText(root_volume), folder },
		{ "the boot volume's root as a template", "/", 'drpt', VolRootText(root_volume), folder },
	};
	CheckRefusals(probe.get(), cases);
}

// A Desktop kept elsewhere behind a link: the folder a dropped link
// resolves to is the Desktop itself, and shaping it would trash it.
TEST_F(Alerts, ALinkedSystemFolderIsRefusedAsTheLinkAndAsItsTarget)
{
	std::string home = testlib::ScratchHome();
	std::string real_desktop = home + "/Real Desktop";
	std::string link = home + "/Desk link";
	fs::create_directories(real_desktop + "/Inside");
	fs::create_directory_symlink(real_desktop, link);
	std::ofstream(settings + "/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"" << link << "\"\n";
	// The platform reports the Desktop as the link's own path, unresolved. A plain comparison of
	// paths would therefore miss "Real Desktop", which is what the first two rows check.
	ASSERT_EQ(SystemFolder(B_DESKTOP_DIRECTORY), link);
	entry_ref link_ref;
	// With false the entry is not traversed, so the ref names the link and not its target. The
	// alert is expected to say "Desk link" here, where the rows below say "Real Desktop".
	ASSERT_EQ(BEntry(link.c_str(), false).GetRef(&link_ref), B_OK);

	const std::string ok = " Ok, I won't push you ";
	CheckRefusals(probe.get(), {
		{ "the Desktop's target", real_desktop, 'drpf', SysDirText("Real Desktop"), ok },
		{ "the Desktop's target as a template", real_desktop, 'drpt', SysDirText("Real Desktop"),
			ok },
		{ "a folder inside the target", real_desktop + "/Inside", 'drpf', "", "" },
	});
	bool untouchable = false;
	std::vector<SeenAlert> seen = AnswerAlerts(
		[&] { untouchable = probe->IsFolderUntouchable('drpf', &link_ref); });
	EXPECT_TRUE(untouchable);
	ASSERT_EQ(seen.size(), 1u);
	EXPECT_EQ(seen[0].text, SysDirText("Desk link"));
}

// ramfs keeps no extended attributes; only root may mount it.
class AttributelessVolume : public Alerts {
protected:
	void SetUp() override
	{
		Alerts::SetUp();
		// A skip or a fatal failure in the base SetUp returns from that function only, so it has
		// to be checked again before anything is mounted.
		if (IsSkipped() || HasFatalFailure())
			return;
		if (geteuid() != 0)
			GTEST_SKIP() << "mounting a ramfs volume needs root";
		mount_point = testlib::MakeScratchDir("ramfs");
		if (mount("none", mount_point.c_str(), "ramfs", 0, nullptr) != 0)
			GTEST_SKIP() << "ramfs cannot be mounted here: " << strerror(errno);
		// Set only after mount() succeeded, because TearDown also runs after a skipped SetUp and
		// must not unmount what was never mounted.
		mounted = true;
	}

	void TearDown() override
	{
		// MNT_DETACH takes the mount out of the tree at once, even if something still holds a file
		// or folder on it open.
		if (mounted)
			umount2(mount_point.c_str(), MNT_DETACH);
	}

	std::string mount_point;
	bool mounted = false;
};

TEST_F(AttributelessVolume, FoldersOnItGetTheWordingOfTheirMode)
{
	std::string folder = mount_point + "/Bob's \"odd\" folder";
	fs::create_directories(folder);
	entry_ref ref = RefFor(folder);
	BVolume volume(ref.device);
	ASSERT_EQ(volume.InitCheck(), B_OK);
	// The rows below depend on this: on a volume with attributes the two folder rows would have no
	// reason to be refused.
	ASSERT_FALSE(volume.KnowsAttr());
	char name[B_FILE_NAME_LENGTH];
	ASSERT_EQ(volume.GetName(name), B_OK);
	std::string volume_name = name;

	// The root lacks attributes as well, yet its row expects the volume root's text, which fixes
	// the order of the two checks. Here the alert uses the mount folder's own name, unlike the
	// case of "/".
	entry_ref root = RefFor(mount_point);
	std::vector<Refusal> cases = {
		{ "the volume's root, before its attributes", mount_point, 'drpf',
			VolRootText(root.name), " I'll try with a folder " },
		{ "a folder to shape", folder, 'drpf',
			"'Bob's \"odd\" folder' can not be shaped, since it lives on a non-Be volume ("
				+ volume_name + "), that does not support attributes.", "I see" },
		{ "a folder to make a template", folder, 'drpt',
			"'Bob's \"odd\" folder' lives on the non-Be, non-attribute " + volume_name
				+ "-volume, and would be rather useless as a template, at least in its current "
				  "form. Totally uncool. :}", "Right" },
	};
	CheckRefusals(probe.get(), cases);
}

// sysfs and procfs answer an attribute probe as if they kept attributes
// (or refuse it), yet keep no user attributes and no folders of the user's.
TEST_F(Alerts, FoldersOnPseudoFileSystemsGetTheAttributeAlert)
{
	// Both are folders below a mount point and not volume roots, so they get past the root check
	// and reach the one for attributes. The alert shows the leaf name, "kernel" for the first and
	// "sys" for the second.
	for (const char* path : { "/sys/kernel", "/proc/sys" }) {
		entry_ref ref = RefFor(path);
		char volume[B_FILE_NAME_LENGTH] = "";
		ASSERT_EQ(BVolume(ref.device).GetName(volume), B_OK) << path;
		const std::string name = ref.name;
		CheckRefusals(probe.get(), {
			{ std::string(path) + " to shape", path, 'drpf',
				"'" + name + "' can not be shaped, since it lives on a non-Be volume ("
					+ volume + "), that does not support attributes.", "I see" },
			{ std::string(path) + " to make a template", path, 'drpt',
				"'" + name + "' lives on the non-Be, non-attribute " + volume
					+ "-volume, and would be rather useless as a template, at least in its "
					  "current form. Totally uncool. :}", "Right" },
		});
	}
}

// A default-constructed entry_ref points at no volume. The folder still counts as untouchable, but
// there is no name to put into an alert, so none may appear.
TEST_F(Alerts, AReferenceThatNamesNoVolumeIsRefusedSilently)
{
	entry_ref nowhere;
	bool untouchable = false;
	std::vector<SeenAlert> seen = AnswerAlerts(
		[&] { untouchable = probe->IsFolderUntouchable('drpf', &nowhere); });
	EXPECT_TRUE(untouchable);
	EXPECT_TRUE(seen.empty());
}

TEST_F(Alerts, AnUnusableSettingsFolderGivesEachStepItsAlertAndStartsAnyway)
{
	// The fixture's probe is destroyed first. A bare reset(new ProductProbe()) would construct the
	// second application object while the first one still lives.
	probe.reset();
	std::string folder = UseNewSettingsFolder("unusable");
	// A plain file stands where the Quorvex folder should be, so creating anything below it fails
	// with "Not a directory". Unlike missing permissions, this also stops root.
	std::ofstream(folder + "/Quorvex") << "in the way";

	testing::internal::CaptureStderr();
	std::vector<SeenAlert> seen = AnswerAlerts([&] { probe.reset(new ProductProbe()); });
	std::string debug = testing::internal::GetCapturedStderr();

	// Both failing steps, then the empty-folder explanation, then the window.
	ASSERT_EQ(seen.size(), 3u) << debug;
	ExpectSerious(seen[0], "CreateTemplatesFolder");
	ExpectSerious(seen[1], "CreateSettingsFile");
	EXPECT_EQ(seen[2].title, "Nookwrangler");
	EXPECT_EQ(seen[2].text, "Put your template folders in this folder (" + folder
		+ "/Quorvex/Nookwrangler/Templates), then try again.");
	EXPECT_EQ(seen[2].buttons, std::vector<std::string>{"I will"});
	ASSERT_NE(probe->SettingsWindow(), nullptr);
	size_t templates_line = debug.find("CreateTemplatesFolder(): Not a directory\n");
	size_t settings_line = debug.find("CreateSettingsFile(): Not a directory\n");
	EXPECT_NE(templates_line, std::string::npos) << debug;
	EXPECT_NE(settings_line, std::string::npos) << debug;
	EXPECT_LT(templates_line, settings_line) << debug;
	EXPECT_EQ(probe->winloc, BPoint(200, 200));

	// Every later save fails the same way, and the new values are kept.
	BMessage record('sett');
	record.AddPoint("winloc", BPoint(40, 50));
	record.AddInt8("do_open", 1);
	testing::internal::CaptureStderr();
	seen = AnswerAlerts([&] { probe->SaveSettings(&record); });
	debug = testing::internal::GetCapturedStderr();
	ASSERT_EQ(seen.size(), 1u);
	ExpectSerious(seen[0], "SaveSettings");
	// rfind with position 0 can match only at the very start, so this tests that the output begins
	// with "Flatten(): " whatever error text follows.
	EXPECT_EQ(debug.rfind("Flatten(): ", 0), 0u) << debug;
	EXPECT_EQ(probe->winloc, BPoint(40, 50));
	EXPECT_EQ(probe->do_open, 1);
	EXPECT_EQ(ReadFile(folder + "/Quorvex"), "in the way");
}

// The web-address handler is replaced, in this test's own applications
// folder, by a program that writes down every address it is handed.
class WebPages : public Alerts {
protected:
	void SetUp() override
	{
		Alerts::SetUp();
		if (IsSkipped())
			return;
		std::string apps = std::string(getenv("XDG_DATA_HOME")) + "/be/apps";
		fs::create_directories(apps);
		// Overwriting is allowed because copy_file would otherwise throw if an earlier test had
		// already left a recorder in the same applications folder.
		fs::copy_file(URL_RECORDER, apps + "/UrlRecorder", fs::copy_options::overwrite_existing);
		record = testlib::MakeScratchDir("urls") + "/record";
		// Set in this process's environment so that the recorder, launched later as a separate
		// program, can inherit the path it writes to.
		setenv("NW_URL_RECORD", record.c_str(), 1);
	}

	// The lines written once count lines have come.
	std::string WaitForRecord(size_t count)
	{
		// Newlines are counted, so a line still being written does not count as come. After ten
		// seconds the text read so far is returned, and the caller's comparison fails showing it.
		auto until = std::chrono::steady_clock::now() + 10s;
		std::string lines;
		while (std::chrono::steady_clock::now() < until) {
			lines = ReadFile(record);
			if (size_t(std::count(lines.begin(), lines.end(), '\n')) >= count)
				break;
			std::this_thread::sleep_for(20ms);
		}
		return lines;
	}

	std::string record;
};

const char* const kHelpLine = "2 app http://www.quorvex.example/redirect/help/nookwrangler.html\n";

TEST_F(WebPages, AboutOpensTheWebsiteOnlyFromItsFirstButton)
{
	// Button 0 comes last because its website line is checked after the loop. The other two rounds
	// remove the record when done, so each round starts without one.
	for (int button : { 1, 2, 0 }) {
		std::vector<SeenAlert> seen = AnswerAlerts([&] { probe->AboutRequested(); }, { button });
		ASSERT_EQ(seen.size(), 1u) << "button " << button;
		EXPECT_EQ(seen[0].title, "About Nookwrangler");
		EXPECT_EQ(seen[0].text.rfind("This is Nookwrangler 1.2\n\n", 0), 0u) << seen[0].text;
		const std::string ending = "\n\nWhat do you think?\n";
		// The opening "This is Nookwrangler 1.2" with its two line breaks is 26 characters and the
		// ending is 21, so the text must exceed 47: something has to stand between them. The check
		// also keeps the subtraction below from wrapping around.
		ASSERT_GT(seen[0].text.size(), ending.size() + 26);
		EXPECT_EQ(seen[0].text.substr(seen[0].text.size() - ending.size()), ending);
		EXPECT_EQ(seen[0].buttons,
			(std::vector<std::string>{ "Open website", "Awful!", "Awesome!" }));
		if (button != 0) {
			// Help launches the same handler: had "Awful!" or "Awesome!"
			// opened anything, it would show before the help page.
			probe->Help();
			EXPECT_EQ(WaitForRecord(1), kHelpLine) << "button " << button;
			fs::remove(record);
		}
	}
	// The whole record is compared, so a help line left from an earlier round would fail this as
	// surely as a wrong address.
	EXPECT_EQ(WaitForRecord(1), "2 app http://www.quorvex.example/\n");
}

} // namespace
