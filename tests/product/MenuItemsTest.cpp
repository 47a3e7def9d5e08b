// The two icon menu items on a real X server, checked at the pixels: where
// the icon lands, where the label goes, and what the items measure.
#include "IconMenu.h"
#include "QMenuItem.h"

#include "MissingTool.h"
#include "Xvfb.h"

#include <gtest/gtest.h>

#include <Application.h>
#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuBar.h>
#include <Window.h>

#include <string.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

const BPoint kWindowAt(100, 100);
const uint8 kIconIndex = 0x34;  // a blue of the system palette

uint32_t Rgb(uint8 index)
{
	rgb_color c = system_colors()->color_list[index];
	return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
}

bool IsInk(uint32_t pixel)
{
	return ((pixel >> 16) & 0xff) < 0x60 && ((pixel >> 8) & 0xff) < 0x60 && (pixel & 0xff) < 0x60;
}

// The items' protected parts, for the test's measurements.
class ProbedIconMenu : public IconMenu {
public:
	using IconMenu::IconMenu;
	using IconMenu::GetContentSize;
};

class ProbedQMenuItem : public QMenuItem {
public:
	using QMenuItem::QMenuItem;
	using QMenuItem::ContentLocation;
};

class PlainItem : public BMenuItem {
public:
	using BMenuItem::BMenuItem;
	using BMenuItem::GetContentSize;
};

class MenuItems : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		display = testlib::StartXvfb(&error);
		if (be_app == nullptr)
			new BApplication("application/x-vnd.test-product-items");
	}

	void SetUp() override
	{
		if (!display)
			TESTLIB_MISSING_TOOL(error);
		testlib::Xdotool("mousemove 1020 760");
	}

	static inline bool display = false;
	static inline std::string error;
};

std::string IconBits()
{
	return std::string(256, char(kIconIndex));
}

BBitmap* CmapBitmap(uint8 index)
{
	BBitmap* bitmap = new BBitmap(BRect(0, 0, 15, 15), B_CMAP8);
	memset(bitmap->Bits(), index, size_t(bitmap->BitsLength()));
	return bitmap;
}

bool WaitForScreen(const std::function<bool(const testlib::Image&)>& test, testlib::Image* last)
{
	auto until = std::chrono::steady_clock::now() + 10s;
	do {
		*last = testlib::Screenshot();
		if (!last->Empty() && test(*last))
			return true;
		std::this_thread::sleep_for(30ms);
	} while (std::chrono::steady_clock::now() < until);
	return false;
}

// Whether any pixel in [left, right] x [top, bottom] is ink.
bool InkIn(const testlib::Image& image, int left, int top, int right, int bottom)
{
	for (int y = top; y <= bottom; y++) {
		for (int x = left; x <= right; x++) {
			if (IsInk(image.At(x, y)))
				return true;
		}
	}
	return false;
}

TEST_F(MenuItems, IconsAndLabelsLandWhereTheyBelong)
{
	BWindow* window = new BWindow(BRect(kWindowAt.x, kWindowAt.y, kWindowAt.x + 399,
		kWindowAt.y + 99), "items", B_TITLED_WINDOW, B_NOT_RESIZABLE);
	BMenuBar* bar = new BMenuBar(BRect(0, 0, 399, 20), "bar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		B_ITEMS_IN_ROW, true);
	std::unique_ptr<BBitmap> source(CmapBitmap(kIconIndex));
	ProbedIconMenu* icon_menu = new ProbedIconMenu(source.get(), new BMenu("hidden name"));
	std::string bits = IconBits();
	ProbedQMenuItem* with_icon = new ProbedQMenuItem("Iconic", nullptr, 0, 0, bits.c_str());
	PlainItem* plain = new PlainItem("Iconic", nullptr);
	ProbedQMenuItem* bare = new ProbedQMenuItem("Bare", nullptr, 0, 0, (const char*)nullptr);
	ProbedQMenuItem* no_bitmap = new ProbedQMenuItem("None", nullptr, 0, 0, (const BBitmap*)nullptr);
	bar->AddItem(icon_menu);
	bar->AddItem(with_icon);
	bar->AddItem(plain);
	bar->AddItem(bare);
	bar->AddItem(no_bitmap);
	window->AddChild(bar);
	// The source stays the caller's: changing it now changes no icon.
	memset(source->Bits(), 0, size_t(source->BitsLength()));
	window->Show();

	ASSERT_TRUE(window->Lock());
	float width = 0, height = 0;
	icon_menu->GetContentSize(&width, &height);
	EXPECT_EQ(width, 15);
	EXPECT_EQ(height, 15);
	float bar_width, bar_height;
	bar->GetPreferredSize(&bar_width, &bar_height);
	// The menu's own coordinates, which are the window's here.
	BPoint icon_at(kWindowAt.x + 8, kWindowAt.y + (bar_height - 15) * 0.5f - 1);
	BPoint content = with_icon->ContentLocation();
	BPoint bare_content = bare->ContentLocation();
	BPoint no_bitmap_content = no_bitmap->ContentLocation();
	BRect with_icon_frame = with_icon->Frame(), plain_frame = plain->Frame();
	window->Unlock();
	// The icon does not widen the item.
	EXPECT_EQ(with_icon_frame.Width(), plain_frame.Width());

	const uint32_t blue = Rgb(kIconIndex);
	int qx = int(kWindowAt.x + content.x) - 7, qy = int(kWindowAt.y + content.y) - 1;
	testlib::Image shot;
	EXPECT_TRUE(WaitForScreen([&](const testlib::Image& image) {
		return image.At(int(icon_at.x), int(icon_at.y)) == blue
			&& image.At(int(icon_at.x) + 15, int(icon_at.y) + 15) == blue
			&& image.At(qx, qy) == blue && image.At(qx + 15, qy + 15) == blue;
	}, &shot)) << "icon menu at " << icon_at.x << "," << icon_at.y << ": " << std::hex
		<< shot.At(int(icon_at.x), int(icon_at.y)) << ", item icon at " << std::dec << qx << ","
		<< qy << ": " << std::hex << shot.At(qx, qy);
	// Just outside the icons.
	EXPECT_NE(shot.At(int(icon_at.x) - 1, int(icon_at.y) + 8), blue);
	EXPECT_NE(shot.At(int(icon_at.x) + 16, int(icon_at.y) + 8), blue);
	EXPECT_NE(shot.At(qx + 16, qy + 8), blue);
	// The icon menu draws no text label of its own; the labels of the
	// icon items start 14 right of their content location, and the bare
	// ones (no bytes, no bitmap) leave the icon's place empty.
	int top = int(kWindowAt.y + content.y), bottom = top + int(height);
	EXPECT_FALSE(InkIn(shot, int(icon_at.x) + 16, top, qx - 1, bottom));
	EXPECT_FALSE(InkIn(shot, qx + 16, top, int(kWindowAt.x + content.x) + 13, bottom));
	EXPECT_TRUE(InkIn(shot, int(kWindowAt.x + content.x) + 14, top,
		int(kWindowAt.x + content.x) + 24, bottom));
	int bx = int(kWindowAt.x + bare_content.x);
	EXPECT_FALSE(InkIn(shot, bx - 7, top, bx + 13, bottom));
	EXPECT_TRUE(InkIn(shot, bx + 14, top, bx + 24, bottom));
	int nx = int(kWindowAt.x + no_bitmap_content.x);
	EXPECT_FALSE(InkIn(shot, nx - 7, top, nx + 13, bottom));
	EXPECT_TRUE(InkIn(shot, nx + 14, top, nx + 24, bottom));

	window->Lock();
	window->Quit();
}

TEST_F(MenuItems, WithoutAnIconTheIconMenuIsAPlainItem)
{
	ProbedIconMenu no_icon(nullptr, new BMenu("app"));
	PlainItem plain("app", nullptr);
	float width = -1, height = -1, plain_width = -2, plain_height = -2;
	no_icon.GetContentSize(&width, &height);
	plain.GetContentSize(&plain_width, &plain_height);
	EXPECT_EQ(width, plain_width);
	EXPECT_EQ(height, plain_height);
	EXPECT_GT(width, 0);
}

} // namespace
