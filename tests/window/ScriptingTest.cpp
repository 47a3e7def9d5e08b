// Scripting of windows and views through BMessenger, as `hey` would ask.
#include "WindowFixture.h"

#include <Messenger.h>

namespace window_test {
namespace {

// Gives each test a new window with a known tree: "panel" is view 0 and "other" view 1, while
// "knob" is view 0 inside "panel". The expected counts, indexes and frames in the tests rest on
// this order.
class ScriptingTest : public WindowTest {
protected:
	void SetUp() override
	{
		WindowTest::SetUp();
		// A skip in the base class returns only from the base SetUp, so it has to be looked for
		// here before a window is made.
		if (IsSkipped())
			return;
		fWindow = Open<BWindow>(BRect(600, 500, 799, 599), "Scripted", B_TITLED_WINDOW, 0);
		Locked(fWindow, [&] {
			BView* panel = new BView(BRect(0, 0, 99, 49), "panel", B_FOLLOW_NONE, 0);
			panel->AddChild(new BView(BRect(3, 4, 13, 14), "knob", B_FOLLOW_NONE, 0));
			fWindow->AddChild(panel);
			fWindow->AddChild(new BView(BRect(100, 0, 199, 49), "other", B_FOLLOW_NONE, 0));
		});
		// The first Show starts the window's thread, which is what answers the requests.
		Show(fWindow);
	}

	// Sends a request to the window, or to the application when `viaApp`.
	BMessage Ask(BMessage request, bool viaApp = false)
	{
		BMessage reply;
		BMessenger target = viaApp ? be_app_messenger : BMessenger(fWindow);
		// Waits for the reply. The window's thread needs the window's lock to handle the request,
		// so a test must not call this with the window locked.
		EXPECT_EQ(target.SendMessage(&request, &reply), B_OK);
		return reply;
	}

	BWindow* fWindow = nullptr;
};

// Builds a scripting request from property and selector pairs, added in the order given. An empty
// selector means the property itself, "#1" the item at index 1, and other text the item of that
// name.
BMessage Request(uint32 what, const std::vector<std::pair<const char*, std::string>>& specifiers)
{
	BMessage request(what);
	for (const auto& [property, selector] : specifiers) {
		if (selector.empty())
			request.AddSpecifier(property);
		else if (selector[0] == '#')
			request.AddSpecifier(property, int32(std::stoi(selector.substr(1))));
		else
			request.AddSpecifier(property, selector.c_str());
	}
	return request;
}

TEST_F(ScriptingTest, WindowProperties)
{
	BMessage reply = Ask(Request(B_GET_PROPERTY, {{"Title", ""}}));
	EXPECT_EQ(reply.what, uint32(B_REPLY));
	EXPECT_EQ(Int32(reply, "error"), B_OK);
	EXPECT_EQ(String(reply, "result"), "Scripted");

	reply = Ask(Request(B_GET_PROPERTY, {{"Frame", ""}}));
	BRect frame;
	ASSERT_EQ(reply.FindRect("result", &frame), B_OK);
	EXPECT_EQ(frame, BRect(600, 500, 799, 599));

	reply = Ask(Request(B_COUNT_PROPERTIES, {{"View", ""}}));
	// Only direct children count: "panel" and "other", not "knob".
	EXPECT_EQ(Int32(reply, "result"), 2);

	BMessage set = Request(B_SET_PROPERTY, {{"Title", ""}});
	set.AddString("data", "Renamed");
	reply = Ask(set);
	EXPECT_EQ(Int32(reply, "error"), B_OK);
	// Reads the title from the window itself, so that the change is seen and not just a reply that
	// claims it.
	Locked(fWindow, [&] { EXPECT_STREQ(fWindow->Title(), "Renamed"); });

	reply = Ask(Request(B_GET_PROPERTY, {{"Hidden", ""}}));
	EXPECT_FALSE(Flag(reply, "result"));
	// Flag() also gives false for a missing field, so the error code is what shows that the
	// question was answered.
	EXPECT_EQ(Int32(reply, "error"), B_OK);
}

TEST_F(ScriptingTest, ViewsByIndexAndName)
{
	// The last specifier added is resolved first: Frame of View 0 of View "panel".
	BMessage reply = Ask(Request(B_GET_PROPERTY, {{"Frame", ""}, {"View", "#0"}, {"View", "panel"}}));
	BRect frame;
	ASSERT_EQ(reply.FindRect("result", &frame), B_OK) << "error " << Int32(reply, "error");
	// The frame is in the coordinates of the parent, "panel".
	EXPECT_EQ(frame, BRect(3, 4, 13, 14));

	reply = Ask(Request(B_GET_PROPERTY, {{"Frame", ""}, {"View", "#1"}}));
	ASSERT_EQ(reply.FindRect("result", &frame), B_OK);
	EXPECT_EQ(frame, BRect(100, 0, 199, 49));

	reply = Ask(Request(B_COUNT_PROPERTIES, {{"View", ""}, {"View", "panel"}}));
	EXPECT_EQ(Int32(reply, "result"), 1);

	BMessage hide = Request(B_SET_PROPERTY, {{"Hidden", ""}, {"View", "other"}});
	hide.AddBool("data", true);
	EXPECT_EQ(Int32(Ask(hide), "error"), B_OK);
	Locked(fWindow, [&] { EXPECT_TRUE(fWindow->FindView("other")->IsHidden()); });

	reply = Ask(Request(B_GET_PROPERTY, {{"Frame", ""}, {"View", "#7"}}));
	EXPECT_EQ(reply.what, uint32(B_MESSAGE_NOT_UNDERSTOOD));
	// Only indexes 0 and 1 exist in the window.
	EXPECT_EQ(Int32(reply, "error"), B_BAD_INDEX);

	reply = Ask(Request(B_GET_PROPERTY, {{"Colour", ""}}));
	EXPECT_EQ(reply.what, uint32(B_MESSAGE_NOT_UNDERSTOOD));
	EXPECT_EQ(Int32(reply, "error"), B_BAD_SCRIPT_SYNTAX);
}

TEST_F(ScriptingTest, TheApplicationForwardsToItsWindows)
{
	// "Window" comes last and so is resolved first, by the application. It finds the window by its
	// title, and the window answers what remains.
	BMessage reply = Ask(Request(B_GET_PROPERTY, {{"Title", ""}, {"Window", "Scripted"}}), true);
	EXPECT_EQ(String(reply, "result"), "Scripted");

	reply = Ask(Request(B_GET_PROPERTY, {{"Frame", ""}, {"View", "other"}, {"Window", "Scripted"}}),
		true);
	BRect frame;
	ASSERT_EQ(reply.FindRect("result", &frame), B_OK);
	EXPECT_EQ(frame, BRect(100, 0, 199, 49));

	reply = Ask(Request(B_GET_SUPPORTED_SUITES, {}));
	std::vector<std::string> suites;
	const char* suite;
	// FindString fails at the first index past the end, which ends the loop.
	for (int32 i = 0; reply.FindString("suites", i, &suite) == B_OK; i++)
		suites.push_back(suite);
	EXPECT_NE(std::find(suites.begin(), suites.end(), "suite/vnd.Be-window"), suites.end());
}

} // namespace
} // namespace window_test
