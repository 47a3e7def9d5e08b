// The settings record: what a start reads from the file, and what a 'sett'
// message leaves in it.
#include "MissingTool.h"
#include "ProductProbe.h"
#include "SettingsRecord.h"

#include "NookwranglerWindow.h"

#include <gtest/gtest.h>

#include <Message.h>

#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

namespace {

// Builds a record with the five other keys and with do_open either left out or stored as int32
// instead of int8. The test rows expect the same result for both: do_open stays at its default of
// 3 while the other five keys are taken from the record.
std::string WithoutDoOpen(bool as_int32)
{
	BMessage settings('sett');
	settings.AddPoint("winloc", BPoint(31, 47));
	settings.AddBool("do_move", false);
	if (as_int32)
		settings.AddInt32("do_open", 1);
	settings.AddBool("do_clobber", true);
	settings.AddBool("do_keep_position", false);
	settings.AddBool("do_clean_up", true);
	// The buffer takes its size from the finished message, so no key may be added between
	// FlattenedSize() and Flatten().
	std::string flat(size_t(settings.FlattenedSize()), '\0');
	EXPECT_EQ(settings.Flatten(flat.data(), ssize_t(flat.size())), B_OK);
	return flat;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
	// The temporary stream is closed at the end of this statement, so the bytes are in the file
	// before the application object is made and reads it.
	std::ofstream(path, std::ios::binary) << bytes;
}

// An aggregate that the tests fill by position. Swapping two of the bool fields would still
// compile and would silently change the meaning of each expected row.
struct Record {
	float x, y;
	bool do_move;
	int do_open;
	bool do_clobber, do_keep_position, do_clean_up;
};

// What the application object holds when no record could be read. The rows with do_open missing or
// of the wrong type repeat the 3, and the off-screen rows repeat 200, 200, so a changed default
// must be changed there too.
const Record kDefaults = { 200, 200, true, 3, false, true, false };

// Uses EXPECT throughout, so one run shows all the fields that differ, and the case's name is
// added to each failure.
void ExpectRecord(const ProductProbe& probe, const Record& expected, const std::string& what)
{
	EXPECT_EQ(probe.winloc.x, expected.x) << what;
	EXPECT_EQ(probe.winloc.y, expected.y) << what;
	EXPECT_EQ(probe.do_move, expected.do_move) << what;
	EXPECT_EQ(probe.do_open, expected.do_open) << what;
	EXPECT_EQ(probe.do_clobber, expected.do_clobber) << what;
	EXPECT_EQ(probe.do_keep_position, expected.do_keep_position) << what;
	EXPECT_EQ(probe.do_clean_up, expected.do_clean_up) << what;
}

// Starts the application object on the stored bytes (none: no file) and
// returns its debug output.
std::string StartOn(const char* tag, const std::string* stored,
	std::unique_ptr<ProductProbe>* probe)
{
	// The order matters: the folders are set up first, then the record is stored, and only then is
	// the application object made, because it reads the file while it starts.
	UseNewSettingsFolder(tag);
	PrepareProductFolder();
	// A null pointer means no file at all, while a pointer to an empty string writes a file of
	// zero bytes. The first start and the "empty" row rely on this difference.
	if (stored != nullptr)
		WriteFile(SettingsFilePath(), *stored);
	testing::internal::CaptureStderr();
	// reset() makes the new object before it destroys an old one, so callers pass an empty
	// pointer; otherwise two application objects would exist at once.
	probe->reset(new ProductProbe());
	return testing::internal::GetCapturedStderr();
}

// The application object makes its (hidden) window, so it wants a display.
class Settings : public testing::Test {
protected:
	void SetUp() override
	{
		std::string error;
		if (!StartDisplay(&error))
			TESTLIB_MISSING_TOOL(error);
	}
};

TEST_F(Settings, FirstStartCreatesAnEmptyFileAndKeepsTheDefaults)
{
	std::unique_ptr<ProductProbe> probe;
	std::string debug = StartOn("first", nullptr, &probe);
	ExpectRecord(*probe, kDefaults, "first start");
	EXPECT_TRUE(std::filesystem::is_regular_file(SettingsFilePath()));
	EXPECT_EQ(std::filesystem::file_size(SettingsFilePath()), 0u);
	// rfind() with position 0 can match only at the very start, so this checks that the output
	// begins with the report. The next check allows just that one line.
	EXPECT_EQ(debug.rfind("Unflatten(): ", 0), 0u) << debug;
	EXPECT_EQ(std::count(debug.begin(), debug.end(), '\n'), 1) << debug;
}

TEST_F(Settings, StoredValuesReplaceTheDefaultsKeyByKey)
{
	const std::string full = FlattenedSettings(BPoint(31, 47), false, 1, true, false, true);
	const std::string garbage = "\x01\x02garbage that is no message at all\xff\xfe";
	const struct {
		const char* what;
		std::string stored;
		Record expected;
		// Whether the start must report a failed Unflatten(). It is true for exactly the rows that
		// expect kDefaults; a missing or mistyped key falls back without a report.
		bool reports_unflatten;
	} cases[] = {
		{ "all six keys", full, { 31, 47, false, 1, true, false, true }, false },
		{ "do_open missing", WithoutDoOpen(false), { 31, 47, false, 3, true, false, true }, false },
		{ "do_open as int32", WithoutDoOpen(true), { 31, 47, false, 3, true, false, true }, false },
		{ "do_open 0", FlattenedSettings(BPoint(5, 6), true, 0, false, true, false),
			{ 5, 6, true, 0, false, true, false }, false },
		{ "do_open 7", FlattenedSettings(BPoint(5, 6), true, 7, false, true, false),
			{ 5, 6, true, 7, false, true, false }, false },
		{ "a longer tail after the message", full + garbage,
			{ 31, 47, false, 1, true, false, true }, false },
		{ "empty", "", kDefaults, true },
		{ "truncated", full.substr(0, full.size() / 2), kDefaults, true },
		{ "cut to one byte", full.substr(0, 1), kDefaults, true },
		{ "garbage", garbage, kDefaults, true },
	};
	for (const auto& c : cases) {
		// Declared inside the loop, so each application object is gone before the next row makes
		// its own.
		std::unique_ptr<ProductProbe> probe;
		std::string debug = StartOn("stored", &c.stored, &probe);
		ExpectRecord(*probe, c.expected, c.what);
		EXPECT_EQ(debug.find("Unflatten(): ") != std::string::npos, c.reports_unflatten)
			<< c.what << ": " << debug;
		// Reading leaves the file as it was.
		EXPECT_EQ(ReadFile(SettingsFilePath()), c.stored) << c.what;
	}
}

// The window runs in a thread of its own, so its frame is read under its lock. The result is text,
// so a failed comparison prints both coordinates.
std::string WindowPosition(ProductProbe* probe)
{
	NookwranglerWindow* window = probe->SettingsWindow();
	EXPECT_TRUE(window->Lock());
	BPoint position = window->Frame().LeftTop();
	window->Unlock();
	return std::to_string(position.x) + "," + std::to_string(position.y);
}

// A position kept from a larger screen, or no number at all, would put the
// window where no one sees it, and the quit would save it back so.
TEST_F(Settings, AWindowStoredOffTheScreenComesBackAtTheDefaultPlace)
{
	// Every ordered comparison with NaN is false, so a check that only asks whether the position
	// lies beyond an edge would let it pass. Hence the rows of its own for each coordinate.
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();
	// The private screen is 1024 x 768; the window 195 wide.
	const struct {
		const char* what;
		BPoint stored;
		// Where the window must appear. At a width of 195, x = -100 leaves about 95 columns in
		// view and x = 950 about 74, and both positions are kept; x = 1022 leaves about 2, which
		// counts as off the screen.
		BPoint shown;
	} cases[] = {
		{ "on the screen", BPoint(700, 500), BPoint(700, 500) },
		{ "at the screen's corner", BPoint(0, 0), BPoint(0, 0) },
		{ "half off the left edge", BPoint(-100, 300), BPoint(-100, 300) },
		{ "near the bottom right", BPoint(950, 700), BPoint(950, 700) },
		{ "right of the screen", BPoint(3000, 300), BPoint(200, 200) },
		{ "below the screen", BPoint(300, 2000), BPoint(200, 200) },
		{ "left of and above it", BPoint(-1000, -1000), BPoint(200, 200) },
		{ "a sliver at the right edge", BPoint(1022, 300), BPoint(200, 200) },
		{ "x not a number", BPoint(nan, 300), BPoint(200, 200) },
		{ "y not a number", BPoint(300, nan), BPoint(200, 200) },
		{ "x infinite", BPoint(inf, 300), BPoint(200, 200) },
		{ "y minus infinity", BPoint(300, -inf), BPoint(200, 200) },
	};
	for (const auto& c : cases) {
		// The other five values equal the defaults, so only the position differs from a plain
		// start.
		const std::string stored = FlattenedSettings(c.stored, true, 3, false, true, false);
		std::unique_ptr<ProductProbe> probe;
		StartOn("placed", &stored, &probe);
		EXPECT_EQ(WindowPosition(probe.get()),
			std::to_string(c.shown.x) + "," + std::to_string(c.shown.y)) << c.what;
	}
}

TEST_F(Settings, SaveTakesTheValuesAndWritesTheMessageAsReceived)
{
	std::unique_ptr<ProductProbe> probe;
	StartOn("save", nullptr, &probe);

	// Each value differs from kDefaults, so a key that SaveSettings() did not take over would show
	// in the comparison.
	BMessage first('sett');
	first.AddPoint("winloc", BPoint(12, 34));
	first.AddBool("do_move", false);
	first.AddInt8("do_open", 2);
	first.AddBool("do_clobber", true);
	first.AddBool("do_keep_position", false);
	first.AddBool("do_clean_up", true);
	probe->SaveSettings(&first);
	ExpectRecord(*probe, { 12, 34, false, 2, true, false, true }, "after the first save");

	// The copy keeps the order of the keys, and the Replace calls change values in place, which
	// the check of names by index below relies on.
	BMessage second(first);
	second.ReplacePoint("winloc", BPoint(250, 260));
	second.ReplaceInt8("do_open", 1);
	probe->SaveSettings(&second);
	ExpectRecord(*probe, { 250, 260, false, 1, true, false, true }, "after the second save");

	std::string stored = ReadFile(SettingsFilePath());
	BMessage read;
	ASSERT_EQ(read.Unflatten(stored.data()), B_OK);
	EXPECT_EQ(read.what, uint32('sett'));
	// Two records of this size one after the other would still unflatten to the first one, so the
	// size shows that the second save replaced the file's content.
	EXPECT_EQ(stored.size(), size_t(second.FlattenedSize()));
	const char* expected_names[] = { "winloc", "do_move", "do_open", "do_clobber",
		"do_keep_position", "do_clean_up" };
	for (int32 i = 0; i < 6; i++) {
		const char* name = nullptr;
		type_code type;
		// With B_ANY_TYPE the index counts through the fields of all types, which makes this a
		// check of their order as well as their names.
		ASSERT_EQ(read.GetInfo(B_ANY_TYPE, i, &name, &type), B_OK);
		EXPECT_STREQ(name, expected_names[i]);
	}
	BPoint winloc;
	int8 do_open = 0;
	EXPECT_EQ(read.FindPoint("winloc", &winloc), B_OK);
	EXPECT_EQ(winloc, BPoint(250, 260));
	EXPECT_EQ(read.FindInt8("do_open", &do_open), B_OK);
	EXPECT_EQ(do_open, 1);

	// A later start reads the record back.
	std::unique_ptr<ProductProbe> again;
	// The first application object has to go before the next is made, and before the capture, so
	// that its output is not counted. StartOn() is not used here because it would switch to a new
	// settings folder.
	probe.reset();
	testing::internal::CaptureStderr();
	again.reset(new ProductProbe());
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	ExpectRecord(*again, { 250, 260, false, 1, true, false, true }, "the next start");
}

} // namespace
