// BAlert on a real X server: answered by click, Enter and shortcuts, its
// button geometry for each width and spacing rule, its place, its thread
// and what scripting reads of it.
#include "MenuTestSupport.h"

#include <Alert.h>
#include <AppDefs.h>
#include <Font.h>
#include <Invoker.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <Screen.h>
#include <View.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

using namespace menu_test;

namespace {

// Waits until the alert's rightmost button shows on screen.
bool WaitForAlert(BAlert* alert)
{
	// The window runs in its own thread, so its views are read under its lock. The lock is
	// released before the wait, since the alert needs it to draw.
	if (!alert->Lock())
		return false;
	BView* button = alert->ButtonAt(0);
	// The strip to watch starts 2 pixels right of button 0 and stops 4 short of its top and
	// bottom, so it lies on the panel beside the button.
	BRect frame = alert->ConvertToScreen(button->Frame());
	alert->Unlock();
	// The panel colour right of the leftmost button, inside the window.
	return WaitForArea(BRect(frame.right + 2, frame.top + 4, frame.right + 3, frame.bottom - 4),
		Rgb(ui_color(B_PANEL_BACKGROUND_COLOR)));
}

// The index counts from the left. The point is computed under the lock but used after it is
// released, so it holds as long as the alert does not move.
BPoint ButtonCenter(BAlert* alert, int32 index)
{
	alert->Lock();
	BRect frame = alert->ConvertToScreen(alert->ButtonAt(index)->Frame());
	alert->Unlock();
	return Center(frame);
}

// The caller does not delete the alert: a BAlert closes and frees itself once Go() has its answer.
BAlert* ThreeButtons(const char* title = "Question")
{
	return new BAlert(title, "Which one shall it be?", "First", "Second", "Third",
		B_WIDTH_AS_USUAL, B_WARNING_ALERT);
}

// Walks the threads of the own team, which 0 stands for, and compares whole names.
bool ThreadNamed(const char* name)
{
	int32 cookie = 0;
	thread_info info;
	while (get_next_thread_info(0, &cookie, &info) == B_OK) {
		if (strcmp(info.name, name) == 0)
			return true;
	}
	return false;
}

// Tests that put an alert on screen use this fixture; the AlertLayout tests construct alerts
// without showing them and do without it.
class AlertTest : public DisplayTest {};

} // namespace

TEST_F(AlertTest, ClickAnswersWithTheButtonsIndex)
{
	for (int32 index : {0, 1, 2}) {
		BAlert* alert = ThreeButtons();
		// Go() blocks until the alert is answered, so the input has to come from the first
		// function while the second one waits. The result is what Go() returned.
		int32 result = RunDriven<int32>(
			[alert, index] {
				ASSERT_TRUE(WaitForAlert(alert));
				Click(ButtonCenter(alert, index));
			},
			[alert] { return alert->Go(); });
		EXPECT_EQ(result, index);
	}
}

TEST_F(AlertTest, EnterIsTheRightmostAndEscapeOnlyWithAShortcut)
{
	// The second row presses Escape without a shortcut and then Return. The answer 2 shows that
	// Escape was passed over; had it answered, the alert would have closed before Return came.
	struct Case {
		int32 escapeButton;   // -1: no shortcut
		const char* keys;
		int32 expected;
	} cases[] = {
		{-1, "Return", 2},
		{-1, "Escape Return", 2},
		{0, "Escape", 0},
		{1, "Escape", 1},
	};
	for (const Case& test : cases) {
		BAlert* alert = ThreeButtons();
		if (test.escapeButton >= 0)
			alert->SetShortcut(test.escapeButton, B_ESCAPE);
		int32 result = RunDriven<int32>(
			[alert, &test] {
				ASSERT_TRUE(WaitForAlert(alert));
				// 30 pixels above the middle button's centre, so that the pointer lies over the
				// alert when the keys are sent.
				BPoint inside = ButtonCenter(alert, 1) - BPoint(0, 30);
				MoveTo(inside);
				Key(test.keys);
			},
			[alert] { return alert->Go(); });
		EXPECT_EQ(result, test.expected) << test.keys;
	}
}

TEST_F(AlertTest, GoAnswersMinusOneWhenAskedToQuit)
{
	BAlert* alert = ThreeButtons();
	// Made before Go() runs, while the alert is sure to exist. Sending through it posts to the
	// window's queue and needs no lock.
	BMessenger messenger(alert);
	int32 result = RunDriven<int32>(
		[alert, messenger] {
			ASSERT_TRUE(WaitForAlert(alert));
			messenger.SendMessage(B_QUIT_REQUESTED);
		},
		[alert] { return alert->Go(); });
	EXPECT_EQ(result, -1);
}

TEST_F(AlertTest, AsynchronousGoPostsWhich)
{
	class Recorder : public BLooper {
	public:
		void MessageReceived(BMessage* message) override
		{
			if (message->what == 'answ') {
				message->FindInt32("which", &which);
				// Released after which is stored, so a thread that has acquired done reads the
				// finished value.
				release_sem(done);
			}
		}
		// Neither a button's index nor the -1 of an alert asked to quit, so it marks that no
		// answer has arrived.
		int32 which = -2;
		sem_id done = create_sem(0, "answer");
	};
	Recorder* recorder = new Recorder;
	recorder->Run();
	BAlert* alert = ThreeButtons();
	// Given an invoker, Go() returns at once and the test can click by itself; the answer reaches
	// the recorder as an 'answ' message.
	ASSERT_EQ(alert->Go(new BInvoker(new BMessage('answ'), recorder)), B_OK);
	ASSERT_TRUE(WaitForAlert(alert));
	Click(ButtonCenter(alert, 1));
	ASSERT_EQ(acquire_sem_etc(recorder->done, 1, B_RELATIVE_TIMEOUT, 3000000), B_OK);
	EXPECT_EQ(recorder->which, 1);
	// Quit() must be called with the looper locked and deletes it, so recorder is not to be used
	// afterwards.
	recorder->Lock();
	recorder->Quit();
}

TEST_F(AlertTest, CentredThreadNamedAndReadableByScripting)
{
	BAlert* alert = new BAlert("Scripted alert", "Some words to read back.", "No", "Yes");
	BRect screen = BScreen().Frame();
	int32 result = RunDriven<int32>(
		[&] {
			ASSERT_TRUE(WaitForAlert(alert));
			ASSERT_TRUE(alert->Lock());
			BRect frame = alert->Frame();
			alert->Unlock();
			// The sum of two opposite edges is twice the centre, so no division is needed; a
			// difference of 1 allows the alert to be half a pixel off.
			EXPECT_LE(fabsf((frame.left + frame.right) - (screen.left + screen.right)), 1);
			EXPECT_LE(fabsf((frame.top + frame.bottom) - (screen.top + screen.bottom)), 1);
			EXPECT_TRUE(ThreadNamed("w>Scripted alert"));

			BMessenger messenger(alert);
			// Builds a scripting request from a chain of specifiers, the property first and then
			// the view that holds it: "Text", then "View" with "_tv_", asks for the text of that
			// view. A null name adds the property without a name.
			auto get = [&](std::vector<std::pair<const char*, const char*>> path) {
				BMessage request(B_GET_PROPERTY);
				for (auto& [property, name] : path) {
					if (name != nullptr)
						request.AddSpecifier(property, name);
					else
						request.AddSpecifier(property);
				}
				BMessage reply;
				EXPECT_EQ(messenger.SendMessage(&request, &reply), B_OK);
				const char* text = "";
				EXPECT_EQ(reply.FindString("result", &text), B_OK);
				return std::string(text);
			};
			EXPECT_EQ(get({{"Title", nullptr}}), "Scripted alert");
			EXPECT_EQ(get({{"Text", nullptr}, {"View", "_tv_"}}), "Some words to read back.");
			EXPECT_EQ(get({{"Label", nullptr}, {"View", "_b0_"}}), "No");
			EXPECT_EQ(get({{"Label", nullptr}, {"View", "_b1_"}}), "Yes");
			// Without a window manager the keys go to the window under the pointer.
			MoveTo(ButtonCenter(alert, 0) - BPoint(0, 30));
			Key("Return");
		},
		[alert] { return alert->Go(); });
	// Return answers with the rightmost button, which has index 1 when there are two.
	EXPECT_EQ(result, 1);
}

// #pragma mark - geometry, without showing the alert

TEST(AlertLayout, ButtonWidthsFollowTheRule)
{
	const char* labels[] = {"OK", "A much longer button label", "Mid"};
	struct Case {
		button_width rule;
		const char* name;
	} cases[] = {
		{B_WIDTH_AS_USUAL, "as usual"},
		{B_WIDTH_FROM_LABEL, "from label"},
		{B_WIDTH_FROM_WIDEST, "from widest"},
	};
	// The first index is the width rule in the order of cases, the second the button in the order
	// of labels.
	float widths[3][3];
	for (int c = 0; c < 3; c++) {
		BAlert* alert = new BAlert("widths", "text", labels[0], labels[1], labels[2],
			cases[c].rule, B_INFO_ALERT);
		// A BRect's Width() is right minus left, one less than the pixels it covers, hence the +
		// 1.
		for (int i = 0; i < 3; i++)
			widths[c][i] = alert->ButtonAt(i)->Frame().Width() + 1;
		EXPECT_EQ(alert->ButtonAt(3), nullptr);
		// Go() was not called, so the alert does not free itself; Quit() needs the lock and
		// deletes it.
		alert->Lock();
		alert->Quit();
	}
	float usual = 75;
	// As usual: the standard width, or the label's when wider.
	EXPECT_EQ(widths[0][0], usual);
	EXPECT_EQ(widths[0][2], usual);
	EXPECT_GT(widths[0][1], usual);
	// From label: each its own; the long one as wide as in "as usual".
	EXPECT_LT(widths[1][0], usual);
	EXPECT_LT(widths[1][0], widths[1][2]);
	EXPECT_EQ(widths[1][1], widths[0][1]);
	// From widest: all as the widest label.
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(widths[2][i], widths[0][1]) << i;
}

TEST(AlertLayout, OffsetSpacingSetsTheFirstButtonApart)
{
	// Measures the gap between buttons 0 and 1, the gap between 1 and 2, and the distance from
	// button 2 to the window's right edge.
	auto gaps = [](button_spacing spacing, float* first, float* second, float* rightMargin) {
		// B_WIDTH_FROM_WIDEST gives the three buttons one width, so differences between the two
		// calls come from the spacing rule.
		BAlert* alert = new BAlert("spacing", "text", "Open website", "Awful!", "Awesome!",
			B_WIDTH_FROM_WIDEST, spacing, B_IDEA_ALERT);
		BRect b0 = alert->ButtonAt(0)->Frame(), b1 = alert->ButtonAt(1)->Frame();
		BRect b2 = alert->ButtonAt(2)->Frame();
		*first = b1.left - b0.right;
		*second = b2.left - b1.right;
		*rightMargin = alert->Bounds().right - b2.right;
		EXPECT_EQ(b0.top, b2.top) << "one row";
		alert->Lock();
		alert->Quit();
	};
	float evenFirst, evenSecond, evenMargin, offsetFirst, offsetSecond, offsetMargin;
	gaps(B_EVEN_SPACING, &evenFirst, &evenSecond, &evenMargin);
	gaps(B_OFFSET_SPACING, &offsetFirst, &offsetSecond, &offsetMargin);
	EXPECT_EQ(evenFirst, evenSecond);
	EXPECT_EQ(offsetSecond, evenSecond);
	EXPECT_GT(offsetFirst, offsetSecond + 10) << "the first button stands apart";
	EXPECT_EQ(offsetMargin, evenMargin) << "the others stay at the right";
}

// The pixels of the alert's text, once it and its button's label show.
static std::vector<uint32_t> ShownText(BAlert* alert)
{
	std::vector<uint32_t> pixels;
	RunDriven<int32>(
		[alert, &pixels] {
			ASSERT_TRUE(WaitForAlert(alert));
			ASSERT_TRUE(alert->Lock());
			BRect text = alert->ConvertToScreen(alert->FindView("_tv_")->Frame());
			// Shrunk by 5 on each side so that the button's border is not taken for its label.
			BRect button = alert->ConvertToScreen(alert->ButtonAt(0)->Frame()).InsetByCopy(5, 5);
			alert->Unlock();
			testlib::Image shot;
			// Waits for one picture in which both the text and the label have dark pixels, so that
			// the copy below is not taken from a half-drawn alert.
			ASSERT_TRUE(WaitForScreen([&](const testlib::Image& image) {
				return DarkBox(image, text).IsValid() && DarkBox(image, button).IsValid();
			}, &shot)) << "no text or no button label on screen";
			for (int y = int(text.top); y <= int(text.bottom); y++) {
				for (int x = int(text.left); x <= int(text.right); x++)
					pixels.push_back(shot.At(x, y));
			}
			Key("Return");
		},
		[alert] { return alert->Go(); });
	return pixels;
}

// Bytes that are not UTF-8 (a Latin-1 name, garbage) show as U+FFFD, the
// rest of the text and the button as usual.
TEST_F(AlertTest, BytesThatAreNotUtf8ShowAsReplacementCharacters)
{
	// 0xE9 would open a three-byte sequence in UTF-8, but a blank follows it, and 0xFF and 0xFE do
	// not occur in UTF-8. Three bad bytes must therefore show as three U+FFFD, written as EF BF BD
	// below.
	std::vector<uint32_t> bad = ShownText(new BAlert("Bytes", "Cannot shape caf\xe9 \xff\xfe.", "I see"));
	// A failed ASSERT in ShownText ends its driving function alone and can leave the vector empty.
	// Stopping here keeps two empty vectors from passing as equal.
	ASSERT_FALSE(HasFailure());
	std::vector<uint32_t> replaced = ShownText(new BAlert("Bytes",
		"Cannot shape caf\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd.", "I see"));
	EXPECT_TRUE(bad == replaced) << "the text does not show as with U+FFFD in place";
}

TEST(AlertLayout, OneButtonAndLongTextWrap)
{
	std::string text = "Nookwrangler bumped into some unforseen circumstances that it's not fit "
		"to handle, and this line goes on well past the width of any alert.\n\nThe end.";
	BAlert* shortAlert = new BAlert("short", "Short.", "I see");
	BAlert* longAlert = new BAlert("long", text.c_str(), "I see", nullptr, nullptr,
		B_WIDTH_AS_USUAL, B_STOP_ALERT);
	EXPECT_EQ(longAlert->ButtonAt(1), nullptr);
	EXPECT_EQ(longAlert->Bounds().Width(), shortAlert->Bounds().Width()) << "text wraps";
	EXPECT_GT(longAlert->Bounds().Height(), shortAlert->Bounds().Height() + 30);
	// The last button ends 10 pixels from the window's right edge, however long the text is.
	EXPECT_EQ(longAlert->ButtonAt(0)->Frame().right, longAlert->Bounds().right - 10);
	for (BAlert* alert : {shortAlert, longAlert}) {
		alert->Lock();
		alert->Quit();
	}
}

// A path without blanks breaks where the line is full, as a text view
// breaks a word too long for a line, instead of running past the edge.
TEST(AlertLayout, AWordTooLongForALineBreaksInside)
{
	std::string path = "/home/someone";
	// 13 bytes and 20 times 26 make a path of 533 bytes without a blank.
	for (int i = 0; i < 20; i++)
		path += "/a-rather-long-folder-name";
	BAlert* shortAlert = new BAlert("short", "Short.", "I see");
	BAlert* pathAlert = new BAlert("path", ("Cannot shape " + path + ".").c_str(), "I see");
	font_height height;
	be_plain_font->GetHeight(&height);
	// The height of one text line, rounded up to whole pixels.
	float line = ceilf(height.ascent + height.descent + height.leading);
	float textWidth = pathAlert->FindView("_tv_")->Bounds().Width();
	// Wider than ten lines of the text view, so at least ten lines tall.
	ASSERT_GT(be_plain_font->StringWidth(path.c_str()), 10 * textWidth);
	EXPECT_EQ(pathAlert->Bounds().Width(), shortAlert->Bounds().Width());
	// The short text takes one line and the path at least ten, so the window must grow by nine
	// lines or more.
	EXPECT_GE(pathAlert->Bounds().Height(), shortAlert->Bounds().Height() + 9 * line);
	for (BAlert* alert : {shortAlert, pathAlert}) {
		alert->Lock();
		alert->Quit();
	}
}
