// The moves and copies behind a drop, run in this process: what each
// refusal and failure says in its alert (and that it changed nothing), a
// copy that leaves its source, and the progress window of a long copy.
#include "EntryTransfer.h"
#include "FileChecks.h"
#include "LookAttributes.h"

#include <Alert.h>
#include <Application.h>
#include <Entry.h>
#include <Messenger.h>
#include <Node.h>
#include <Window.h>

#include <MissingTool.h>
#include <ScratchHome.h>
#include <Wait.h>
#include <Xvfb.h>

#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

using tracker::TransferItem;
using tracker::TransferMode;
using tracker_test::Exists;
using tracker_test::FileText;

namespace {

entry_ref RefFor(const std::string& path)
{
	entry_ref ref;
	get_ref_for_path(path.c_str(), &ref);
	return ref;
}

// The window of this team with that title, shown (it has a thread); for
// the alerts, which only the test closes.
BWindow* ShownWindow(const std::string& title)
{
	for (int32 i = 0; i < be_app->CountWindows(); i++) {
		BWindow* window = be_app->WindowAt(i);
		if (window != nullptr && window->Thread() > 0 && window->Title() != nullptr
			&& title == window->Title())
			return window;
	}
	return nullptr;
}

// Whether a window of this team with that title runs: its thread's name
// tells, which (unlike the window) can be looked at while the window
// quits on its own thread.
bool WindowRuns(const std::string& title)
{
	std::string name = ("w>" + title).substr(0, B_OS_NAME_LENGTH - 1);
	int32 cookie = 0;
	thread_info info;
	while (get_next_thread_info(getpid(), &cookie, &info) == B_OK) {
		if (name == info.name)
			return true;
	}
	return false;
}

// The text of the next alert, which is then closed; "" when none came.
std::string NextAlertText()
{
	BWindow* alert = nullptr;
	if (!testlib::WaitUntil([&] { return (alert = ShownWindow("Tracker")) != nullptr; }))
		return "";
	BMessage request(B_GET_PROPERTY);
	request.AddSpecifier("Text");
	request.AddSpecifier("View", "_tv_");
	BMessage reply;
	const char* text = "(no answer)";
	BMessenger messenger(alert);
	if (messenger.SendMessage(&request, &reply, 2000000, 2000000) == B_OK)
		reply.FindString("result", &text);
	std::string seen = text;
	if (alert->Lock())
		alert->Quit();
	return seen;
}

} // namespace

class EntryTransferTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string error;
		if (!testlib::StartXvfb(&error))
			TESTLIB_MISSING_TOOL(error);
		if (be_app == nullptr)
			new BApplication("application/x-vnd.test-entry-transfer");
		fHome = testlib::MakeScratchDir("transfer");
		fWork = fHome + "/Work";
		fShelf = fHome + "/Shelf";
		for (const std::string& folder : {fWork, fShelf, fWork + "/box", fWork + "/box/sub"})
			ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << folder;
		std::ofstream(fWork + "/doc") << "the doc";
		std::ofstream(fShelf + "/doc") << "another doc";
	}
	void TearDown() override
	{
		if (!fMounted.empty())
			umount2(fMounted.c_str(), MNT_DETACH);
	}
	// Moves or copies, and waits until the work is done.
	static void Transfer(const std::vector<TransferItem>& items, const std::string& target,
		TransferMode mode)
	{
		thread_id thread = tracker::start_transfer(items, RefFor(target), mode);
		status_t ignored;
		if (thread >= 0) {
			ASSERT_EQ(wait_for_thread(thread, &ignored), B_OK);
		}
	}
	static std::vector<TransferItem> Items(std::initializer_list<std::string> paths)
	{
		std::vector<TransferItem> items;
		for (const std::string& path : paths)
			items.push_back({RefFor(path), false, BPoint()});
		return items;
	}

	std::string fHome, fWork, fShelf, fMounted;
};

TEST_F(EntryTransferTest, RefusalsSayWhyAndTouchNothing)
{
	const struct {
		const char* what;
		std::vector<TransferItem> items;
		std::string target;
		TransferMode mode;
		const char* text;
	} cases[] = {
		{"into itself", Items({fWork + "/box"}), fWork + "/box", TransferMode::kMove,
			"\"box\" cannot be moved into \"box\": a folder cannot go into itself or into a "
			"folder inside it. Nothing was moved."},
		{"into a folder inside it", Items({fWork + "/box"}), fWork + "/box/sub",
			TransferMode::kCopy,
			"\"box\" cannot be copied into \"sub\": a folder cannot go into itself or into a "
			"folder inside it. Nothing was copied."},
		{"onto a name that is there, after one that would go",
			Items({fWork + "/box", fWork + "/doc"}), fShelf, TransferMode::kMove,
			"\"doc\" cannot be moved into \"Shelf\": an entry of that name is already there. "
			"Nothing was moved."},
	};
	for (const auto& c : cases) {
		Transfer(c.items, c.target, c.mode);
		EXPECT_EQ(NextAlertText(), c.text) << c.what;
		EXPECT_EQ(FileText(fWork + "/doc"), "the doc") << c.what;
		EXPECT_EQ(FileText(fShelf + "/doc"), "another doc") << c.what;
		EXPECT_TRUE(Exists(fWork + "/box/sub")) << c.what;
		EXPECT_FALSE(Exists(fShelf + "/box")) << c.what;
		EXPECT_FALSE(Exists(fWork + "/box/sub/box")) << c.what;
	}
}

// A copy leaves its source, with the place given stored on the copy; a
// move onto a folder's icon (no place) drops the place of the old window.
TEST_F(EntryTransferTest, CopiesKeepTheSourceAndPlacesFollowTheDrop)
{
	std::ofstream(fWork + "/note") << "a note";
	{
		BNode note((fWork + "/note").c_str());
		ASSERT_EQ(tracker::write_pose_location(note, BPoint(5, 5)), B_OK);
	}
	std::vector<TransferItem> items = Items({fWork + "/note"});
	items[0].hasPlace = true;
	items[0].place = BPoint(120, 80);
	Transfer(items, fShelf, TransferMode::kCopy);
	EXPECT_EQ(FileText(fShelf + "/note"), "a note");
	EXPECT_EQ(FileText(fWork + "/note"), "a note");
	BPoint place;
	BNode copy((fShelf + "/note").c_str());
	EXPECT_TRUE(tracker::read_pose_location(copy, &place));
	EXPECT_EQ(place, BPoint(120, 80));

	Transfer(Items({fWork + "/note"}), fWork + "/box", TransferMode::kMove);
	EXPECT_TRUE(Exists(fWork + "/box/note"));
	EXPECT_FALSE(Exists(fWork + "/note"));
	BNode moved((fWork + "/box/note").c_str());
	EXPECT_FALSE(tracker::read_pose_location(moved, &place));
}

// A copy slower than half a second shows how far it has come, and the
// window goes when it is done. copyattr is slowed down by one of the same
// name earlier on PATH.
TEST_F(EntryTransferTest, ALongCopyShowsItsProgress)
{
	std::string bin = testlib::MakeScratchDir("slow-bin");
	std::ofstream(bin + "/copyattr") << "#!/bin/sh\nsleep 1.5\nexec '"
		<< testlib::BuiltProgram("copyattr") << "' \"$@\"\n";
	ASSERT_EQ(chmod((bin + "/copyattr").c_str(), 0755), 0);
	std::string path = bin + ":" + getenv("PATH");
	setenv("PATH", path.c_str(), 1);
	thread_id thread = tracker::start_transfer(Items({fWork + "/box"}), RefFor(fShelf),
		TransferMode::kCopy);
	EXPECT_TRUE(testlib::WaitUntil([] { return WindowRuns("Copying to \"Shelf\""); }))
		<< "no progress window";
	status_t ignored;
	ASSERT_EQ(wait_for_thread(thread, &ignored), B_OK);
	EXPECT_TRUE(Exists(fShelf + "/box/sub"));
	EXPECT_TRUE(testlib::WaitUntil([] { return !WindowRuns("Copying to \"Shelf\""); }))
		<< "the progress window stayed";
	setenv("PATH", path.substr(bin.size() + 1).c_str(), 1);
}

TEST_F(EntryTransferTest, AVolumeThatFillsTakesBackThePartialCopy)
{
	std::string volume = testlib::MakeScratchDir("small");
	if (getuid() != 0) {
		if (testlib::InCI())
			FAIL() << "CI runs as root and mounts a tmpfs";
		GTEST_SKIP() << "mounting a tmpfs needs root";
	}
	ASSERT_EQ(mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=128k"), 0) << strerror(errno);
	fMounted = volume;
	std::string big(300 * 1024, 'x');
	std::ofstream(fWork + "/box/big") << big;
	Transfer(Items({fWork + "/doc", fWork + "/box"}), volume, TransferMode::kMove);
	std::string leaf = volume.substr(volume.rfind('/') + 1);
	EXPECT_EQ(NextAlertText(), "Copying \"box\" to \"" + leaf + "\" failed: No space left on "
		"device. The partial copy was removed; nothing was moved.");
	EXPECT_FALSE(Exists(volume + "/doc"));
	EXPECT_FALSE(Exists(volume + "/box"));
	EXPECT_EQ(FileText(fWork + "/doc"), "the doc");
	EXPECT_EQ(FileText(fWork + "/box/big"), big);

	// A rename within the volume is done before the copies and stays done
	// when one fails: the alert names it.
	ASSERT_EQ(mkdir((volume + "/dest").c_str(), 0755), 0);
	std::ofstream(volume + "/inside") << "inside";
	Transfer(Items({volume + "/inside", fWork + "/box"}), volume + "/dest", TransferMode::kMove);
	EXPECT_EQ(NextAlertText(), "Copying \"box\" to \"dest\" failed: No space left on device. "
		"The partial copy was removed; only \"inside\" moved.");
	EXPECT_EQ(FileText(volume + "/dest/inside"), "inside");
	EXPECT_FALSE(Exists(volume + "/dest/box"));
	EXPECT_EQ(FileText(fWork + "/box/big"), big);
}
