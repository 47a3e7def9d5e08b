// Under a window manager that frames windows with a title bar (twm): a
// BeOS frame is the content area in screen coordinates, so a window opened
// at a frame has its content there, Frame() says so, MoveTo() puts the
// content where asked, and a frame read back and opened again comes back to
// the same pixel, start after start.
#include "WindowFixture.h"

#include "MissingTool.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

extern char** environ;

namespace window_test {
namespace {

// twm on the test's display for as long as this lives. It is given fonts
// every X server has, so that it starts without the optional font packages.
class Twm {
public:
	Twm()
	{
		char path[] = "/tmp/twmrc-XXXXXX";
		int file = mkstemp(path);
		if (file < 0)
			return;
		close(file);
		fConfig = path;
		std::ofstream(fConfig) << "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
			"IconFont \"fixed\"\nIconManagerFont \"fixed\"\n";
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
		posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
		char* arguments[] = { const_cast<char*>("twm"), const_cast<char*>("-f"),
			fConfig.data(), nullptr };
		if (posix_spawnp(&fPid, "twm", &actions, nullptr, arguments, environ) != 0)
			fPid = -1;
		posix_spawn_file_actions_destroy(&actions);
	}

	~Twm()
	{
		if (fPid > 0) {
			// Asked to end, then made to: a twm that does not end on SIGTERM
			// must not hold the test until ctest's timeout.
			kill(fPid, SIGTERM);
			if (!Eventually([this] { return waitpid(fPid, nullptr, WNOHANG) == fPid; })) {
				kill(fPid, SIGKILL);
				waitpid(fPid, nullptr, 0);
			}
		}
		if (!fConfig.empty())
			unlink(fConfig.c_str());
	}

	bool Started() const { return fPid > 0; }

private:
	std::string fConfig;
	pid_t fPid = -1;
};

bool Reparented(Window window)
{
	Window root, parent;
	Window* children = nullptr;
	unsigned int count = 0;
	if (!XQueryTree(Probe(), window, &root, &parent, &children, &count))
		return false;
	if (children != nullptr)
		XFree(children);
	return parent != root;
}

// Where the server has the window's content.
BRect ContentOnScreen(Window window)
{
	int x = 0, y = 0;
	Window child;
	XWindowAttributes attributes = {};
	XTranslateCoordinates(Probe(), window, DefaultRootWindow(Probe()), 0, 0, &x, &y, &child);
	XGetWindowAttributes(Probe(), window, &attributes);
	return BRect(x, y, x + attributes.width - 1, y + attributes.height - 1);
}

class ManagedTest : public WindowTest {
protected:
	void SetUp() override
	{
		WindowTest::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		if (!testlib::HaveTool("twm"))
			TESTLIB_MISSING_TOOL("twm not found (Debian: twm, xfonts-base)");
		fTwm = std::make_unique<Twm>();
		ASSERT_TRUE(fTwm->Started()) << "twm did not start";
	}

	void TearDown() override
	{
		WindowTest::TearDown();
		fTwm.reset();
	}

	// Opens a window at the frame, waits until twm has framed it and the
	// kit's frame agrees with the server; returns the window and its frame.
	BWindow* OpenManaged(BRect frame, BRect* reported)
	{
		BWindow* window = Open<BWindow>(frame, "Managed", B_TITLED_WINDOW, 0);
		Show(window);
		Window id = XWindowOf(window);
		EXPECT_TRUE(Eventually([id] { return Reparented(id); })) << "twm did not frame the window";
		EXPECT_TRUE(Eventually([&] {
			Locked(window, [&] { *reported = window->Frame(); });
			return *reported == ContentOnScreen(id);
		})) << "Frame() is not where the server has the content";
		return window;
	}

	std::unique_ptr<Twm> fTwm;
};

TEST_F(ManagedTest, AFrameReadBackOpensAtTheSamePixel)
{
	BRect frame(200, 220, 399, 319);
	for (int start = 0; start < 3; start++) {
		BRect reported;
		BWindow* window = OpenManaged(frame, &reported);
		ASSERT_FALSE(HasFailure());
		EXPECT_EQ(reported, frame) << "start " << start;
		frame = reported;
		ASSERT_TRUE(window->Lock());
		window->Quit();
		Forget(window);
	}
}

TEST_F(ManagedTest, MoveToPlacesTheContent)
{
	BRect reported;
	BWindow* window = OpenManaged(BRect(100, 120, 299, 219), &reported);
	ASSERT_FALSE(HasFailure());
	Locked(window, [window] { window->MoveTo(300, 310); });
	Window id = XWindowOf(window);
	BRect expected(300, 310, 499, 409);
	EXPECT_TRUE(Eventually([id, expected] { return ContentOnScreen(id) == expected; }))
		<< "the content is not where MoveTo put it";
	EXPECT_TRUE(Eventually([&] {
		Locked(window, [&] { reported = window->Frame(); });
		return reported == expected;
	}));
}

} // namespace
} // namespace window_test
