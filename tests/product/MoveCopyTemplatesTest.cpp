// Adding folders to the Templates folder by move or copy: the question,
// the free names, the trace, and the failures the user is told of.
#include "FakeTrackerControl.h"
#include "ProductProbe.h"
#include "ScratchHome.h"
#include "ShapeFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kQuestion = "Would you like to Move or Copy\nto the Templates folder?";
// Button positions in the question, in the order ExpectQuestion checks; Add takes them as presses.
enum { kCancel = 0, kMove = 1, kCopy = 2 };

std::string Quoted(const std::string& path)
{
	return Nookwrangler::QuotedPath(path.c_str()).String();
}

struct Added {
	std::vector<std::string> lines;
	std::vector<SeenAlert> alerts;
};

// Each test gets a new settings folder, a new probe and a scratch directory for its source
// folders. Add runs one request and returns the alerts with the debug lines; Trace builds the
// lines expected for one folder.
class MoveCopyTemplates : public testing::Test {
protected:
	void SetUp() override { Start("templates"); }

	// Apart from SetUp so that a test can start over under another settings folder name;
	// templates, probe and place are then all replaced.
	void Start(const std::string& settings_tag)
	{
		std::string error;
		if (!StartDisplay(&error))
			GTEST_FAIL() << error;
		UseNewSettingsFolder(settings_tag);
		templates = PrepareProductFolder() + "/Templates";
		// The old application goes first: its end clears be_app.
		probe.reset();
		// A single reset(new ...) would construct the new probe before the old one is destroyed.
		probe.reset(new ProductProbe());
		place = testlib::MakeScratchDir("sources");
	}

	// The nested file and the attribute both carry the folder's name, so the copies of two folders
	// can be told apart by content.
	std::string MakeFolder(const std::string& name)
	{
		std::string path = place + "/" + name;
		fs::create_directories(path + "/inside");
		WriteFile(path + "/inside/file", "data of " + name);
		SetXattr(path, "user._trk/windframe", "frame of " + name);
		return path;
	}

	// The capture sits inside the alert answering, so the debug text covers just the call. `press`
	// may be shorter than the list of alerts: the failure tests press once for the question and
	// still get the error alert back.
	Added Add(const std::vector<std::string>& refs, const std::vector<int>& press,
		const std::string& dir_ref = "")
	{
		BMessage message = RefsMessage('drpt', refs, dir_ref);
		Added added;
		std::string debug;
		added.alerts = AnswerAlerts([&] {
			debug = CaptureDebug([&] { probe->MoveCopyTemplates(&message); });
		}, press);
		added.lines = Lines(debug);
		return added;
	}

	// The source and target paths are expected quoted, the Templates folder plain. A move logs one
	// line more than a copy, the unique name.
	std::vector<std::string> Trace(const std::string& source, const std::string& target_name,
		bool move)
	{
		std::string name = fs::path(source).filename().string();
		std::vector<std::string> trace = {
			"template_name: " + name,
			"new_target_name: " + target_name,
			"template_path_string: " + Quoted(source),
			"templates_folder_string: " + templates,
			"target_template_path_string: " + Quoted(templates + "/" + target_name),
		};
		if (move)
			trace.push_back("unique_name: " + target_name);
		return trace;
	}

	std::unique_ptr<ProductProbe> probe;
	std::string templates;
	std::string place;
};

void ExpectQuestion(const SeenAlert& alert)
{
	EXPECT_EQ(alert.title, "Nookwrangler");
	EXPECT_EQ(alert.text, kQuestion);
	EXPECT_EQ(alert.buttons, (std::vector<std::string>{ "Cancel", "Move", "Copy" }));
}

TEST_F(MoveCopyTemplates, FoldersEnterUnderTheFirstFreeName)
{
	// A folder holds "Photos" and a file holds "Photos 2", so the copy must become "Photos 3" and
	// the later move "Photos 4".
	fs::create_directory(templates + "/Photos");
	WriteFile(templates + "/Photos 2", "a file takes the name too");
	std::string photos = MakeFolder("Photos");
	std::string odd = MakeFolder("Bob's \"odd\" $name");
	auto manifest = TreeManifest(photos);

	// Two folders but one press: the question is asked once for the whole request.
	Added copied = Add({ photos, odd }, { kCopy });
	ASSERT_EQ(copied.alerts.size(), 1u);
	ExpectQuestion(copied.alerts[0]);
	std::vector<std::string> trace = { "MoveCopyTemplates()", "ref.name: Photos",
		"ref.name: Bob's \"odd\" $name" };
	// All ref.name lines come first, then the steps folder by folder. The substr cuts off `place`
	// and its slash, which leaves the bare folder name.
	for (const auto& step : { Trace(photos, "Photos 3", false), Trace(odd, odd.substr(
			place.size() + 1), false) })
		trace.insert(trace.end(), step.begin(), step.end());
	EXPECT_EQ(copied.lines, trace);
	EXPECT_EQ(TreeManifest(templates + "/Photos 3"), manifest);
	EXPECT_EQ(TreeManifest(photos), manifest);
	EXPECT_EQ(TreeManifest(templates + "/Bob's \"odd\" $name"), TreeManifest(odd));

	Added moved = Add({ photos }, { kMove });
	ASSERT_EQ(moved.alerts.size(), 1u);
	trace = { "MoveCopyTemplates()", "ref.name: Photos" };
	for (const auto& line : Trace(photos, "Photos 4", true))
		trace.push_back(line);
	EXPECT_EQ(moved.lines, trace);
	EXPECT_EQ(TreeManifest(templates + "/Photos 4"), manifest);
	EXPECT_FALSE(fs::exists(photos));
	EXPECT_EQ(FileData(templates + "/Photos 2"), "a file takes the name too");

	// A name nobody holds is used as it is, without a number.
	std::string fresh = MakeFolder("Fresh");
	Add({ fresh }, { kMove });
	EXPECT_TRUE(fs::is_directory(templates + "/Fresh"));
	EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(MoveCopyTemplates, CancelAddsNothing)
{
	std::string photos = MakeFolder("Photos");
	auto before = Listing(templates);
	Added added = Add({ photos }, { kCancel });
	ASSERT_EQ(added.alerts.size(), 1u);
	// The refs are logged before the question, so they show even when it is cancelled; no folder's
	// steps may follow.
	EXPECT_EQ(added.lines, (std::vector<std::string>{ "MoveCopyTemplates()", "ref.name: Photos" }));
	EXPECT_EQ(Listing(templates), before);
	EXPECT_TRUE(fs::exists(photos));
}

// One entry that is no folder stops the whole request before the question.
TEST_F(MoveCopyTemplates, AnEntryThatIsNoFolderStopsEverything)
{
	std::string photos = MakeFolder("Photos");
	WriteFile(place + "/notes.txt", "a file");
	fs::create_symlink("notes.txt", place + "/Link to notes");
	fs::create_symlink("nowhere", place + "/Dangling");
	auto before = Listing(templates);
	for (const char* entry : { "notes.txt", "Link to notes", "Dangling" }) {
		// The good folder comes first in the request, so adding folders before all entries were
		// checked would show in the listing.
		Added added = Add({ photos, place + "/" + entry }, {});
		ASSERT_EQ(added.alerts.size(), 1u) << entry;
		// The name after the link was followed, also where it leads nowhere.
		std::string shown = entry == std::string("Link to notes") ? "notes.txt"
			: entry == std::string("Dangling") ? "nowhere" : entry;
		EXPECT_EQ(added.alerts[0].title, "Nookwrangler Error");
		EXPECT_EQ(added.alerts[0].text, "'" + shown + "' is not a folder.\nNookwrangler can only "
			"use folders as templates.") << entry;
		EXPECT_EQ(added.alerts[0].buttons, std::vector<std::string>{ "I see" });
		EXPECT_EQ(Listing(templates), before) << entry;
	}
}

TEST_F(MoveCopyTemplates, ALinkAddsTheFolderItLeadsTo)
{
	std::string photos = MakeFolder("Photos");
	fs::create_directory_symlink(photos, place + "/Link to photos");
	auto manifest = TreeManifest(photos);
	Added added = Add({ place + "/Link to photos" }, { kMove });
	// The ref keeps the link's name while the template takes the name of the folder behind it.
	EXPECT_EQ(added.lines[1], "ref.name: Link to photos");
	EXPECT_EQ(added.lines[2], "template_name: Photos");
	EXPECT_EQ(TreeManifest(templates + "/Photos"), manifest);
	EXPECT_FALSE(fs::exists(photos));
	// The move took the folder, so the link now leads nowhere; is_symlink looks at the link itself
	// and still finds it.
	EXPECT_TRUE(fs::is_symlink(place + "/Link to photos"));
}

// The add-on called on a window with nothing selected: the window's folder.
TEST_F(MoveCopyTemplates, TheWindowsFolderWhenNothingIsSelected)
{
	std::string photos = MakeFolder("Photos");
	Added added = Add({}, { kCopy }, photos);
	ASSERT_EQ(added.alerts.size(), 1u);
	ExpectQuestion(added.alerts[0]);
	EXPECT_EQ(TreeManifest(templates + "/Photos"), TreeManifest(photos));
}

// A move cannot cross volumes; the folder stays where it was, and the
// user is pointed at Copy.
TEST_F(MoveCopyTemplates, AMoveToAnotherVolumeSuggestsCopy)
{
	// The pid keeps test processes running at the same time out of each other's folder.
	std::string other_volume = "/dev/shm/nookwrangler-test-" + std::to_string(getpid());
	fs::create_directories(other_volume);
	struct stat shm, home;
	ASSERT_EQ(stat(other_volume.c_str(), &shm), 0);
	ASSERT_EQ(stat(testlib::ScratchHome().c_str(), &home), 0);
	// On one volume the move would succeed, and there would be no failure to check.
	if (shm.st_dev == home.st_dev)
		GTEST_SKIP() << "/dev/shm is on the scratch home's volume";
	// The settings go to the other volume while `place`, where MakeFolder works, stays in the
	// scratch directory. The probe is made anew after the switch.
	setenv("XDG_CONFIG_HOME", other_volume.c_str(), 1);
	templates = PrepareProductFolder() + "/Templates";
	probe.reset();
	probe.reset(new ProductProbe());
	std::string photos = MakeFolder("Photos");
	auto manifest = TreeManifest(photos);

	Added added = Add({ photos }, { kMove });
	// The question comes first, the error second.
	ASSERT_EQ(added.alerts.size(), 2u);
	EXPECT_EQ(added.alerts[1].title, "Nookwrangler Error");
	EXPECT_EQ(added.alerts[1].text, "'Photos' lives on another volume than the Templates folder, "
		"so it can not be moved there.\nUse Copy instead.");
	EXPECT_EQ(TreeManifest(photos), manifest);
	EXPECT_FALSE(fs::exists(templates + "/Photos"));

	added = Add({ photos }, { kCopy });
	EXPECT_EQ(added.alerts.size(), 1u);
	EXPECT_EQ(TreeManifest(templates + "/Photos"), manifest);
	fs::remove_all(other_volume);
}

// The copy runs into a path too long for the Templates folder half-way
// down the tree: what it made is removed again, and the user is told.
TEST_F(MoveCopyTemplates, AFailedCopyLeavesNoHalfTemplate)
{
	Start("a-settings-folder-whose-name-is-long-enough-to-push-the-copy-over-the-path-limit");
	std::string photos = MakeFolder("Photos");
	std::string deep = photos + "/deep";
	fs::create_directory(deep);
	// The longest path Linux takes in one call, as its limit of 4096 bytes counts the closing NUL.
	const size_t limit = 4095;
	// Each pass adds 201 bytes and the loop ends with `deep` between 3874 and 4074 bytes, if it
	// began shorter. That leaves 10 to 210 bytes for the file name, within the usual limit of 255.
	while (deep.size() + 1 + 200 < limit - 20) {
		deep += "/" + std::string(200, 'd');
		fs::create_directory(deep);
	}
	// Fills the path up to 4085 bytes: with `deep` at 4000 the name gets 84, and 4000 + 1 + 84 =
	// 4085.
	std::string file = deep + "/" + std::string(limit - 10 - deep.size() - 1, 'f');
	WriteFile(file, "at the limit");
	ASSERT_LT(file.size(), limit);
	// Checks that the same file under Templates would pass the limit. The sum leaves out the six
	// bytes of "Photos", so the real target path is longer still.
	ASSERT_GT(file.size() - photos.size() + templates.size() + 1, limit);

	auto before = Listing(templates);
	Added added = Add({ photos }, { kCopy });
	ASSERT_EQ(added.alerts.size(), 2u);
	EXPECT_EQ(added.alerts[1].title, "Nookwrangler Error");
	EXPECT_EQ(added.alerts[1].text, "'Photos' could not be copied to the Templates folder.\n"
		"Nothing was added.");
	// An equal listing shows that the part copied before the failure is gone again.
	EXPECT_EQ(Listing(templates), before);
	EXPECT_TRUE(fs::exists(file));
}

} // namespace
