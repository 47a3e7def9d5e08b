// Drops: files from another application's XDND drag, and the platform's own
// dragged messages from one window to another.
#include "WindowFixture.h"

#include <Entry.h>
#include <Messenger.h>
#include <Window.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace window_test {
namespace {

int DropFiles(int x, int y, const std::vector<std::string>& paths)
{
	std::string command = std::string(XDND_SOURCE) + " " + std::to_string(x) + " "
		+ std::to_string(y);
	for (const std::string& path : paths)
		command += " '" + path + "'";
	return testlib::CommandStatus(command);
}

class DropTest : public WindowTest {
protected:
	void SetUp() override
	{
		WindowTest::SetUp();
		if (IsSkipped())
			return;
		std::string folder = std::string(getenv("HOME")) + "/drops XXXXXX";
		ASSERT_NE(mkdtemp(folder.data()), nullptr);
		for (const char* name : {"first file", "second"}) {
			fPaths.push_back(folder + "/" + name);
			std::ofstream(fPaths.back()) << name;
		}
		fWindow = Open<RecordingWindow>(BRect(300, 200, 499, 399), "Drops", &fJournal);
		Locked(fWindow, [&] {
			BView* box = new RecordingView(BRect(10, 10, 109, 109), "box", &fJournal);
			box->AddChild(new RecordingView(BRect(50, 50, 89, 89), "inner", &fJournal));
			fWindow->AddChild(box);
		});
		Show(fWindow);
	}

	RecordingWindow* fWindow = nullptr;
	std::vector<std::string> fPaths;
};

TEST_F(DropTest, FilesArriveAsRefsAtTheViewUnderThePointer)
{
	ASSERT_EQ(DropFiles(330, 240, fPaths), 0);
	BMessage drop;
	ASSERT_TRUE(fJournal.Wait("box", B_SIMPLE_DATA, &drop));
	EXPECT_TRUE(drop.WasDropped());
	EXPECT_EQ(drop.DropPoint(), BPoint(330, 240)) << "screen coordinates";
	for (size_t i = 0; i < fPaths.size(); i++) {
		entry_ref expected, got;
		ASSERT_EQ(get_ref_for_path(fPaths[i].c_str(), &expected), B_OK);
		ASSERT_EQ(drop.FindRef("refs", int32(i), &got), B_OK);
		EXPECT_TRUE(got == expected) << fPaths[i];
	}
	entry_ref extra;
	EXPECT_NE(drop.FindRef("refs", int32(fPaths.size()), &extra), B_OK);
	EXPECT_FALSE(fJournal.Find("inner", B_SIMPLE_DATA));

	// The nested view, deepest under the pointer, takes it there.
	fJournal.Clear();
	ASSERT_EQ(DropFiles(370, 270, {fPaths[1]}), 0);
	ASSERT_TRUE(fJournal.Wait("inner", B_SIMPLE_DATA, &drop));
	EXPECT_EQ(drop.DropPoint(), BPoint(370, 270));
	EXPECT_EQ(fJournal.WhoGot(B_SIMPLE_DATA), (std::vector<std::string>{"inner", "box", "window"}))
		<< "unhandled, it climbs the views to the window";
}

TEST_F(DropTest, DropsAwayFromTheViewsReachOnlyTheWindow)
{
	// On the window's own background: no view of ours takes it; it ends
	// in the window's MessageReceived, as on BeOS.
	ASSERT_EQ(DropFiles(480, 380, fPaths), 0);
	ASSERT_TRUE(fJournal.Wait("window", B_SIMPLE_DATA));
	EXPECT_EQ(fJournal.WhoGot(B_SIMPLE_DATA), std::vector<std::string>{"window"});

	// Off the window: nothing of ours is there to drop on.
	fJournal.Clear();
	EXPECT_EQ(DropFiles(700, 700, fPaths), 5);
	Settle(fWindow);
	EXPECT_TRUE(fJournal.WhoGot(B_SIMPLE_DATA).empty());
}

// Takes a drop of files and says a little later, from another thread,
// what it did with them, as a view whose work goes on does; or at once,
// deleting the drop it took before the window is done with dispatching it.
class AnsweringView : public BView {
public:
	AnsweringView(BRect frame, uint32 answer, bool atOnce)
		: BView(frame, "answering", B_FOLLOW_NONE, 0), fAnswer(answer), fAtOnce(atOnce) {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != B_SIMPLE_DATA) {
			BView::MessageReceived(message);
			return;
		}
		BMessage* drop = Window()->DetachCurrentMessage();
		uint32 answer = fAnswer;
		if (fAtOnce) {
			drop->SendReply(answer);
			delete drop;
			return;
		}
		std::thread([drop, answer] {
			snooze(100000);
			drop->SendReply(answer);
			delete drop;
		}).detach();
	}

private:
	uint32 fAnswer;
	bool fAtOnce;
};

// The other program hears what became of its files: what the view
// answered, or, from a view that answers nothing, that it was done.
TEST_F(DropTest, TheDroppingProgramHearsWhatWasDone)
{
	const struct {
		uint32 answer;
		const char* flag;
		int status;
		const char* performed;
		bool atOnce;
	} cases[] = {
		{B_MOVE_TARGET, "--move", 0, "XdndActionMove", false},
		{B_COPY_TARGET, "", 0, "XdndActionCopy", false},
		{B_CANCEL, "--move", 3, "None", false},
		{B_COPY_TARGET, "", 0, "XdndActionCopy", true},
	};
	for (const auto& c : cases) {
		BView* view = new AnsweringView(BRect(120, 10, 179, 69), c.answer, c.atOnce);
		Locked(fWindow, [&] { fWindow->AddChild(view); });
		testlib::CommandResult result = testlib::RunCommand(std::string(XDND_SOURCE) + " "
			+ c.flag + " 440 230 '" + fPaths[0] + "'");
		EXPECT_EQ(result.status, c.status) << c.performed;
		EXPECT_EQ(result.output, std::string(c.performed) + "\n");
		Locked(fWindow, [&] {
			fWindow->RemoveChild(view);
			delete view;
		});
	}
	ASSERT_EQ(testlib::RunCommand(std::string(XDND_SOURCE) + " --move 330 240 '" + fPaths[0]
		+ "'").output, "XdndActionMove\n") << "a view that answers nothing";
}

// Starts dragging a message when a button goes down on it.
class DragSource : public BView {
public:
	DragSource(BRect frame) : BView(frame, "source", B_FOLLOW_NONE, B_WILL_DRAW) {}
	void MouseDown(BPoint) override
	{
		BMessage message('drgm');
		message.AddString("text", "carried along");
		entry_ref ref;
		get_ref_for_path(getenv("HOME"), &ref);
		message.AddRef("refs", &ref);
		DragMessage(&message, Bounds());
	}
};

TEST_F(DropTest, ADraggedMessageArrivesAsItself)
{
	BWindow* source = Open<BWindow>(BRect(600, 200, 699, 299), "Source", B_TITLED_WINDOW, 0);
	Locked(source, [&] { source->AddChild(new DragSource(source->Bounds())); });
	Show(source);
	ASSERT_EQ(testlib::Xdotool("mousemove 650 250 mousedown 1"), 0);
	Settle(source);
	ASSERT_EQ(testlib::Xdotool("mousemove 620 240 mousemove 400 300 mousemove 330 240"), 0);
	Settle(source);
	ASSERT_EQ(testlib::Xdotool("mouseup 1"), 0);
	BMessage drop;
	ASSERT_TRUE(fJournal.Wait("box", 'drgm', &drop));
	EXPECT_EQ(String(drop, "text"), "carried along");
	EXPECT_TRUE(drop.WasDropped());
	EXPECT_EQ(drop.DropPoint(), BPoint(330, 240));
	entry_ref ref, home;
	get_ref_for_path(getenv("HOME"), &home);
	ASSERT_EQ(drop.FindRef("refs", &ref), B_OK);
	EXPECT_TRUE(ref == home);
}

} // namespace
} // namespace window_test
