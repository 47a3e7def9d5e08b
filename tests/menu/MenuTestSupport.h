// Shared by the menu and alert tests: a private Xvfb, one BApplication for
// the program, and the input and screenshots that drive menus from a
// second thread while the first one waits in Go().
#ifndef TESTS_MENU_MENU_TEST_SUPPORT_H
#define TESTS_MENU_MENU_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <Application.h>
#include <InterfaceDefs.h>
#include <Rect.h>

#include "MissingTool.h"
#include "Xvfb.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace menu_test {

inline uint32_t Rgb(rgb_color color)
{
	return (uint32_t(color.red) << 16) | (uint32_t(color.green) << 8) | color.blue;
}

inline bool IsDark(uint32_t pixel)
{
	return ((pixel >> 16) & 0xff) < 100 && ((pixel >> 8) & 0xff) < 100 && (pixel & 0xff) < 100;
}

// The dark pixels of a label inside rect: their bounding box.
inline BRect DarkBox(const testlib::Image& image, BRect rect)
{
	BRect box(1e9, 1e9, -1e9, -1e9);
	for (int y = int(rect.top); y <= int(rect.bottom); y++) {
		for (int x = int(rect.left); x <= int(rect.right); x++) {
			if (!IsDark(image.At(x, y)))
				continue;
			box.left = std::min(box.left, float(x));
			box.top = std::min(box.top, float(y));
			box.right = std::max(box.right, float(x));
			box.bottom = std::max(box.bottom, float(y));
		}
	}
	return box;
}

// Polls screenshots until `test` accepts one; the last one in *last.
inline bool WaitForScreen(const std::function<bool(const testlib::Image&)>& test,
	testlib::Image* last = nullptr, int milliseconds = 5000)
{
	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
	while (std::chrono::steady_clock::now() < deadline) {
		testlib::Image image = testlib::Screenshot();
		if (!image.Empty() && test(image)) {
			if (last != nullptr)
				*last = image;
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	return false;
}

// True once every pixel of rect (screen coordinates) has the colour.
inline bool WaitForArea(BRect rect, uint32_t color, testlib::Image* last = nullptr)
{
	return WaitForScreen([&](const testlib::Image& image) {
		for (int y = int(rect.top); y <= int(rect.bottom); y++) {
			for (int x = int(rect.left); x <= int(rect.right); x++) {
				if (image.At(x, y) != color)
					return false;
			}
		}
		return true;
	}, last);
}

inline void Click(BPoint where)
{
	testlib::Xdotool("mousemove " + std::to_string(int(where.x)) + " "
		+ std::to_string(int(where.y)) + " click 1");
}

inline void MoveTo(BPoint where)
{
	testlib::Xdotool("mousemove " + std::to_string(int(where.x)) + " "
		+ std::to_string(int(where.y)));
}

inline void Key(const std::string& keys)
{
	testlib::Xdotool("key " + keys);
}

inline BPoint Center(BRect rect)
{
	return BPoint(float(int((rect.left + rect.right) / 2)), float(int((rect.top + rect.bottom) / 2)));
}

// Runs go() on this thread while drive() runs on another; once drive()
// is done and go() still waits, Escape and clicks far away are sent until
// it returns, so that a menu or alert that missed its input fails the test
// instead of hanging it.
template<typename Result>
Result RunDriven(const std::function<void()>& drive, const std::function<Result()>& go)
{
	std::atomic<bool> returned(false);
	std::thread driver([&] {
		drive();
		for (int attempt = 0; attempt < 20 && !returned; attempt++) {
			std::this_thread::sleep_for(std::chrono::milliseconds(250));
			if (!returned)
				testlib::Xdotool("mousemove 512 384 key Escape Return mousemove 1000 700 click 1");
		}
	});
	Result result = go();
	returned = true;
	driver.join();
	return result;
}

// The X server and the team's application, once per test program.
class DisplayTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		std::string error;
		sDisplay = testlib::StartXvfb(&error);
		sError = error;
		if (be_app == nullptr)
			new BApplication("application/x-vnd.test-menus");
	}

	void SetUp() override
	{
		if (!sDisplay)
			TESTLIB_MISSING_TOOL("no X server: " + sError);
		// Park the pointer where no test puts a window.
		MoveTo(BPoint(1020, 5));
	}

	static inline bool sDisplay = false;
	static inline std::string sError;
};

} // namespace menu_test

#endif
