// What views and boxes draw, read back from the screen pixel by pixel.
#include "WindowFixture.h"

#include <Bitmap.h>
#include <Box.h>
#include <InterfaceDefs.h>
#include <Screen.h>

#include <math.h>

namespace window_test {
namespace {

// Each test opens a window at a known place on screen, adds its views under the window's lock,
// shows it and only then reads pixels back. The expected places are sums of the window's left-top,
// the offsets of the views and the point in the view; BRect edges are inclusive, so 0 to 19 is 20
// pixels. Draw() runs in the window's own thread, so what a test changes or counts in a shown view
// goes through Locked(). Colours are compared as 0xRRGGBB numbers, which Rgb() makes from the
// kit's rgb_color.
uint32_t Rgb(rgb_color color)
{
	// Alpha is dropped: {255, 0, 0, 255} gives 0xff0000, the same form as the constants below.
	return uint32_t(color.red) << 16 | uint32_t(color.green) << 8 | color.blue;
}

// The colour of a view that sets none, and also the default low colour; the tests count on both.
constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kRed = 0xff0000;
constexpr uint32_t kBlue = 0x0000ff;

// Draws a filled rectangle and a one-pixel line in Draw().
class ShapesView : public BView {
public:
	ShapesView(BRect frame) : BView(frame, "shapes", B_FOLLOW_NONE, B_WILL_DRAW) {}
	void Draw(BRect) override
	{
		SetHighColor(255, 0, 0);
		// Both corners are included: 10 pixels wide and 6 high.
		FillRect(BRect(2, 3, 11, 8));
		SetHighColor(0, 0, 255);
		StrokeLine(BPoint(0, 20), BPoint(29, 20));
		SetLowColor(0, 255, 0);
		// Fills with the low colour, though blue is still the high one; a fill that ignored the
		// pattern would come out blue.
		FillRect(BRect(40, 0, 41, 1), B_SOLID_LOW);
	}
};

TEST_F(WindowTest, DrawPaintsExactPixelsAtTheViewsPlace)
{
	BWindow* window = Open<BWindow>(BRect(200, 100, 299, 199), "Shapes", B_TITLED_WINDOW, 0);
	Locked(window, [&] { window->AddChild(new ShapesView(BRect(10, 10, 89, 89))); });
	Show(window);
	testlib::Image shot = Shot();
	// An empty picture ends the test here, before any pixel is looked up in it.
	ASSERT_FALSE(shot.Empty());
	int left = 210, top = 110;   // the view's left-top on screen
	// The rectangle covers (2, 3)-(11, 8) inclusive, nothing around it.
	EXPECT_EQ(shot.At(left + 2, top + 3), kRed);
	EXPECT_EQ(shot.At(left + 11, top + 8), kRed);
	EXPECT_EQ(shot.At(left + 1, top + 3), kWhite);
	EXPECT_EQ(shot.At(left + 12, top + 8), kWhite);
	EXPECT_EQ(shot.At(left + 2, top + 2), kWhite);
	EXPECT_EQ(shot.At(left + 2, top + 9), kWhite);
	// The line is one pixel high, on row 20, from column 0 to 29.
	EXPECT_EQ(shot.At(left + 0, top + 20), kBlue);
	EXPECT_EQ(shot.At(left + 29, top + 20), kBlue);
	EXPECT_EQ(shot.At(left + 30, top + 20), kWhite);
	EXPECT_EQ(shot.At(left + 5, top + 19), kWhite);
	EXPECT_EQ(shot.At(left + 5, top + 21), kWhite);
	EXPECT_EQ(shot.At(left + 40, top + 0), 0x00ff00u) << "B_SOLID_LOW fills in the low colour";
	// Outside the view: the window's panel background.
	EXPECT_EQ(shot.At(205, 105), Rgb(ui_color(B_PANEL_BACKGROUND_COLOR)));
}

TEST_F(WindowTest, ViewColourWithoutWillDrawAndTransparentViews)
{
	// Paints itself red, a colour that no view in this test has as its view colour, so that a call
	// of Draw() would show.
	struct Painted : BView {
		Painted(BRect frame, const char* name, uint32 flags)
			: BView(frame, name, B_FOLLOW_NONE, flags) {}
		void Draw(BRect) override
		{
			SetHighColor(255, 0, 0);
			FillRect(Bounds());
		}
	};
	BWindow* window = Open<BWindow>(BRect(300, 300, 399, 399), "Colours", B_TITLED_WINDOW, 0);
	Locked(window, [&] {
		BView* plain = new Painted(BRect(0, 0, 19, 19), "plain", 0);
		plain->SetViewColor(0, 0, 255);
		window->AddChild(plain);
		BView* under = new BView(BRect(40, 0, 79, 39), "under", B_FOLLOW_NONE, 0);
		under->SetViewColor(0, 255, 0);
		window->AddChild(under);
		// Placed in its parent's coordinates: it covers 40 to 59 across and 0 to 19 down in the
		// window, so the pixel read at (345, 305) is its own (5, 5).
		BView* clear = new BView(BRect(0, 0, 19, 19), "clear", B_FOLLOW_NONE, 0);
		clear->SetViewColor(B_TRANSPARENT_COLOR);
		under->AddChild(clear);
	});
	Show(window);
	testlib::Image shot = Shot();
	EXPECT_EQ(shot.At(310, 310), kBlue) << "no B_WILL_DRAW: no Draw(), the view colour only";
	EXPECT_EQ(shot.At(345, 305), 0x00ff00u) << "a transparent child leaves its parent's colour";
}

TEST_F(WindowTest, CmapBitmapOverKeepsWhatIsBehindTransparentPixels)
{
	struct Stamp : BView {
		Stamp(BRect frame, BBitmap* bitmap)
			: BView(frame, "stamp", B_FOLLOW_NONE, B_WILL_DRAW), fBitmap(bitmap)
		{
			// Blue sets the two modes apart: a transparent pixel leaves blue with B_OP_OVER and
			// gives the default white low colour with B_OP_COPY.
			SetViewColor(0, 0, 255);
		}
		// The view owns the bitmap, which has to live as long as Draw() may be called.
		~Stamp() override { delete fBitmap; }
		void Draw(BRect) override
		{
			SetDrawingMode(B_OP_OVER);
			DrawBitmap(fBitmap, BPoint(4, 4));
			SetDrawingMode(B_OP_COPY);
			DrawBitmap(fBitmap, BRect(20, 4, 35, 19));
		}
		BBitmap* fBitmap;
	};
	// Left half red, right half transparent, 4 x 4 scaled to 16 x 16.
	BBitmap* bitmap = new BBitmap(BRect(0, 0, 3, 3), B_CMAP8);
	uint8 red = BScreen().IndexForColor(255, 0, 0);
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	for (int y = 0; y < 4; y++) {
		// Rows are stepped by BytesPerRow(), since a bitmap's rows may be padded beyond their
		// pixels.
		for (int x = 0; x < 4; x++)
			bits[y * bitmap->BytesPerRow() + x] = x < 2 ? red : B_TRANSPARENT_MAGIC_CMAP8;
	}
	// The palette need not hold pure red, so the expected colour is that of the entry
	// IndexForColor() chose, not kRed.
	uint32_t mapped = Rgb(system_colors()->color_list[red]);
	BWindow* window = Open<BWindow>(BRect(400, 100, 459, 139), "Bitmap", B_TITLED_WINDOW, 0);
	Locked(window, [&] { window->AddChild(new Stamp(window->Bounds(), bitmap)); });
	Show(window);
	testlib::Image shot = Shot();
	// The bitmap starts at 404, so columns 404 and 405 are its red half, 406 and 407 its
	// transparent half, and 408 is past its end.
	EXPECT_EQ(shot.At(404, 104), mapped);
	EXPECT_EQ(shot.At(405, 107), mapped);
	EXPECT_EQ(shot.At(406, 104), kBlue) << "B_OP_OVER skips transparent pixels";
	EXPECT_EQ(shot.At(407, 107), kBlue);
	EXPECT_EQ(shot.At(408, 104), kBlue) << "nothing drawn past the bitmap";
	// Scaled into (20, 4)-(35, 19): each source pixel becomes 4 x 4.
	EXPECT_EQ(shot.At(420, 104), mapped);
	// The last pixel of the red half: (27 - 20) / 4 is source column 1, (19 - 4) / 4 is row 3. At
	// 428 source column 2 begins, which is transparent.
	EXPECT_EQ(shot.At(427, 119), mapped);
	EXPECT_NE(shot.At(428, 104), mapped) << "B_OP_COPY draws transparent pixels in the low colour";
	EXPECT_EQ(shot.At(428, 104), kWhite);
}

TEST_F(WindowTest, BoxDrawsItsGrooveAndLabelWhereItsFrameSays)
{
	BWindow* window = Open<BWindow>(BRect(500, 300, 699, 449), "Boxes", B_TITLED_WINDOW, 0);
	BBox* box = nullptr;
	Locked(window, [&] {
		// As a background: no B_WILL_DRAW asked for, the groove still shows.
		BBox* background = new BBox(window->Bounds(), "background", B_FOLLOW_ALL_SIDES,
			B_NAVIGABLE);
		window->AddChild(background);
		box = new BBox(BRect(10, 10, 189, 119), "labelled");
		box->SetLabel("Drop here");
		background->AddChild(box);
	});
	Show(window);
	testlib::Image shot = Shot();
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	// The groove is a dark line and a light one side by side, dark first from the left and from
	// the top. On the right and bottom the light line is therefore the outermost.
	uint32_t dark = Rgb(tint_color(panel, B_DARKEN_3_TINT));
	uint32_t light = Rgb(tint_color(panel, B_LIGHTEN_MAX_TINT));

	// The background box's groove along the window's edges.
	EXPECT_EQ(shot.At(500, 300), dark);
	EXPECT_EQ(shot.At(501, 301), light);
	EXPECT_EQ(shot.At(699, 449), light);
	EXPECT_EQ(shot.At(698, 448), dark);
	EXPECT_EQ(shot.At(550, 302), Rgb(panel)) << "inside the groove: the panel colour";

	// The labelled box: its bottom and sides at its frame's edges, its top
	// through the label's middle, broken where the label is.
	font_height height;
	be_bold_font->GetHeight(&height);
	// The top line depends on the bold font's height: with an ascent of 9 and a descent of 3 it
	// would lie 6 pixels down, at 316.
	int frameTop = 310 + int(floorf((height.ascent + height.descent) / 2));
	int left = 510, right = 689, bottom = 419;
	EXPECT_EQ(shot.At(left, 350), dark);
	EXPECT_EQ(shot.At(left + 1, 350), light);
	EXPECT_EQ(shot.At(right - 1, 350), dark);
	EXPECT_EQ(shot.At(right, 350), light);
	EXPECT_EQ(shot.At(600, bottom - 1), dark);
	EXPECT_EQ(shot.At(600, bottom), light);
	EXPECT_EQ(shot.At(left + 2, frameTop), dark) << "the top line, left of the label";
	EXPECT_EQ(shot.At(right - 10, frameTop), dark) << "the top line, right of the label";
	// The label's text starts 8 pixels in from the box's left edge, so the gap is checked one
	// pixel before it and just past its width.
	int labelWidth = int(be_bold_font->StringWidth("Drop here"));
	EXPECT_EQ(shot.At(left + 7, frameTop), Rgb(panel)) << "the border stops before the label";
	EXPECT_EQ(shot.At(left + 8 + labelWidth + 1, frameTop), Rgb(panel))
		<< "and starts again after it";
	// How many pixels the letters colour depends on the font, so only a lower bound is checked.
	int textPixels = 0;
	for (int x = left + 8; x < left + 8 + labelWidth; x++) {
		for (int y = 310; y < 310 + int(height.ascent + height.descent); y++)
			textPixels += shot.At(x, y) != Rgb(panel);
	}
	EXPECT_GT(textPixels, 20) << "the label's letters are drawn";
	// The constructor was given neither border nor flags, so these are the defaults.
	EXPECT_EQ(box->Border(), B_FANCY_BORDER);
	EXPECT_TRUE(box->Flags() & B_WILL_DRAW);
}

TEST_F(WindowTest, PlainAndNoBorder)
{
	BWindow* window = Open<BWindow>(BRect(100, 500, 199, 549), "Borders", B_TITLED_WINDOW, 0);
	Locked(window, [&] {
		window->AddChild(new BBox(BRect(0, 0, 39, 39), "plain", B_FOLLOW_NONE, B_WILL_DRAW,
			B_PLAIN_BORDER));
		window->AddChild(new BBox(BRect(50, 0, 89, 39), "none", B_FOLLOW_NONE, B_WILL_DRAW,
			B_NO_BORDER));
	});
	Show(window);
	testlib::Image shot = Shot();
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	// A plain border is a single line, light on the left and dark on the right; the box spans 100
	// to 139 on screen.
	EXPECT_EQ(shot.At(100, 520), Rgb(tint_color(panel, B_LIGHTEN_MAX_TINT)));
	EXPECT_EQ(shot.At(139, 520), Rgb(tint_color(panel, B_DARKEN_3_TINT)));
	EXPECT_EQ(shot.At(101, 520), Rgb(panel)) << "one pixel wide";
	// The whole top row of the box without a border, where a line would run if it had one.
	for (int x = 150; x < 190; x++)
		EXPECT_EQ(shot.At(x, 500), Rgb(panel));
}

TEST_F(WindowTest, InvalidateRedrawsOnlyAfterTheWindowUpdates)
{
	struct Counter : BView {
		Counter(BRect frame) : BView(frame, "counter", B_FOLLOW_NONE, B_WILL_DRAW) {}
		void Draw(BRect) override
		{
			draws++;
			SetHighColor(color);
			FillRect(Bounds());
		}
		int draws = 0;
		rgb_color color = {255, 0, 0, 255};
	};
	BWindow* window = Open<BWindow>(BRect(700, 500, 739, 539), "Again", B_TITLED_WINDOW, 0);
	Counter* view = new Counter(BRect(0, 0, 19, 19));
	Locked(window, [&] { window->AddChild(view); });
	Show(window);
	EXPECT_EQ(PixelAt(705, 505), kRed);
	int before = 0;
	Locked(window, [&] {
		// Counted from here, so it does not matter how many draws showing the window took.
		before = view->draws;
		view->color = make_color(0, 0, 255);
		// Several invalidations before the window gets to them: one Draw().
		view->Invalidate();
		// The lock is held across all three calls, so the window's thread cannot draw between
		// them; the two small areas lie within the first, which covers the whole view.
		view->Invalidate(BRect(0, 0, 5, 5));
		view->Invalidate(BRect(3, 3, 10, 10));
	});
	// Outside the lock, which the window's thread needs in order to redraw.
	Settle(window);
	Locked(window, [&] { EXPECT_EQ(view->draws, before + 1); });
	EXPECT_EQ(PixelAt(705, 505), kBlue);
}

// Large windows one after another (their buffers lie in memory shared with
// the server, which a later window may take over): each shows only what
// it draws itself, never what the one before had, also where it draws
// nothing but its panel colour.
TEST_F(WindowTest, AWindowAfterAnotherShowsNoneOfItsPixels)
{
	struct Filled : BView {
		Filled(BRect frame, rgb_color colour)
			: BView(frame, "filled", B_FOLLOW_NONE, B_WILL_DRAW), fColour(colour) {}
		void Draw(BRect) override
		{
			SetHighColor(fColour);
			FillRect(Bounds());
		}
		rgb_color fColour;
	};
	const BRect frame(100, 100, 699, 549);
	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	struct Case {
		BRect view;           // in the window; the rest shows the panel colour
		rgb_color colour;
	};
	// The order matters: each window filled to its edges is followed by one with a small view, in
	// opposite corners, where left-over red or green would show in the panel area.
	const Case cases[] = {
		{ BRect(0, 0, 599, 449), make_color(255, 0, 0) },
		{ BRect(0, 0, 49, 49), make_color(0, 0, 255) },
		{ BRect(0, 0, 599, 449), make_color(0, 255, 0) },
		{ BRect(550, 400, 599, 449), make_color(255, 0, 0) },
	};
	for (const Case& test : cases) {
		// Width() is right minus left, one less than the number of pixels: 599 + 1 = 600.
		SCOPED_TRACE("a view of " + std::to_string(int(test.view.Width()) + 1) + " pixels");
		BWindow* window = Open<BWindow>(frame, "One after another", B_TITLED_WINDOW, 0);
		Locked(window, [&] { window->AddChild(new Filled(test.view, test.colour)); });
		Show(window);
		testlib::Image shot = Shot();
		BPoint inside = test.view.LeftTop() + frame.LeftTop() + BPoint(10, 10);
		EXPECT_EQ(shot.At(int(inside.x), int(inside.y)), Rgb(test.colour));
		// The view's frame in screen coordinates, to compare with the points below.
		BRect drawn = test.view.OffsetByCopy(frame.left, frame.top);
		for (BPoint corner : { frame.LeftTop(), frame.RightTop(), frame.LeftBottom(),
				 frame.RightBottom() }) {
			// Moves 5 pixels inwards from the corner: (699, 549) becomes (694, 544).
			BPoint point = corner
				+ BPoint(corner.x == frame.left ? 5 : -5, corner.y == frame.top ? 5 : -5);
			// The large views contain all four points, so this checks only the small ones, at the
			// three corners they leave free.
			if (!drawn.Contains(point)) {
				EXPECT_EQ(shot.At(int(point.x), int(point.y)), Rgb(panel))
					<< point.x << "," << point.y;
			}
		}
		// Quit() must be called with the window locked, and the lock goes with the window, so
		// there is no Unlock(). Quitting before the next round makes the windows follow one
		// another instead of overlapping.
		ASSERT_TRUE(window->Lock());
		window->Quit();
		Forget(window);
	}
}

} // namespace
} // namespace window_test
