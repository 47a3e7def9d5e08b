/*
 * Runs one BApplication on a thread of its own for the whole test program, and gives the window
 * tests their locking, screenshots and cleanup. The first suite starts Xvfb and then the
 * application; if Xvfb fails, the reason is kept and SetUp reports it. What the application
 * receives goes into one journal, emptied before each test. After the last test a private message
 * ends the application and its thread is joined.
 */
#include "MissingTool.h"
#include "WindowFixture.h"

#include <Messenger.h>

#include "interface/WindowPrivate.h"

#include <algorithm>
#include <atomic>

namespace window_test {

namespace {

enum { kEndApplication = 'endA' };

std::thread* sApplicationThread = nullptr;
std::atomic<bool> sApplicationRunning{false};

// Ends the application after the last test.
class ApplicationEnvironment : public ::testing::Environment {
public:
	void TearDown() override
	{
		if (sApplicationThread == nullptr)
			return;
		// B_QUIT_REQUESTED would not do, since TestApplication refuses it.
		BMessenger(be_app).SendMessage(kEndApplication);
		sApplicationThread->join();
	}
};

const ::testing::Environment* const sEnvironment =
	::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

void StartApplication()
{
	// Each suite comes through here, but a program can have only one BApplication.
	if (sApplicationThread != nullptr)
		return;
	sApplicationThread = new std::thread([] {
		TestApplication* application = new TestApplication;
		sApplicationRunning = true;
		application->Run();
		delete application;
	});
	Eventually([] { return sApplicationRunning && be_app != nullptr && be_app->Thread() > 0; });
}

} // namespace

Journal& AppJournal()
{
	static Journal journal;
	return journal;
}

bool TestApplication::QuitRequested()
{
	AppJournal().Add("application", *CurrentMessage());
	return false;
}

void TestApplication::MessageReceived(BMessage* message)
{
	if (message->what == kEndApplication) {
		Quit();
		return;
	}
	AppJournal().Add("application", *message);
	BApplication::MessageReceived(message);
}

std::string WindowTest::sSkipReason;

Display* Probe()
{
	// Opened at the first call and kept, even when null, so the server must be running by then.
	static Display* display = XOpenDisplay(nullptr);
	return display;
}

unsigned long XWindowOf(const BWindow* window)
{
	return (unsigned long)be::interface::window_display_id(window);
}

void WindowTest::SetUpTestSuite()
{
	std::string error;
	if (!testlib::StartXvfb(&error)) {
		sSkipReason = error;
		return;
	}
	StartApplication();
}

void WindowTest::SetUp()
{
	if (!sSkipReason.empty())
		TESTLIB_MISSING_TOOL(sSkipReason);
	ASSERT_NE(Probe(), nullptr);
	AppJournal().Clear();
}

void WindowTest::TearDown()
{
	for (BWindow* window : fWindows) {
		BMessenger messenger(window);
		if (messenger.IsValid() && window->Lock())
			window->Quit();
	}
	fWindows.clear();
}

void WindowTest::Show(BWindow* window)
{
	window->Show();
	Settle(window);
}

void WindowTest::Locked(BWindow* window, const std::function<void()>& code)
{
	// A failed assertion returns from this function only: the code is not run, but the calling
	// test goes on.
	ASSERT_TRUE(window->Lock());
	code();
	window->Unlock();
}

void WindowTest::Settle(BWindow* window)
{
	Locked(window, [window] {
		window->UpdateIfNeeded();
		window->Sync();
	});
}

testlib::Image WindowTest::Shot()
{
	XSync(Probe(), False);
	return testlib::Screenshot();
}

uint32_t WindowTest::PixelAt(int x, int y)
{
	testlib::Image image = Shot();
	// The value for a missing image lies outside 0xRRGGBB, so it matches no colour.
	return image.Empty() ? 0xdeadbeef : image.At(x, y);
}

void WindowTest::Forget(BWindow* window)
{
	// A window that quit has deleted itself, so TearDown must not meet its pointer.
	fWindows.erase(std::remove(fWindows.begin(), fWindows.end(), window), fWindows.end());
}

} // namespace window_test
