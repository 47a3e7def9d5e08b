// The Templates folder chain in the user settings folder, and the folder
// checks that pass without a word.
#include "MissingTool.h"
#include "ProductProbe.h"

#include <gtest/gtest.h>

#include <Path.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each test gets a display, its own settings folder and a fresh probe, whose product methods the
// tests call directly. A display that can't start ends the set-up before a probe exists.
class TemplatesFolder : public testing::Test {
protected:
	void SetUp() override
	{
		std::string error;
		if (!StartDisplay(&error))
			TESTLIB_MISSING_TOOL(error);
		UseNewSettingsFolder("start");
		PrepareProductFolder();
		probe.reset(new ProductProbe());
	}

	std::unique_ptr<ProductProbe> probe;
};

TEST_F(TemplatesFolder, CreatesMissingLevelsAndTakesWhatIsThere)
{
	// Each prepare lays out the settings folder before the call under test, and expected is the
	// status that layout must give.
	const struct {
		const char* what;
		std::function<void(const std::string& settings)> prepare;
		status_t expected;
	} cases[] = {
		{ "nothing there", [](const std::string&) {}, B_OK },
		{ "all there", [](const std::string& s) {
			fs::create_directories(s + "/Quorvex/Nookwrangler/Templates/Kept"); }, B_OK },
		{ "upper levels as links", [](const std::string& s) {
			// Quorvex becomes a link to real, so the existing Nookwrangler level is reached
			// through it and Templates lands in real/Nookwrangler/Templates.
			fs::create_directories(s + "/real/Nookwrangler");
			fs::create_directory_symlink(s + "/real", s + "/Quorvex"); }, B_OK },
		{ "Templates a file", [](const std::string& s) {
			fs::create_directories(s + "/Quorvex/Nookwrangler");
			std::ofstream(s + "/Quorvex/Nookwrangler/Templates") << "keep me"; },
			B_NOT_A_DIRECTORY },
		{ "Templates a link to a folder", [](const std::string& s) {
			fs::create_directories(s + "/Quorvex/Nookwrangler");
			fs::create_directory(s + "/elsewhere");
			// Links are accepted for the upper levels but not for Templates itself, even when the
			// link leads to a real folder.
			fs::create_directory_symlink(s + "/elsewhere", s + "/Quorvex/Nookwrangler/Templates"); },
			B_ERROR },
	};
	for (const auto& c : cases) {
		// One probe serves all cases, so every call has to work from the current settings folder
		// and not from the previous case's.
		std::string settings = UseNewSettingsFolder("chain");
		c.prepare(settings);
		EXPECT_EQ(probe->CreateTemplatesFolder(), c.expected) << c.what;
		std::string templates = settings + "/Quorvex/Nookwrangler/Templates";
		if (c.expected == B_OK) {
			EXPECT_TRUE(fs::is_directory(templates)) << c.what;
			// The marker is written by path and looked up through templates_dir: finding it shows
			// that the probe's directory was set to this very folder, which the check on the path
			// alone would not tell.
			std::ofstream(templates + "/marker") << "";
			EXPECT_TRUE(probe->templates_dir.Contains("marker")) << c.what;
		}
	}
	// The file in the way is left as it was.
	std::string settings = UseNewSettingsFolder("file");
	fs::create_directories(settings + "/Quorvex/Nookwrangler");
	std::ofstream(settings + "/Quorvex/Nookwrangler/Templates") << "keep me";
	// The status is already covered by the table; only the file's contents matter here.
	probe->CreateTemplatesFolder();
	std::ifstream kept(settings + "/Quorvex/Nookwrangler/Templates");
	EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
}

TEST_F(TemplatesFolder, NoSettingsFolderIsAFailure)
{
	// A settings folder that cannot be made: find_directory makes a
	// missing one, as it always exists on BeOS.
	setenv("XDG_CONFIG_HOME", "/dev/null/settings", 1);
	// /dev/null is a device, not a directory, so nothing can be created below it, whatever the
	// user's rights.
	EXPECT_NE(probe->CreateTemplatesFolder(), B_OK);
	EXPECT_NE(probe->CreateSettingsFile(), B_OK);
}

TEST_F(TemplatesFolder, OrdinaryFoldersPassTheChecksSilently)
{
	BPath desktop;
	ASSERT_EQ(find_directory(B_DESKTOP_DIRECTORY, &desktop, true), B_OK);
	std::string home = getenv("HOME");
	// A folder inside the Desktop is not the Desktop itself, and an apostrophe in a name is no
	// reason to refuse it.
	const std::string folders[] = {
		std::string(desktop.Path()) + "/Inside the Desktop",
		home + "/Bob's folder",
		home + "/plain",
	};
	for (const std::string& folder : folders) {
		fs::create_directories(folder);
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(folder.c_str(), &ref), B_OK);
		// False means the folder may be used; each one is tried with both message codes.
		EXPECT_FALSE(probe->IsFolderUntouchable('drpf', &ref)) << folder;
		EXPECT_FALSE(probe->IsFolderUntouchable('drpt', &ref)) << folder;
	}
}

} // namespace
