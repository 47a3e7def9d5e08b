// Shared by the backend tests: a private Xvfb, a connection to it, and
// pumping events until the one wanted arrives.
#ifndef TESTS_INTERFACE_DISPLAY_FIXTURE_H
#define TESTS_INTERFACE_DISPLAY_FIXTURE_H

// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "interface/DisplayBackend.h"

#include "MissingTool.h"
#include "Xvfb.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace display_test {

using namespace be::interface;

// The tests' own connection, for looking at windows from outside.
inline Display*& ProbeDisplay()
{
	static Display* display = nullptr;
	return display;
}

// Waits on every connection's descriptor; true when `done` says so within
// the time allowed.
inline bool Pump(const std::vector<DisplayConnection*>& connections,
	const std::function<bool(DisplayConnection*, const DisplayEvent&)>& done,
	std::chrono::milliseconds limit = std::chrono::milliseconds(4000),
	const std::function<bool()>& stop = nullptr)
{
	auto deadline = std::chrono::steady_clock::now() + limit;
	while (std::chrono::steady_clock::now() < deadline) {
		for (DisplayConnection* connection : connections) {
			DisplayEvent event;
			while (connection->NextEvent(event)) {
				if (done(connection, event))
					return true;
			}
		}
		if (stop && stop())
			return false;
		std::vector<pollfd> fds;
		for (DisplayConnection* connection : connections)
			fds.push_back({ connection->FileDescriptor(), POLLIN, 0 });
		poll(fds.data(), fds.size(), 20);
	}
	return false;
}

class DisplayTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		std::string error;
		if (!testlib::StartXvfb(&error))
			sSkipReason = error;
		else
			ProbeDisplay() = XOpenDisplay(nullptr);
	}

	void SetUp() override
	{
		if (!sSkipReason.empty())
			TESTLIB_MISSING_TOOL(sSkipReason);
		status_t status = B_ERROR;
		fConnection = OpenDisplayConnection(&status);
		ASSERT_EQ(status, B_OK);
		ASSERT_NE(fConnection, nullptr);
	}

	void TearDown() override
	{
		fWindows.clear();
		fConnection.reset();
	}

	DisplayWindow* MakeWindow(WindowSpec spec, DisplayConnection* connection = nullptr)
	{
		if (spec.signature.empty())
			spec.signature = "application/x-vnd.Nook-Test";
		fWindows.push_back((connection ? connection : fConnection.get())->CreateWindow(spec));
		return fWindows.back().get();
	}

	// Shows the window and waits until the server has it on screen.
	void ShowAndWait(DisplayWindow* window, DisplayConnection* connection = nullptr)
	{
		window->Show();
		(connection ? connection : fConnection.get())->Sync();
		for (int i = 0; i < 200; i++) {
			XWindowAttributes attributes;
			if (XGetWindowAttributes(ProbeDisplay(), Window(window->Id()), &attributes)
				&& attributes.map_state == IsViewable)
				return;
			poll(nullptr, 0, 5);
		}
		FAIL() << "window never became viewable";
	}

	bool WaitFor(const std::function<bool(const DisplayEvent&)>& wanted, DisplayEvent* found)
	{
		return Pump({ fConnection.get() }, [&](DisplayConnection*, const DisplayEvent& event) {
			if (!wanted(event))
				return false;
			*found = event;
			return true;
		});
	}

	static inline std::string sSkipReason;
	std::unique_ptr<DisplayConnection> fConnection;
	std::vector<std::unique_ptr<DisplayWindow>> fWindows;
};

} // namespace display_test

#endif
