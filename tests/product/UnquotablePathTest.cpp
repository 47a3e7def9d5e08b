// A path that cannot be quoted runs no command. Quoting fails only when
// memory runs out, so this program brings its own QuotedPath (the
// product's is then not linked in), which fails for paths that hold a
// marker and quotes every other one as the product does; system() is
// caught to see every command line that would have run.
#include "FakeTrackerControl.h"
#include "ProductProbe.h"
#include "ScratchHome.h"
#include "ShapeFixtures.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kMarker = "unquotable";

std::mutex commands_lock;
std::vector<std::string> commands;

std::vector<std::string> TakeCommands()
{
	std::lock_guard<std::mutex> guard(commands_lock);
	std::vector<std::string> taken;
	taken.swap(commands);
	return taken;
}

} // namespace

BString Nookwrangler::QuotedPath(const char* path)
{
	BString quoted(path);
	if (strstr(path, kMarker) != NULL)
		quoted.Truncate(0);
	else
		NameSafe(&quoted);
	return quoted;
}

// The alerts are answered with xdotool, through system() as well; those
// lines are the test's own.
extern "C" int system(const char* command)
{
	if (command != NULL && strncmp(command, "xdotool ", 8) != 0) {
		std::lock_guard<std::mutex> guard(commands_lock);
		commands.push_back(command);
	}
	static auto real = reinterpret_cast<int (*)(const char*)>(dlsym(RTLD_NEXT, "system"));
	return real(command);
}

namespace {

class UnquotablePath : public testing::Test {
protected:
	void SetUp() override
	{
		std::string error;
		if (!StartDisplay(&error))
			GTEST_FAIL() << error;
		UseNewSettingsFolder("unquotable");
		templates = PrepareProductFolder() + "/Templates";
		probe.reset(new ProductProbe());
		probe->do_open = 2;
		place = testlib::MakeScratchDir("place");
		TakeCommands();
	}

	std::string MakeFolder(const std::string& path)
	{
		fs::create_directories(path);
		WriteFile(path + "/entry", "data");
		SetXattr(path, "user._trk/pinfo_le", "position of " + path);
		return path;
	}

	std::unique_ptr<ProductProbe> probe;
	std::string templates;
	std::string place;
};

TEST_F(UnquotablePath, ShapingRunsNoCommandAndChangesNothing)
{
	MakeFolder(templates + "/Look");
	MakeFolder(templates + "/Look unquotable");
	struct Case {
		std::string folder;
		const char* template_name;
	};
	const Case cases[] = {
		{ place + "/Docs unquotable", "Look" },      // the folder and its copy
		{ place + "/Docs", "Look unquotable" },      // the template
	};
	for (const Case& c : cases) {
		MakeFolder(c.folder);
		const auto folder_before = TreeManifest(c.folder);
		const std::string template_path = templates + "/" + c.template_name;
		const auto template_before = TreeManifest(template_path);
		const auto place_before = Listing(place);
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(c.folder.c_str(), &ref), B_OK);
		status_t status = B_OK;
		std::vector<SeenAlert> alerts;
		const std::string debug = CaptureDebug([&] {
			alerts = AnswerAlerts([&] { status = probe->ShapeRef(&ref, c.template_name); });
		});
		EXPECT_EQ(status, B_NO_MEMORY) << debug;
		EXPECT_EQ(CountLines(Lines(debug), std::string("NameSafe() : ") + strerror(B_NO_MEMORY)),
			1) << debug;
		EXPECT_EQ(TakeCommands(), std::vector<std::string>()) << c.folder;
		EXPECT_TRUE(alerts.empty());
		EXPECT_EQ(TreeManifest(c.folder), folder_before);
		EXPECT_EQ(TreeManifest(template_path), template_before);
		EXPECT_EQ(Listing(place), place_before);
		fs::remove_all(c.folder);
	}
}

TEST_F(UnquotablePath, CopyingATemplateRunsNoCommandAndSaysNothingWasAdded)
{
	const std::string folder = MakeFolder(place + "/Photos unquotable");
	const auto templates_before = Listing(templates);
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(folder.c_str(), &ref), B_OK);
	BMessage message('drpt');
	message.AddRef("refs", &ref);
	std::vector<SeenAlert> alerts;
	const std::string debug = CaptureDebug([&] {
		alerts = AnswerAlerts([&] { probe->MoveCopyTemplates(&message); }, { 2 /* Copy */ });
	});
	EXPECT_EQ(CountLines(Lines(debug), std::string("NameSafe() : ") + strerror(B_NO_MEMORY)), 1)
		<< debug;
	EXPECT_EQ(TakeCommands(), std::vector<std::string>());
	ASSERT_EQ(alerts.size(), 2u);
	EXPECT_NE(alerts[1].text.find("could not be copied"), std::string::npos) << alerts[1].text;
	EXPECT_EQ(Listing(templates), templates_before);
}

} // namespace
