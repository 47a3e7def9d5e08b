// Shared by the window tests: a private Xvfb, an application running on a
// thread of its own, a probe connection for looking at windows from
// outside, and views that write down what reaches them.
#ifndef TESTS_WINDOW_WINDOW_FIXTURE_H
#define TESTS_WINDOW_WINDOW_FIXTURE_H

// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <Application.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include "Xvfb.h"

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace window_test {

inline constexpr const char* kSignature = "application/x-vnd.test-window";

// True once `done` says so, polling, within the time allowed.
inline bool Eventually(const std::function<bool()>& done,
	std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
{
	auto deadline = std::chrono::steady_clock::now() + limit;
	while (!done()) {
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return true;
}

// Fields of a message, with a default when missing.
inline int32 Int32(const BMessage& message, const char* name, int32 otherwise = -1)
{
	int32 value;
	return message.FindInt32(name, &value) == B_OK ? value : otherwise;
}
inline int8 Int8(const BMessage& message, const char* name)
{
	int8 value;
	return message.FindInt8(name, &value) == B_OK ? value : 0;
}
inline bool Flag(const BMessage& message, const char* name)
{
	bool value;
	return message.FindBool(name, &value) == B_OK && value;
}
inline std::string String(const BMessage& message, const char* name)
{
	const char* value = nullptr;
	return message.FindString(name, &value) == B_OK && value != nullptr ? value : "<none>";
}
inline BPoint Point(const BMessage& message, const char* name)
{
	BPoint value(-1000, -1000);
	message.FindPoint(name, &value);
	return value;
}

// Messages in the order they arrived, from any thread.
class Journal {
public:
	void Add(const std::string& who, const BMessage& message)
	{
		std::lock_guard<std::mutex> lock(fLock);
		fEntries.push_back({who, message});
	}
	// The first message of this code that `who` got, waiting for it.
	bool Wait(const std::string& who, uint32 what, BMessage* message = nullptr,
		std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
	{
		return Eventually([&] { return Find(who, what, message); }, limit);
	}
	// The first such message that `matches` accepts, waiting for it.
	bool WaitFor(const std::string& who, uint32 what,
		const std::function<bool(const BMessage&)>& matches, BMessage* message = nullptr)
	{
		return Eventually([&] { return Find(who, what, message, matches); });
	}
	bool Find(const std::string& who, uint32 what, BMessage* message = nullptr,
		const std::function<bool(const BMessage&)>& matches = nullptr)
	{
		std::lock_guard<std::mutex> lock(fLock);
		for (const auto& entry : fEntries) {
			if (entry.first == who && entry.second.what == what
				&& (!matches || matches(entry.second))) {
				if (message != nullptr)
					*message = entry.second;
				return true;
			}
		}
		return false;
	}
	std::vector<std::string> WhoGot(uint32 what)
	{
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<std::string> who;
		for (const auto& entry : fEntries) {
			if (entry.second.what == what)
				who.push_back(entry.first);
		}
		return who;
	}
	void Clear()
	{
		std::lock_guard<std::mutex> lock(fLock);
		fEntries.clear();
	}

private:
	std::mutex fLock;
	std::vector<std::pair<std::string, BMessage>> fEntries;
};

Journal& AppJournal();

// The application of the test program: it writes down what it gets and
// never quits by request, so that Command+Q can be seen arriving.
class TestApplication : public BApplication {
public:
	TestApplication() : BApplication(kSignature) {}
	bool QuitRequested() override;
	void MessageReceived(BMessage* message) override;
};

// A view that writes down the mouse, key and other messages it gets, with
// the message as the window holds it (so "where" is in view coordinates).
class RecordingView : public BView {
public:
	RecordingView(BRect frame, const char* name, Journal* journal,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW)
		: BView(frame, name, resizingMode, flags), fJournal(journal)
	{
	}
	void MouseDown(BPoint) override { _Record(); }
	void MouseUp(BPoint) override { _Record(); }
	void MouseMoved(BPoint, uint32, const BMessage*) override { _Record(); }
	void KeyDown(const char*, int32) override { _Record(); }
	void MessageReceived(BMessage* message) override
	{
		fJournal->Add(Name(), *message);
		BView::MessageReceived(message);
	}

private:
	void _Record()
	{
		if (BMessage* current = Window()->CurrentMessage())
			fJournal->Add(Name(), *current);
	}

	Journal* fJournal;
};

// A window that writes down what reaches its own MessageReceived and
// QuitRequested.
class RecordingWindow : public BWindow {
public:
	RecordingWindow(BRect frame, const char* title, Journal* journal, uint32 flags = 0)
		: BWindow(frame, title, B_TITLED_WINDOW, flags), fJournal(journal)
	{
	}
	void MessageReceived(BMessage* message) override
	{
		fJournal->Add("window", *message);
		BWindow::MessageReceived(message);
	}
	bool QuitRequested() override
	{
		fJournal->Add("window", BMessage(B_QUIT_REQUESTED));
		return fAgreeToQuit;
	}
	bool fAgreeToQuit = true;

private:
	Journal* fJournal;
};

// The tests' own X connection.
Display* Probe();
// The display window of a BWindow (0 before its first Show).
unsigned long XWindowOf(const BWindow* window);

class WindowTest : public ::testing::Test {
protected:
	static void SetUpTestSuite();
	void SetUp() override;
	void TearDown() override;

	// Makes the window and shows it; it is quit at the end of the test.
	template<typename Window, typename... Arguments>
	Window* Open(Arguments&&... arguments)
	{
		Window* window = new Window(std::forward<Arguments>(arguments)...);
		fWindows.push_back(window);
		return window;
	}
	void Show(BWindow* window);
	// Runs what waits to be drawn and waits until the server has it.
	void Settle(BWindow* window);
	// Runs code with the window locked.
	void Locked(BWindow* window, const std::function<void()>& code);
	// The screen's pixel, 0xRRGGBB.
	uint32_t PixelAt(int x, int y);
	testlib::Image Shot();
	// Forgets a window that quit by itself.
	void Forget(BWindow* window);

	Journal fJournal;
	std::vector<BWindow*> fWindows;
	static std::string sSkipReason;
};

} // namespace window_test

#endif
