// BControl and BTextControl: the value, label and enabled state, the
// divider, and under Xvfb a field typed into with xdotool that sends its
// modification message at each change and its message on Enter and when
// it loses the focus changed.
#include <Application.h>
#include <Control.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>

#include "MissingTool.h"
#include "Wait.h"
#include "Xvfb.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// The two codes must differ: the recording window tells an invocation from a modification by them
// alone.
constexpr uint32 kInvoked = 'invk';
constexpr uint32 kModified = 'modf';

TEST(Control, ValueLabelAndEnabledState)
{
	BControl control(BRect(0, 0, 99, 19), "control", "Label", new BMessage(kInvoked),
		B_FOLLOW_NONE, B_WILL_DRAW);
	EXPECT_STREQ(control.Label(), "Label");
	EXPECT_EQ(control.Value(), B_CONTROL_OFF);
	EXPECT_TRUE(control.IsEnabled());
	EXPECT_EQ(control.Command(), kInvoked);
	control.SetValue(B_CONTROL_ON);
	EXPECT_EQ(control.Value(), B_CONTROL_ON);
	// A null label stays null, unlike a null text in BTextControl, which reads back as an empty
	// string.
	control.SetLabel(nullptr);
	EXPECT_EQ(control.Label(), nullptr);
	control.SetLabel("Other");
	EXPECT_STREQ(control.Label(), "Other");
	control.SetEnabled(false);
	EXPECT_FALSE(control.IsEnabled());
	// Without a target (not in a window) nothing can be sent.
	EXPECT_NE(control.Invoke(), B_OK);
}

TEST(TextControl, TextDividerAndTheFieldBesideTheLabel)
{
	BTextControl control(BRect(0, 0, 199, 21), "name", "Name:", "start", new BMessage(kInvoked));
	EXPECT_STREQ(control.Text(), "start");
	EXPECT_STREQ(control.TextView()->Text(), "start");
	EXPECT_STREQ(control.TextView()->Name(), "_input_");
	EXPECT_GT(control.Divider(), 0) << "room for the label";
	EXPECT_GE(control.TextView()->Frame().left, control.Divider());
	control.SetDivider(80);
	EXPECT_EQ(control.Divider(), 80);
	// The divider at 80 plus one pixel of border puts the text view at 81.
	EXPECT_EQ(control.TextView()->Frame().left, 81) << "inside the field's border";
	EXPECT_LE(control.TextView()->Frame().right, 199);
	control.SetText(nullptr);
	EXPECT_STREQ(control.Text(), "");
	control.SetModificationMessage(new BMessage(kModified));
	EXPECT_EQ(control.ModificationMessage()->what, kModified);
	control.SetModificationMessage(nullptr);
	EXPECT_EQ(control.ModificationMessage(), nullptr);

	// With no label there is nothing to make room for, so the divider is at 0.
	BTextControl unlabelled(BRect(0, 0, 99, 21), "bare", nullptr, "x", nullptr);
	EXPECT_EQ(unlabelled.Divider(), 0);
}

// A window that writes down what its controls send it.
class RecordingWindow : public BWindow {
public:
	RecordingWindow()
		: BWindow(BRect(100, 100, 399, 199), "Fields", B_TITLED_WINDOW_LOOK,
			B_NORMAL_WINDOW_FEEL, 0)
	{
	}
	// Runs in the window's thread, which holds the window lock during dispatch, so reading the
	// control's text is in order here. Messages with other codes go on to BWindow, which needs
	// them for its own work.
	void MessageReceived(BMessage* message) override
	{
		if (message->what != kInvoked && message->what != kModified) {
			BWindow::MessageReceived(message);
			return;
		}
		// Stays null if the message carries no source, and the text is then recorded as empty.
		BTextControl* source = nullptr;
		message->FindPointer("source", reinterpret_cast<void**>(&source));
		std::lock_guard<std::mutex> lock(fLock);
		// The text is the one the control has when the message is handled, which can be later than
		// the change that sent it.
		fGot.push_back({message->what, source, source != nullptr ? source->Text() : "",
			message->HasInt64("when")});
	}

	struct Sent {
		uint32 what;
		BTextControl* source;
		std::string text;  // the control's text when it came
		bool hasWhen;
	};
	// Returns a copy, so the test can walk through it without the lock while the window's thread
	// adds more.
	std::vector<Sent> Got()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fGot;
	}
	// Waits for a message of that code from source with that text.
	bool WaitFor(uint32 what, BTextControl* source, const std::string& text)
	{
		// Searches the whole record on each try, so a message that came before the call counts as
		// well. Gives up after ten seconds.
		return testlib::WaitUntil([&] {
			for (const Sent& sent : Got()) {
				if (sent.what == what && sent.source == source && sent.text == text)
					return true;
			}
			return false;
		}, std::chrono::seconds(10));
	}
	size_t Count(uint32 what, BTextControl* source)
	{
		size_t count = 0;
		for (const Sent& sent : Got())
			count += sent.what == what && sent.source == source;
		return count;
	}

private:
	// Guards fGot, which the window's thread fills and the test's thread reads.
	std::mutex fLock;
	std::vector<Sent> fGot;
};

// Builds xdotool arguments that click 30 pixels in from the left edge at mid height, then pause so
// the focus can change. A field with left 160, top 110 and bottom 130 gives "mousemove 190 120
// click 1 sleep 0.2". Callers can append a further command such as " type hello".
std::string Click(BRect screen)
{
	return "mousemove " + std::to_string(int(screen.left + 30)) + " "
		+ std::to_string(int((screen.top + screen.bottom) / 2)) + " click 1 sleep 0.2";
}

TEST(TextControl, TypedTextIsSentOnEachChangeOnEnterAndWhenTheFocusLeaves)
{
	std::string error;
	if (!testlib::StartXvfb(&error))
		TESTLIB_MISSING_TOOL(error);
	if (be_app == nullptr)
		new BApplication("application/x-vnd.test-text-control");
	RecordingWindow* window = new RecordingWindow;
	BTextControl* first = new BTextControl(BRect(10, 10, 289, 31), "first", "First:", "",
		new BMessage(kInvoked));
	BTextControl* second = new BTextControl(BRect(10, 50, 289, 71), "second", "Second:", "",
		new BMessage(kInvoked));
	BTextControl* off = new BTextControl(BRect(10, 80, 289, 101), "off", "Off:", "kept",
		new BMessage(kInvoked));
	// The modification messages are set before the window is shown, so they are in place for the
	// first key.
	for (BTextControl* control : {first, second, off}) {
		control->SetModificationMessage(new BMessage(kModified));
		window->AddChild(control);
	}
	off->SetEnabled(false);
	window->Show();
	// The screen positions are read under the lock, which is released before any input is sent:
	// the window's thread needs it to handle the keys.
	ASSERT_TRUE(window->Lock());
	BRect firstField = first->TextView()->ConvertToScreen(first->TextView()->Bounds());
	BRect secondField = second->TextView()->ConvertToScreen(second->TextView()->Bounds());
	BRect offField = off->TextView()->ConvertToScreen(off->TextView()->Bounds());
	window->Unlock();

	ASSERT_EQ(testlib::Xdotool(Click(firstField) + " type hello"), 0);
	ASSERT_TRUE(window->WaitFor(kModified, first, "hello")) << "a modification for each key";
	// Five letters make at least five modifications. More are allowed.
	EXPECT_GE(window->Count(kModified, first), 5u);
	EXPECT_EQ(window->Count(kInvoked, first), 0u) << "typing alone invokes nothing";
	ASSERT_EQ(testlib::Xdotool("key Return"), 0);
	ASSERT_TRUE(window->WaitFor(kInvoked, first, "hello")) << "Enter invokes";
	for (const RecordingWindow::Sent& sent : window->Got())
		EXPECT_TRUE(sent.hasWhen);

	// Changed, then the focus goes to another field: invoked once more.
	ASSERT_EQ(testlib::Xdotool("key BackSpace"), 0);
	ASSERT_TRUE(window->WaitFor(kModified, first, "hell"));
	ASSERT_EQ(testlib::Xdotool(Click(secondField)), 0);
	ASSERT_TRUE(window->WaitFor(kInvoked, first, "hell")) << "leaving the changed field invokes";
	ASSERT_EQ(testlib::Xdotool("type ok"), 0);
	ASSERT_EQ(testlib::Xdotool("key Return"), 0);
	ASSERT_TRUE(window->WaitFor(kInvoked, second, "ok"));
	// Unchanged since Enter: leaving invokes nothing.
	ASSERT_EQ(testlib::Xdotool(Click(firstField) + " type !"), 0);
	// Waiting for the first field's new text shows that the focus has already moved, so the count
	// below would include an invocation sent on leaving. The one it expects came from Enter.
	ASSERT_TRUE(window->WaitFor(kModified, first, "hell!"));
	EXPECT_EQ(window->Count(kInvoked, second), 1u);
	// A disabled field takes no focus: the keys stay with the field that
	// has it.
	ASSERT_EQ(testlib::Xdotool(Click(offField) + " type zz"), 0);
	// The keys' arrival in the first field is waited for before checking that the disabled one got
	// nothing, since an absence can't be waited for.
	ASSERT_TRUE(window->WaitFor(kModified, first, "hell!zz"));
	// Needed both to read the control and for Quit. Count() takes fLock while the window is
	// locked, the same order as in MessageReceived, so the two threads can't block each other.
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(off->Text(), "kept") << "a disabled field takes no keys";
	EXPECT_EQ(window->Count(kModified, off), 0u);
	window->Quit();
}

} // namespace
