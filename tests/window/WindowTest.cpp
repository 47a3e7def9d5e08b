// BWindow on a real X server: where it is, its thread, its title, and how
// it closes.
#include "WindowFixture.h"

#include <Messenger.h>
#include <OS.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <string.h>

namespace window_test {
namespace {

std::string ThreadName(thread_id thread)
{
	int32 cookie = 0;
	thread_info info;
	while (get_next_thread_info(0, &cookie, &info) == B_OK) {
		if (info.thread == thread)
			return info.name;
	}
	return "<no such thread>";
}

std::string NetWmName(unsigned long window)
{
	Atom type;
	int format;
	unsigned long count, after;
	unsigned char* data = nullptr;
	Atom name = XInternAtom(Probe(), "_NET_WM_NAME", False);
	if (XGetWindowProperty(Probe(), window, name, 0, 1024, False, AnyPropertyType, &type,
			&format, &count, &after, &data) != Success || data == nullptr)
		return "";
	std::string value(reinterpret_cast<char*>(data), count);
	XFree(data);
	return value;
}

void SendDeleteWindow(unsigned long window)
{
	XEvent event = {};
	event.xclient.type = ClientMessage;
	event.xclient.window = window;
	event.xclient.message_type = XInternAtom(Probe(), "WM_PROTOCOLS", False);
	event.xclient.format = 32;
	event.xclient.data.l[0] = long(XInternAtom(Probe(), "WM_DELETE_WINDOW", False));
	event.xclient.data.l[1] = CurrentTime;
	XSendEvent(Probe(), window, False, NoEventMask, &event);
	XFlush(Probe());
}

bool IsMapped(unsigned long window)
{
	XWindowAttributes attributes;
	return XGetWindowAttributes(Probe(), window, &attributes)
		&& attributes.map_state == IsViewable;
}

TEST_F(WindowTest, FrameIsTheContentAreaOnScreen)
{
	BWindow* window = Open<BWindow>(BRect(100, 120, 299, 219), "Frame", B_TITLED_WINDOW, 0);
	Show(window);

	XWindowAttributes attributes;
	ASSERT_TRUE(XGetWindowAttributes(Probe(), XWindowOf(window), &attributes));
	Window child;
	int x, y;
	XTranslateCoordinates(Probe(), XWindowOf(window), DefaultRootWindow(Probe()), 0, 0, &x, &y,
		&child);
	EXPECT_EQ(x, 100);
	EXPECT_EQ(y, 120);
	EXPECT_EQ(attributes.width, 200);
	EXPECT_EQ(attributes.height, 100);

	Locked(window, [&] {
		EXPECT_EQ(window->Frame(), BRect(100, 120, 299, 219));
		EXPECT_EQ(window->Bounds(), BRect(0, 0, 199, 99));
		EXPECT_EQ(window->ConvertToScreen(BPoint(5, 7)), BPoint(105, 127));
		EXPECT_EQ(window->ConvertFromScreen(BRect(100, 120, 110, 130)), BRect(0, 0, 10, 10));
		window->MoveTo(40, 50);
	});
	Settle(window);
	XTranslateCoordinates(Probe(), XWindowOf(window), DefaultRootWindow(Probe()), 0, 0, &x, &y,
		&child);
	EXPECT_EQ(x, 40);
	EXPECT_EQ(y, 50);
}

TEST_F(WindowTest, WindowClassIsTheApplicationSignature)
{
	BWindow* window = Open<BWindow>(BRect(10, 10, 60, 60), "Class", B_TITLED_WINDOW, 0);
	Show(window);
	XClassHint hint;
	ASSERT_TRUE(XGetClassHint(Probe(), XWindowOf(window), &hint));
	EXPECT_STREQ(hint.res_class, kSignature);
	XFree(hint.res_name);
	XFree(hint.res_class);
}

TEST_F(WindowTest, ThreadIsNamedAfterTheTitleAndRenamedWithIt)
{
	BWindow* window = Open<BWindow>(BRect(10, 10, 110, 110), "Réglages", B_TITLED_WINDOW, 0);
	EXPECT_LT(window->Thread(), 0) << "no thread before the first Show";
	Show(window);
	EXPECT_EQ(ThreadName(window->Thread()), "w>Réglages");
	EXPECT_EQ(NetWmName(XWindowOf(window)), "Réglages");

	// Longer than a thread name: cut to 31 bytes, never inside a character.
	std::string longTitle = "A folder called " + std::string("é") + "xtraordinarily long";
	Locked(window, [&] { window->SetTitle(longTitle.c_str()); });
	Settle(window);
	std::string name = ThreadName(window->Thread());
	EXPECT_EQ(name, ("w>" + longTitle).substr(0, 31));
	EXPECT_EQ(NetWmName(XWindowOf(window)), longTitle);
	Locked(window, [&] { EXPECT_EQ(std::string(window->Title()), longTitle); });

	// "w>" and 28 bytes, then an é across the 31st and 32nd: cut before it.
	std::string split = std::string(28, 'x') + "\u00e9tail";
	Locked(window, [&] { window->SetTitle(split.c_str()); });
	EXPECT_EQ(ThreadName(window->Thread()), "w>" + std::string(28, 'x'));
}

// A window that notes the name of the thread its first message finds.
class FirstMessageWindow : public BWindow {
public:
	FirstMessageWindow()
		:
		BWindow(BRect(10, 10, 60, 60), "First", B_TITLED_WINDOW, 0)
	{
		PostMessage('frst');
	}
	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'frst') {
			BWindow::MessageReceived(message);
			return;
		}
		thread_info info;
		get_thread_info(find_thread(NULL), &info);
		std::lock_guard<std::mutex> guard(lock);
		name = info.name;
	}
	std::mutex lock;
	std::string name;
};

// Whoever waits for a window looks for its thread by name: the name is
// there from the thread's first moment, not given once it runs.
TEST_F(WindowTest, TheThreadIsBornWithItsName)
{
	FirstMessageWindow* window = Open<FirstMessageWindow>();
	Show(window);
	std::string seen;
	ASSERT_TRUE(Eventually([&] {
		std::lock_guard<std::mutex> guard(window->lock);
		seen = window->name;
		return !seen.empty();
	})) << "the first message never came";
	EXPECT_EQ(seen, "w>First");
}

TEST_F(WindowTest, HideAndShowNest)
{
	BWindow* window = Open<BWindow>(BRect(10, 10, 110, 110), "Nest", B_TITLED_WINDOW, 0);
	EXPECT_TRUE(window->IsHidden());
	Show(window);
	EXPECT_FALSE(window->IsHidden());
	Locked(window, [&] {
		window->Hide();
		window->Hide();
		window->Show();
	});
	Settle(window);
	EXPECT_TRUE(window->IsHidden());
	EXPECT_FALSE(IsMapped(XWindowOf(window)));
	Locked(window, [&] { window->Show(); });
	Settle(window);
	EXPECT_FALSE(window->IsHidden());
	EXPECT_TRUE(IsMapped(XWindowOf(window)));
}

TEST_F(WindowTest, WindowManagerCloseAsksQuitRequested)
{
	RecordingWindow* window = Open<RecordingWindow>(BRect(10, 10, 110, 110), "Close", &fJournal);
	window->fAgreeToQuit = false;
	Show(window);
	unsigned long xwindow = XWindowOf(window);
	BMessenger messenger(window);

	SendDeleteWindow(xwindow);
	ASSERT_TRUE(fJournal.Wait("window", B_QUIT_REQUESTED));
	Settle(window);
	EXPECT_TRUE(messenger.IsValid()) << "a refusing window stays";

	Locked(window, [&] { window->fAgreeToQuit = true; });
	fJournal.Clear();
	SendDeleteWindow(xwindow);
	ASSERT_TRUE(fJournal.Wait("window", B_QUIT_REQUESTED));
	EXPECT_TRUE(Eventually([&] { return !messenger.IsValid(); })) << "the window quit";
	Forget(window);
	XWindowAttributes attributes;
	XSync(Probe(), False);
	EXPECT_FALSE(XGetWindowAttributes(Probe(), xwindow, &attributes)) << "X window destroyed";
	EXPECT_FALSE(AppJournal().Find("application", B_QUIT_REQUESTED));
}

TEST_F(WindowTest, QuitOnWindowCloseAlsoAsksTheApplication)
{
	BWindow* window = Open<BWindow>(BRect(10, 10, 110, 110), "Last", B_TITLED_WINDOW,
		B_QUIT_ON_WINDOW_CLOSE);
	Show(window);
	BMessenger messenger(window);
	SendDeleteWindow(XWindowOf(window));
	EXPECT_TRUE(Eventually([&] { return !messenger.IsValid(); }));
	Forget(window);
	EXPECT_TRUE(AppJournal().Wait("application", B_QUIT_REQUESTED));
}

TEST_F(WindowTest, QuitFromAnotherThreadDeletesTheWindow)
{
	struct Watched : BWindow {
		Watched(bool* gone)
			: BWindow(BRect(10, 10, 60, 60), "Watched", B_TITLED_WINDOW, 0), fGone(gone) {}
		~Watched() override { *fGone = true; }
		bool* fGone;
	};
	bool gone = false;
	Watched* window = new Watched(&gone);
	window->Show();
	thread_id thread = window->Thread();
	ASSERT_TRUE(window->Lock());
	window->Quit();
	EXPECT_TRUE(gone);
	EXPECT_EQ(ThreadName(thread), "<no such thread>");

	// Never shown: no thread, deleted at once.
	gone = false;
	Watched* hidden = new Watched(&gone);
	hidden->Quit();
	EXPECT_TRUE(gone);
}

TEST_F(WindowTest, NoDisplayIsReportedOnceAndNothingCrashesOrHangs)
{
	std::string output = testlib::CommandOutput(
		"DISPLAY=:999 " WITHOUT_DISPLAY " 2>&1; echo \"status $?\"");
	EXPECT_EQ(output, "cannot open display :999\nstatus 1\n");
}

// The server cannot make a window 40000 pixels wide (its background pixmap
// is too large): the window sees it, the error is told once for both such
// windows, an ordinary one is fine, and an alert in such a window answers
// at once.
TEST_F(WindowTest, AWindowTheServerCannotMakeIsToldOnceAndKnowsIt)
{
	std::string output = testlib::CommandOutput(TOO_LARGE " 2>&1; echo \"status $?\"");
	EXPECT_EQ(output, "cannot make a window of 40000x100 pixels: BadAlloc (insufficient "
		"resources for operation) in X_CreatePixmap\n"
		"Out of memory Out of memory No error -1\nstatus 0\n");
}

// The server ends a window's connection while the application runs: the
// team ends at once from the thread that met the loss, saying so, with a
// failure's status (and, under ThreadSanitizer, without the static
// destructors racing with the threads that still run).
TEST_F(WindowTest, ALostConnectionEndsTheTeamAtOnce)
{
	std::string output = testlib::CommandOutput(CONNECTION_LOST " 2>&1; echo \"status $?\"");
	EXPECT_EQ(output, "lost the connection to the X server " + testlib::XvfbDisplay()
		+ "\nstatus 1\n");
}

} // namespace
} // namespace window_test
