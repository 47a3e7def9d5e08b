// Making a folder's look from the window's menus, as a person does: each
// choice is written to the folder's attributes and shown at once, a bad
// image is refused with an alert and nothing written, and a copy made
// with all attributes opens looking the same, region by region.
#include "PngFiles.h"
#include "ScreenChecks.h"
#include "TrackerFixture.h"

#include "BackgroundAttribute.h"
#include "LookAttributes.h"
#include "PoseLayout.h"

#include <InterfaceDefs.h>
#include <Node.h>
#include <ScrollBar.h>
#include <TypeConstants.h>

#include <ScratchHome.h>
#include <Xvfb.h>

#include <stdio.h>
#include <stdlib.h>

#include <fstream>

using namespace tracker_test;

namespace {

// These carry the alpha byte, as the PNG writer and the stored images do. Colours on the screen
// are compared without it, as 0xff0000, so these constants do not fit in Shows.
constexpr uint32 kRed = 0xffff0000, kBlue = 0xff0000ff, kMagenta = 0xffff00ff;

} // namespace

// Each test gets a folder with four entries, written before any window shows it. A test may add
// attributes first, then calls OpenDecor, which sets the window index and the rectangles that the
// other helpers rely on. Menu choices go through ChooseOk, and their effects are then waited for
// on the node and on the screen.
class LookMenuTest : public TrackerTest {
protected:
	void SetUp() override
	{
		TrackerTest::SetUp();
		// A skip or a fatal failure in the base only returns from the base's SetUp, so it has to
		// be asked for here before going on.
		if (IsSkipped() || HasFatalFailure())
			return;
		fFolder = MakeFolder("Decor");
		StoreFrame(fFolder, fFrame);
		// The entries stand low and right: the checks look above them.
		ASSERT_TRUE(WritePng(fFolder + "/tile.png", Halves(10, 10, kRed, kBlue)));
		// Far more pixels than the folder's attributes hold bare.
		ASSERT_TRUE(WritePng(fFolder + "/square.png", Solid(120, 120, kMagenta)));
		std::ofstream(fFolder + "/bad.png") << "no picture in here";
		MakeIconFile(fFolder + "/sample", Nearest(0, 160, 0));
		// The places are 30, 114, 198 and 282 across, all 210 down. "sample" is the last, at 282,
		// and the label checks in the tests work out its place again as 30 + 84 * 3.
		const char* names[] = {"tile.png", "square.png", "bad.png", "sample"};
		for (int i = 0; i < 4; i++)
			StorePlace(fFolder + "/" + names[i], BPoint(30 + 84 * i, 210));
	}

	void OpenDecor()
	{
		fWindow = Open(fFolder);
		// At least 2 and not exactly 2, because one test opens the parent's window before this
		// one.
		ASSERT_GE(fWindow, 2);
		fPoses = PosesFrame(fWindow, fFrame);
		// Counts the entries made in SetUp. A test that adds one must open the window itself and
		// wait for its own number.
		ASSERT_TRUE(WaitForPoseCount(fWindow, 4));
		// The icon view's own area, without the scroll bars.
		fArea = BRect(0, 0, fPoses.Width() - B_V_SCROLL_BAR_WIDTH,
			fPoses.Height() - B_H_SCROLL_BAR_HEIGHT);
	}

	std::string Entry(const char* name) const { return fFolder + "/" + name; }
	// A point of the icon view, on the screen.
	BPoint At(float x, float y) const { return BPoint(fPoses.left + x, fPoses.top + y); }

	// B_OK tells that the choice was accepted, not that its work is finished, so callers wait for
	// the attribute or the pixels afterwards.
	void ChooseOk(const char* menu, const char* item)
	{
		ASSERT_EQ(Choose(fWindow, menu, item), B_OK) << menu << " > " << item;
	}

	bool Marked(const char* menu, const char* item)
	{
		BMessage request(B_GET_PROPERTY);
		// Specifiers are resolved from the last added to the first: window, menu bar, menu, item,
		// and then the item's mark. Added in another order they would describe another path.
		request.AddSpecifier("Mark");
		request.AddSpecifier("MenuItem", item);
		request.AddSpecifier("Menu", menu);
		request.AddSpecifier("MenuBar");
		request.AddSpecifier("Window", fWindow);
		BMessage reply = Send(request);
		bool marked = false;
		// An error reply has no "result" and counts as not marked.
		return reply.FindBool("result", &marked) == B_OK && marked;
	}

	::testing::AssertionResult Shows(const std::vector<std::pair<BPoint, uint32>>& expected)
	{
		std::string seen;
		if (ScreenShows(expected, &seen))
			return ::testing::AssertionSuccess();
		return ::testing::AssertionFailure() << seen;
	}

	// Waits for an alert of the Tracker, then closes it with Enter.
	::testing::AssertionResult AlertShownAndClosed()
	{
		// Matches visible windows titled exactly "Tracker"; no output means there is none.
		std::string alert = "xdotool search --onlyvisible --name '^Tracker$' 2>/dev/null";
		if (!Eventually([&] { return testlib::CommandOutput(alert) != ""; }))
			return ::testing::AssertionFailure() << "no alert window";
		// The pointer goes onto the alert first, so that Return reaches it where the keyboard
		// follows the pointer. The short sleep lets that settle before the key is sent.
		testlib::Xdotool("search --onlyvisible --name '^Tracker$' mousemove --window %1 20 20");
		testlib::Xdotool("sleep 0.1 key Return");
		// Waits until the alert is gone, or the next call would find this one and take it for its
		// own.
		if (!Eventually([&] { return testlib::CommandOutput(alert) == ""; }))
			return ::testing::AssertionFailure() << "the alert did not close";
		return ::testing::AssertionSuccess();
	}

	std::string fFolder;
	// The window's frame on the screen. SetUp stores it in the folder, so a test that changes it
	// must store it again before opening.
	BRect fFrame = BRect(100, 100, 520, 420);
	// The poses view on the screen, valid once the window is open.
	BRect fPoses;
	BRect fArea;
	int32 fWindow = -1;
};

TEST_F(LookMenuTest, EachBackgroundColourIsKeptAndShownAtOnce)
{
	OpenDecor();
	tracker::PoseLayout layout;
	// LabelFrame answers in the view's coordinates for the icon at that place, here "sample"; the
	// offset moves it onto the screen, where the screenshot is read.
	BRect label = layout.LabelFrame(BPoint(30 + 84 * 3, 210)).OffsetByCopy(fPoses.left, fPoses.top);
	struct Case {
		const char* name;
		uint32 rgb;
		uint32 label;  // the names drawn on it
	} cases[] = {
		{"Desktop Blue", 0x336698, 0xffffff},
		{"Sand", 0xe8d8b0, 0x000000},
		{"Black", 0x000000, 0xffffff},
		{"White", 0xffffff, 0x000000},
	};
	for (const Case& colour : cases) {
		ChooseOk("Background", colour.name);
		BNode node(fFolder.c_str());
		rgb_color stored = {};
		// The colour is packed as 0xRRGGBB to compare it with the table. Until the attribute
		// exists read_view_color fails, which counts as not yet.
		EXPECT_TRUE(Eventually([&] {
			return tracker::read_view_color(node, &stored)
				&& ((uint32(stored.red) << 16) | (uint32(stored.green) << 8) | stored.blue)
					== colour.rgb;
		})) << colour.name << ": stored " << int(stored.red) << "," << int(stored.green) << ","
			<< int(stored.blue);
		EXPECT_TRUE(Shows({{At(20, 20), colour.rgb}, {At(380, 150), colour.rgb}})) << colour.name;
		// The name under an icon stays readable: its darkest or lightest
		// pixel is the label colour.
		testlib::Image image = testlib::Screenshot();
		// One pixel of the exact colour is enough. In each case the label colour differs from the
		// background, so the background itself cannot be taken for it.
		bool found = false;
		for (int y = int(label.top); y <= int(label.bottom) && !found; y++) {
			for (int x = int(label.left); x <= int(label.right) && !found; x++)
				found = image.At(x, y) == colour.label;
		}
		EXPECT_TRUE(found) << colour.name << ": no label drawn in " << std::hex << colour.label;
		EXPECT_TRUE(Marked("Background", colour.name)) << colour.name;
	}
	// Black was marked in the round before, so choosing White must have cleared it.
	EXPECT_FALSE(Marked("Background", "Black"));
}

TEST_F(LookMenuTest, TheSelectedImageIsTiledCentredOrScaledAndKeptSo)
{
	OpenDecor();
	// Opens the folder anew at each call and reads what is stored at that moment; the result is
	// false when there is no image.
	auto stored = [&](tracker::BackgroundImage* image) {
		BNode node(fFolder.c_str());
		return tracker::read_background_image(node, image);
	};
	tracker::BackgroundImage image;

	ASSERT_EQ(Select(fWindow, {Entry("tile.png")}), B_OK);
	ChooseOk("Background", "Use Selected Image");
	ASSERT_TRUE(Eventually([&] { return stored(&image); })) << "no image stored";
	EXPECT_EQ(image.width, 10u);
	EXPECT_EQ(image.placement, tracker::ImagePlacement::kTiled);
	EXPECT_EQ(image.At(0, 0), kRed);
	EXPECT_EQ(image.At(9, 9), kBlue);
	// The tile is 10 wide, red in columns 0 to 4 and blue in 5 to 9, and repeats from the view's
	// left-top: 102 % 10 = 2 is red, 307 % 10 = 7 is blue.
	EXPECT_TRUE(Shows({{At(2, 2), 0xff0000}, {At(7, 2), 0x0000ff}, {At(102, 53), 0xff0000},
		{At(307, 148), 0x0000ff}}));
	EXPECT_TRUE(Marked("Background", "Tile Image"));
	// Names stand on the folder's colour over the image, black on white.
	tracker::PoseLayout layout;
	BRect label = layout.LabelFrame(BPoint(30 + 84 * 3, 210)).OffsetByCopy(fPoses.left,
		fPoses.top);
	// The tile has only red and blue, so white inside the label's frame can come only from the
	// backing. The count starts anew with each screenshot, and an empty screenshot counts none.
	int white = 0;
	EXPECT_TRUE(Eventually([&] {
		testlib::Image image = testlib::Screenshot();
		white = 0;
		for (int y = int(label.top); y <= int(label.bottom) && !image.Empty(); y++) {
			for (int x = int(label.left); x <= int(label.right); x++)
				white += image.At(x, y) == 0xffffff;
		}
		return white > 40;
	})) << "no backing under the name: " << white << " white pixels";

	ASSERT_EQ(Select(fWindow, {Entry("square.png")}), B_OK);
	ChooseOk("Background", "Use Selected Image");
	ChooseOk("Background", "Center Image");
	// The width of 120 tells this image from the tile stored before, whose width is 10, so an old
	// attribute cannot satisfy the wait.
	EXPECT_TRUE(Eventually([&] {
		return stored(&image) && image.width == 120
			&& image.placement == tracker::ImagePlacement::kCentred;
	})) << "placement " << uint32(image.placement) << ", width " << image.width;
	// The image reaches 60 pixels to either side of the middle: 55 left of it is still magenta, 66
	// left is already the folder's white, as is the corner.
	BPoint centre(floorf(fArea.Width() / 2), floorf(fArea.Height() / 2));
	EXPECT_TRUE(Shows({{At(centre.x, centre.y), 0xff00ff}, {At(centre.x - 55, centre.y), 0xff00ff},
		{At(centre.x - 66, centre.y), 0xffffff}, {At(5, 5), 0xffffff}}));

	ASSERT_EQ(Select(fWindow, {Entry("tile.png")}), B_OK);
	ChooseOk("Background", "Use Selected Image");
	ChooseOk("Background", "Scale Image to Fit");
	EXPECT_TRUE(Eventually([&] {
		return stored(&image) && image.width == 10
			&& image.placement == tracker::ImagePlacement::kScaled;
	})) << "placement " << uint32(image.placement) << ", width " << image.width;
	// Stretched over the whole area, the left half is red and the right half blue. At 0.45 of the
	// width it is still red, close to the edge at one half, while tiles would change colour every
	// 5 pixels.
	EXPECT_TRUE(Shows({{At(fArea.Width() * 0.25f, 40), 0xff0000},
		{At(fArea.Width() * 0.75f, 40), 0x0000ff}, {At(fArea.Width() * 0.45f, 120), 0xff0000}}));
	EXPECT_FALSE(Marked("Background", "Tile Image"));

	ChooseOk("Background", "No Background Image");
	EXPECT_TRUE(Eventually([&] { return !stored(&image); })) << "the image is still stored";
	EXPECT_TRUE(Shows({{At(fArea.Width() * 0.25f, 40), 0xffffff},
		{At(fArea.Width() * 0.75f, 40), 0xffffff}}));
	EXPECT_TRUE(Marked("Background", "No Background Image"));
}

TEST_F(LookMenuTest, ABadImageOrNoneSelectedIsToldAndNothingWritten)
{
	// An image is stored before the window opens, so that a refused command which cleared or
	// replaced it would show up.
	tracker::BackgroundImage before;
	before.width = before.height = 2;
	before.pixels = {kRed, kBlue, kBlue, kRed};
	before.placement = tracker::ImagePlacement::kTiled;
	{
		BNode node(fFolder.c_str());
		ASSERT_EQ(tracker::write_background_image(node, before), B_OK);
	}
	OpenDecor();
	// An unreadable file for both commands, then no selection at all, then two files where the
	// icon command needs one.
	struct Case {
		const char* menu;
		const char* item;
		std::vector<std::string> selection;
	} cases[] = {
		{"Background", "Use Selected Image", {Entry("bad.png")}},
		{"Window", "Use Selected Image as Folder Icon", {Entry("bad.png")}},
		{"Background", "Use Selected Image", {}},
		{"Window", "Use Selected Image as Folder Icon", {Entry("tile.png"), Entry("square.png")}},
	};
	for (const Case& command : cases) {
		ASSERT_EQ(Select(fWindow, command.selection), B_OK);
		ChooseOk(command.menu, command.item);
		EXPECT_TRUE(AlertShownAndClosed()) << command.item << ", " << command.selection.size()
			<< " selected";
		BNode node(fFolder.c_str());
		tracker::BackgroundImage now;
		ASSERT_TRUE(tracker::read_background_image(node, &now)) << command.item;
		EXPECT_EQ(now.pixels, before.pixels) << command.item;
		attr_info info;
		// The folder never had icons, so finding either attribute after any round means that a
		// refused command wrote it.
		EXPECT_NE(node.GetAttrInfo("BEOS:L:STD_ICON", &info), B_OK) << command.item;
		EXPECT_NE(node.GetAttrInfo("BEOS:M:STD_ICON", &info), B_OK) << command.item;
	}
	EXPECT_TRUE(TrackerRuns());
}

TEST_F(LookMenuTest, TheSelectedImageBecomesTheFolderIconInItsParentsWindow)
{
	// The parent's window stands left, the folder's right, apart.
	std::string parent = testlib::ScratchHome();
	BRect parentFrame(10, 60, 300, 360);
	StoreFrame(parent, parentFrame);
	StorePlace(fFolder, BPoint(40, 40));
	// SetUp stored the old frame already, so the new one is stored again, and before OpenDecor,
	// which works out fPoses from fFrame.
	fFrame = BRect(360, 100, 780, 420);
	StoreFrame(fFolder, fFrame);
	int32 parentWindow = Open(parent);
	ASSERT_GE(parentWindow, 2);
	BRect parentPoses = PosesFrame(parentWindow, parentFrame);
	OpenDecor();
	ASSERT_EQ(Select(fWindow, {Entry("tile.png")}), B_OK);
	ChooseOk("Window", "Use Selected Image as Folder Icon");
	PaletteColour red = Nearest(255, 0, 0), blue = Nearest(0, 0, 255);
	BNode node(fFolder.c_str());
	uint8 large[1024] = {}, mini[256] = {};
	ASSERT_TRUE(Eventually([&] {
		return node.ReadAttr("BEOS:L:STD_ICON", B_LARGE_ICON_TYPE, 0, large, 1024) == 1024
			&& node.ReadAttr("BEOS:M:STD_ICON", B_MINI_ICON_TYPE, 0, mini, 256) == 256;
	})) << "the icons were not written";
	// Row 5, near the left and right edges. The colours meet at column 16 of the large icon and at
	// column 8 of the mini one, so 3 and 28, or 2 and 13, lie clearly in one half each.
	EXPECT_EQ(large[5 * 32 + 3], red.index);
	EXPECT_EQ(large[5 * 32 + 28], blue.index);
	EXPECT_EQ(mini[5 * 16 + 2], red.index);
	EXPECT_EQ(mini[5 * 16 + 13], blue.index);
	// Shown at once where the folder stands in its parent's window.
	EXPECT_TRUE(Shows({{IconCentre(parentPoses, BPoint(40, 40)) - BPoint(8, 0), red.rgb},
		{IconCentre(parentPoses, BPoint(40, 40)) + BPoint(8, 0), blue.rgb}}));
}

TEST_F(LookMenuTest, MiniIconsAndLargeOnesAreKept)
{
	// Two colours for the two sizes, so the colour on the screen tells which icon was drawn, not
	// just that one was.
	PaletteColour large = Nearest(255, 0, 0), mini = Nearest(0, 0, 255);
	MakeIconFile(Entry("both"), large, 32);
	MakeIconFile(Entry("both"), mini, 16);
	StorePlace(Entry("both"), BPoint(40, 40));
	// OpenDecor would wait for four entries and there are five now. fWindow and fPoses must still
	// be set, as Marked, ChooseOk and At use them.
	fWindow = Open(fFolder);
	ASSERT_EQ(fWindow, 2);
	fPoses = PosesFrame(fWindow, fFrame);
	ASSERT_TRUE(WaitForPoseCount(fWindow, 5));
	EXPECT_TRUE(Marked("Window", "Icon View"));
	// A 32-pixel icon's middle is 16 in; a mini icon ends at 16.
	EXPECT_TRUE(Shows({{At(56, 56), large.rgb}}));
	ChooseOk("Window", "Mini Icon View");
	BNode node(fFolder.c_str());
	EXPECT_TRUE(Eventually([&] { return tracker::read_icon_size(node) == 16; }));
	EXPECT_TRUE(Shows({{At(48, 48), mini.rgb}, {At(62, 62), 0xffffff}}));
	EXPECT_TRUE(Marked("Window", "Mini Icon View"));
	EXPECT_FALSE(Marked("Window", "Icon View"));
	ChooseOk("Window", "Icon View");
	EXPECT_TRUE(Eventually([&] { return tracker::read_icon_size(node) == 32; }));
	// From 40,40 the large icon covers 40 to 71, so both points are red. The mini one ended at 55,
	// which left 62,62 white above.
	EXPECT_TRUE(Shows({{At(48, 48), large.rgb}, {At(62, 62), large.rgb}}));
}

namespace {

// The screen's pixels in frame, once two screenshots in a row agree
// (the window has drawn what it is going to); empty if they never do.
std::vector<uint32> SteadyPixels(BRect frame)
{
	// Reads the frame row by row with both borders included. A failed screenshot gives no pixels.
	auto take = [&] {
		testlib::Image image = testlib::Screenshot();
		std::vector<uint32> pixels;
		for (int y = int(frame.top); y <= int(frame.bottom) && !image.Empty(); y++) {
			for (int x = int(frame.left); x <= int(frame.right); x++)
				pixels.push_back(image.At(x, y));
		}
		return pixels;
	};
	std::vector<uint32> last = take(), now;
	if (Eventually([&] {
			now = take();
			// An empty picture is never steady, or two failed screenshots in a row would pass as
			// agreement.
			bool steady = !now.empty() && now == last;
			last = now;
			return steady;
		}))
		return now;
	return {};
}

// The blocks of side pixels where two pictures of a frame differ.
std::string DifferingBlocks(const std::vector<uint32>& a, const std::vector<uint32>& b,
	BRect frame, int side)
{
	// A BRect includes its right and bottom edges, hence the + 1, which matches how SteadyPixels
	// reads the rows. Both pictures must hold width * height pixels; the caller compares their
	// sizes first.
	int width = frame.IntegerWidth() + 1, height = frame.IntegerHeight() + 1;
	std::string differing;
	for (int top = 0; top < height; top += side) {
		for (int left = 0; left < width; left += side) {
			bool same = true;
			// The blocks at the right and bottom edges are cut to what is left of the frame.
			for (int y = top; y < std::min(height, top + side) && same; y++) {
				for (int x = left; x < std::min(width, left + side) && same; x++)
					same = a[size_t(y) * width + x] == b[size_t(y) * width + x];
			}
			if (!same)
				differing += "(" + std::to_string(left) + "," + std::to_string(top) + ") ";
		}
	}
	return differing;
}

} // namespace

TEST_F(LookMenuTest, ACopyWithAllAttributesOpensLookingTheSame)
{
	OpenDecor();
	ChooseOk("Background", "Sage");
	ASSERT_EQ(Select(fWindow, {Entry("tile.png")}), B_OK);
	ChooseOk("Background", "Use Selected Image");
	ChooseOk("Background", "Center Image");
	ASSERT_EQ(Select(fWindow, {Entry("square.png")}), B_OK);
	ChooseOk("Window", "Use Selected Image as Folder Icon");
	ChooseOk("Window", "Mini Icon View");
	ChooseOk("Window", "Clean Up");
	// A selected icon is drawn differently, and the copy opens with nothing selected, so the
	// selection must be cleared before the picture is taken.
	ASSERT_EQ(Select(fWindow, {}), B_OK);

	// Clean Up put the entries on the mini icons' grid in name order.
	tracker::PoseLayout layout(16);
	// The width is a number of pixels, one more than the distance Width gives.
	layout.SetViewWidth(fArea.Width() + 1);
	const char* byName[] = {"bad.png", "sample", "square.png", "tile.png"};
	for (int i = 0; i < 4; i++) {
		BPoint place;
		EXPECT_TRUE(Eventually([&] {
			BNode node(Entry(byName[i]).c_str());
			return tracker::read_pose_location(node, &place) && place == layout.CellLocation(i);
		})) << byName[i] << " at " << place.x << "," << place.y;
	}
	BNode node(fFolder.c_str());
	tracker::BackgroundImage image;
	// Everything chosen must be in the attributes before the copy is made, since the copy takes
	// only what is stored by then.
	ASSERT_TRUE(Eventually([&] {
		attr_info info;
		return tracker::read_icon_size(node) == 16 && tracker::read_background_image(node, &image)
			&& image.placement == tracker::ImagePlacement::kCentred
			&& node.GetAttrInfo("BEOS:M:STD_ICON", &info) == B_OK;
	})) << "not every choice was stored";
	BPoint centre(floorf(fArea.Width() / 2), floorf(fArea.Height() / 2));
	// The centred tile reaches 5 pixels to either side of the middle, so 3 left is red and 3 right
	// is blue, with the folder's own colour in the corner.
	ASSERT_TRUE(Shows({{At(5, 5), 0xb0c4a0}, {At(centre.x - 3, centre.y), 0xff0000},
		{At(centre.x + 3, centre.y), 0x0000ff}}));
	std::vector<uint32> original = SteadyPixels(fPoses);
	ASSERT_FALSE(original.empty()) << "the window never stood still";
	// The copy carries the same stored frame and opens in the same spot, so the first window must
	// be gone from there.
	CloseWindow(fWindow);

	std::string copy = testlib::ScratchHome() + "/Decor copy";
	// The quotes keep the space in the copy's name from splitting it into two arguments.
	std::string command = testlib::BuiltProgram("copyattr") + " -d -r '" + fFolder + "' '" + copy
		+ "'";
	ASSERT_EQ(system(command.c_str()), 0);
	int32 window = Open(copy);
	ASSERT_GE(window, 2);
	ASSERT_EQ(PosesFrame(window, fFrame), fPoses) << "the copy's window stands elsewhere";
	ASSERT_TRUE(WaitForPoseCount(window, 4));
	std::vector<uint32> copied;
	std::string differing;
	// Tried again until equal, as the new window may stand still for a moment before all its icons
	// are drawn. Sizes that differ, as when no steady picture came, are answered with "all" and
	// never reach DifferingBlocks.
	EXPECT_TRUE(Eventually([&] {
		copied = SteadyPixels(fPoses);
		differing = copied.size() == original.size()
			? DifferingBlocks(original, copied, fPoses, 32) : "all";
		return differing.empty();
	})) << "the copy's window differs in the blocks of 32 pixels at " << differing;
}

TEST_F(LookMenuTest, TheEmptySpaceMenuOffersTheBackground)
{
	OpenDecor();
	// The menu opens under the pointer; its last item is Background, whose
	// first colours are White, then Desktop Blue.
	BPoint empty = At(200, 60);
	char open[120];
	snprintf(open, sizeof(open), "mousemove %d %d click 3", int(empty.x), int(empty.y));
	ASSERT_EQ(testlib::Xdotool(open), 0);
	ASSERT_TRUE(Eventually([] {
		return testlib::CommandOutput(
			"xdotool search --onlyvisible --name '^PoseContext$' 2>/dev/null") != "";
	})) << "no menu at the pointer";
	// Up goes round to the last item, Right opens its submenu on White, Down moves to Desktop Blue
	// and Return chooses it. The delay gives the menu time to follow each key.
	ASSERT_EQ(testlib::Xdotool("key --delay 150 Up Right Down Return"), 0);
	BNode node(fFolder.c_str());
	rgb_color stored = {};
	EXPECT_TRUE(Eventually([&] {
		// 51, 102 and 152 are the channels of 0x336698, the colour looked for on the screen below.
		return tracker::read_view_color(node, &stored) && stored.red == 51 && stored.green == 102
			&& stored.blue == 152;
	})) << "stored " << int(stored.red) << "," << int(stored.green) << "," << int(stored.blue);
	EXPECT_TRUE(Shows({{At(20, 20), 0x336698}}));
	EXPECT_TRUE(Marked("Background", "Desktop Blue")) << "the menu bar's mark did not follow";
}
