// The shaping cut short by SIGKILL after each of its file-system steps
// (the template's copy, every move of an entry, the trash request, the
// rename): every entry of the folder, with its data and attributes, is
// then whole in exactly one place: the old folder, the temporary copy or
// the Trash.
#include "FakeTrackerControl.h"
#include "ProductProbe.h"
#include "ScratchHome.h"
#include "ShapeFixtures.h"

#include <gtest/gtest.h>

#include <Node.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

typedef std::map<std::string, std::string> Manifest;

struct ChildEnd {
	bool ended = false;
	int status = 0;
	std::string output;
};

// Runs the shaping child; gives up on it after 20 s.
ChildEnd RunChild(const std::string& folder, const std::string& point)
{
	std::string output_path = testlib::MakeScratchDir("child") + "/stdout";
	pid_t child = fork();
	if (child == 0) {
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		int output = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		dup2(output, 1);
		int quiet = open("/dev/null", O_WRONLY);
		dup2(quiet, 2);
		execl(SHAPE_CHILD, "product_shape_child", folder.c_str(), "Look", point.c_str(),
			(char*)NULL);
		_exit(127);
	}
	ChildEnd end;
	for (int waited = 0; waited < 2000 && !end.ended; waited++) {
		end.ended = waitpid(child, &end.status, WNOHANG) == child;
		if (!end.ended)
			std::this_thread::sleep_for(10ms);
	}
	if (!end.ended) {
		kill(child, SIGKILL);
		waitpid(child, nullptr, 0);
	}
	end.output = FileData(output_path);
	return end;
}

class CrashSafety : public testing::Test {
protected:
	void SetUp() override
	{
		std::string error;
		if (!StartDisplay(&error))
			GTEST_FAIL() << error;
		UseNewSettingsFolder("crash");
		std::string templates = PrepareProductFolder() + "/Templates";
		look = templates + "/Look";
		fs::create_directories(look + "/Template folder");
		WriteFile(look + "/Template file", "template");
		SetXattr(look, "user.look", "the template's look");
		trash = std::string(getenv("XDG_DATA_HOME")) + "/Trash";
		place = testlib::MakeScratchDir("crash-place");
		folder = place + "/Docs";
	}

	// Entries of every kind and awkward names, some with attributes.
	void MakeFolder()
	{
		fs::remove_all(place);
		fs::remove_all(trash);
		fs::create_directories(folder + "/sub folder/deeper");
		WriteFile(folder + "/plain file", "plain");
		WriteFile(folder + "/line\nbreak", "newline in the name");
		WriteFile(folder + "/bytes \xff\xfe\x80", "not UTF-8");
		WriteFile(folder + "/" + std::string(255, 'n'), "a name of 255 bytes");
		WriteFile(folder + "/attributed", "with attributes");
		BNode node((folder + "/attributed").c_str());
		int32 number = 42;
		node.WriteAttr("typed", B_INT32_TYPE, 0, &number, sizeof(number));
		SetXattr(folder + "/attributed", "user.raw", std::string("\0\1\2", 3));
		WriteFile(folder + "/sub folder/inside", "inside");
		WriteFile(folder + "/sub folder/deeper/deepest", "deepest");
		SetXattr(folder + "/sub folder", "user.folder", "attribute of a folder");
		fs::create_directory(folder + "/empty folder");
		fs::create_symlink("plain file", folder + "/link to file");
		fs::create_symlink("sub folder", folder + "/link to folder");
		fs::create_symlink("/nowhere/at/all", folder + "/dangling link");
		ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);
		SetXattr(folder, "user._trk/pinfo_le", "position");
	}

	std::map<std::string, Manifest> EntryManifests()
	{
		std::map<std::string, Manifest> entries;
		for (const auto& [name, kind] : Listing(folder))
			entries[name] = TreeManifest(folder + "/" + name);
		return entries;
	}

	// The folders where an entry may be after the shaping was cut short.
	std::vector<std::string> Places()
	{
		std::vector<std::string> places;
		for (const std::string& candidate : { folder, place + "/New Docs" }) {
			if (fs::is_directory(fs::symlink_status(candidate)))
				places.push_back(candidate);
		}
		for (const auto& [name, kind] : Listing(trash + "/files")) {
			if (kind == "dir")
				places.push_back(trash + "/files/" + name);
		}
		return places;
	}

	// Checks the entries; answers how many are in each place.
	std::map<std::string, int> ExpectEveryEntryOnce(const std::map<std::string, Manifest>& entries,
		const std::string& point)
	{
		std::map<std::string, int> counts;
		std::vector<std::string> places = Places();
		for (const auto& [name, manifest] : entries) {
			int whole = 0;
			std::string where;
			for (const std::string& at : places) {
				if (!fs::exists(fs::symlink_status(at + "/" + name)))
					continue;
				where += " " + at;
				EXPECT_EQ(TreeManifest(at + "/" + name), manifest)
					<< point << ": '" << name << "' changed in " << at;
				whole++;
				counts[at]++;
			}
			EXPECT_EQ(whole, 1) << point << ": '" << name << "' is in" << where;
		}
		for (const auto& [name, kind] : Listing(trash + "/files")) {
			EXPECT_TRUE(fs::exists(trash + "/info/" + name + ".trashinfo"))
				<< point << ": " << name << " in the Trash without its information";
		}
		return counts;
	}

	std::string look;
	std::string trash;
	std::string place;
	std::string folder;
};

TEST_F(CrashSafety, NoEntryIsLostOrDoubledWhereverTheShapingIsKilled)
{
	FakeTracker tracker;
	ASSERT_TRUE(tracker.Running());

	// Uninterrupted: one rename per entry, then the copy takes the name.
	MakeFolder();
	std::map<std::string, Manifest> entries = EntryManifests();
	const int count = int(entries.size());
	ASSERT_EQ(count, 11);
	ChildEnd clean = RunChild(folder, "none");
	ASSERT_TRUE(clean.ended && WIFEXITED(clean.status) && WEXITSTATUS(clean.status) == 0)
		<< clean.output;
	EXPECT_EQ(clean.output, "renames: " + std::to_string(count + 1) + "\nstatus: 0\n");
	ExpectEveryEntryOnce(entries, "none");
	EXPECT_EQ(Xattrs(folder).at("user.look"), "the template's look");

	// Where the entries are expected after each point: how many in the
	// temporary copy, and whether the old folder is in the Trash.
	struct Point {
		std::string name;
		int in_copy;
		bool trashed;
	};
	std::vector<Point> points = { { "copy", 0, false }, { "trash-before", count, true },
		{ "trash-after", count, true } };
	for (int k = 1; k <= count; k++)
		points.push_back({ "rename:" + std::to_string(k), k, false });
	// The last rename gives the copy the folder's name.
	points.push_back({ "rename:" + std::to_string(count + 1), 0, true });
	for (const Point& point : points) {
		MakeFolder();
		tracker.Set({});
		ChildEnd end = RunChild(folder, point.name);
		ASSERT_TRUE(end.ended) << point.name << ": the shaping did not end";
		EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGKILL)
			<< point.name << ": the child was not killed there: " << end.output;
		std::map<std::string, int> counts = ExpectEveryEntryOnce(entries, point.name);
		EXPECT_EQ(counts[place + "/New Docs"], point.in_copy) << point.name;
		EXPECT_EQ(fs::exists(trash + "/files/Docs"), point.trashed) << point.name;
		EXPECT_TRUE(fs::exists(place + "/New Docs/Template file")
			|| fs::exists(folder + "/Template file")) << point.name << ": no complete copy";
	}
}

} // namespace
