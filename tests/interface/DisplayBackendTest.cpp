/*
 * Drives the display backend against a real X server and checks the results from outside it.
 * Windows are made and drawn on through the fixture's connection. What came of it is read back
 * through the probe connection or a screenshot, and input comes from xdotool. The two connections
 * have separate request queues, so the backend's side must be synced before the probe looks. The
 * last test needs no server and runs the failing case in a forked child.
 */
#include "DisplayFixture.h"
#include "Wait.h"

#include <InterfaceDefs.h>
#include <Screen.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace display_test {
namespace {

// Returns the property's raw bytes whatever its type, at most 4096 units of 32 bits. A property
// that is not set gives an empty string.
std::string Property(Window window, const char* name, Atom* type = nullptr)
{
	Atom actual;
	int format;
	unsigned long count, remaining;
	unsigned char* data = nullptr;
	XGetWindowProperty(ProbeDisplay(), window, XInternAtom(ProbeDisplay(), name, False), 0,
		4096, False, AnyPropertyType, &actual, &format, &count, &remaining, &data);
	if (type != nullptr)
		*type = actual;
	std::string result;
	if (data != nullptr) {
		// Xlib hands out format 32 items as C longs, not as 4-byte values. Where a long has 8
		// bytes, one atom therefore takes 8 bytes here.
		result.assign(reinterpret_cast<char*>(data), count * (format == 32 ? sizeof(long) : format / 8));
		XFree(data);
	}
	return result;
}

// Expects the bytes as Property returns them for format 32, one long for each atom. An empty list
// simply gives false.
bool HasAtom(const std::string& list, const char* name)
{
	Atom wanted = XInternAtom(ProbeDisplay(), name, False);
	const long* atoms = reinterpret_cast<const long*>(list.data());
	for (size_t i = 0; i < list.size() / sizeof(long); i++) {
		if (Atom(atoms[i]) == wanted)
			return true;
	}
	return false;
}

// Screenshot pixels are compared as 0xRRGGBB, with no alpha.
constexpr uint32_t kWhite = 0xffffff, kRed = 0xff0000, kBlue = 0x0000ff, kBlack = 0x000000;

class Backend : public DisplayTest {
protected:
	// A white window to draw into at `frame`.
	DisplayWindow* Canvas(BRect frame)
	{
		WindowSpec spec;
		spec.frame = frame;
		spec.title = "canvas";
		DisplayWindow* window = MakeWindow(spec);
		ShowAndWait(window);
		Painter& painter = window->GetPainter();
		painter.SetHighColor({ 255, 255, 255, 255 });
		// The painter works in window coordinates, so the fill starts at 0, 0 wherever the frame
		// is. Both edges of a BRect count: a frame from 0 to 99 has a Width() of 99 and covers 100
		// pixels.
		painter.FillRect(BRect(0, 0, frame.Width(), frame.Height()));
		return window;
	}

	// At() on the result takes screen coordinates. The tests can use window coordinates for it
	// only because their canvases start at (0, 0).
	testlib::Image Shot(DisplayWindow* window)
	{
		// The drawing has to reach the server and be carried out before the screenshot, or the
		// picture could lack the last strokes.
		window->FlushAll();
		fConnection->Sync();
		return testlib::Screenshot();
	}
};

TEST_F(Backend, WindowAppearsWithItsFrameTitleAndClass)
{
	WindowSpec spec;
	spec.frame = BRect(100, 120, 299, 169);
	// The literal is split because a hex escape takes in every hex digit after it: "\xbcf" would
	// swallow the f.
	spec.title = "Pr\xc3\xbc" "fung \xe2\x9c\x93";
	spec.signature = "application/x-vnd.Nook-Wrangler";
	DisplayWindow* window = MakeWindow(spec);
	ShowAndWait(window);

	XWindowAttributes attributes;
	ASSERT_TRUE(XGetWindowAttributes(ProbeDisplay(), Window(window->Id()), &attributes));
	// The attributes are relative to the parent window, so they match the frame only while the
	// window sits directly on the root. The size counts both edges: 100 to 299 is 200 pixels, 120
	// to 169 is 50.
	EXPECT_EQ(attributes.x, 100);
	EXPECT_EQ(attributes.y, 120);
	EXPECT_EQ(attributes.width, 200);
	EXPECT_EQ(attributes.height, 50);
	EXPECT_EQ(window->Frame(), spec.frame);

	Atom type;
	EXPECT_EQ(Property(Window(window->Id()), "_NET_WM_NAME", &type), spec.title);
	EXPECT_EQ(type, XInternAtom(ProbeDisplay(), "UTF8_STRING", False));
	// WM_CLASS is two strings, each ended by a null: the signature's part after the slash, then
	// all of it. The length is given because the constructor would otherwise stop at the first
	// null: 19 + 1 + 31 + 1 = 52.
	EXPECT_EQ(Property(Window(window->Id()), "WM_CLASS"),
		std::string("x-vnd.Nook-Wrangler\0application/x-vnd.Nook-Wrangler\0", 52));
	EXPECT_TRUE(HasAtom(Property(Window(window->Id()), "WM_PROTOCOLS"), "WM_DELETE_WINDOW"));
	std::string aware = Property(Window(window->Id()), "XdndAware");
	ASSERT_EQ(aware.size(), sizeof(long));
	EXPECT_EQ(*reinterpret_cast<const long*>(aware.data()), 5);

	window->SetTitle("Plain");
	fConnection->Sync();
	EXPECT_EQ(Property(Window(window->Id()), "WM_NAME", &type), "Plain");
	EXPECT_EQ(type, XA_STRING);
}

TEST_F(Backend, ModalFixedSizeWindowTellsTheWindowManager)
{
	WindowSpec ownerSpec;
	ownerSpec.frame = BRect(10, 10, 109, 109);
	DisplayWindow* owner = MakeWindow(ownerSpec);
	WindowSpec spec;
	spec.frame = BRect(20, 20, 119, 79);
	spec.kind = WindowSpec::kModal;
	spec.resizable = false;
	spec.closable = false;
	spec.owner = owner->Id();
	DisplayWindow* modal = MakeWindow(spec);
	// Neither window is shown, so the hints must already be set by creating it.
	fConnection->Sync();
	Window id = Window(modal->Id());

	EXPECT_TRUE(HasAtom(Property(id, "_NET_WM_STATE"), "_NET_WM_STATE_MODAL"));
	EXPECT_TRUE(HasAtom(Property(id, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG"));
	Window transientFor = None;
	ASSERT_TRUE(XGetTransientForHint(ProbeDisplay(), id, &transientFor));
	EXPECT_EQ(transientFor, Window(owner->Id()));
	XSizeHints hints;
	long supplied;
	ASSERT_TRUE(XGetWMNormalHints(ProbeDisplay(), id, &hints, &supplied));
	// The flags say which fields were filled in, so they come before the sizes. A fixed size is
	// told as equal minimum and maximum: 20 to 119 is 100 wide, 20 to 79 is 60 high.
	ASSERT_TRUE(hints.flags & PMinSize);
	ASSERT_TRUE(hints.flags & PMaxSize);
	EXPECT_EQ(hints.min_width, 100);
	EXPECT_EQ(hints.max_width, 100);
	EXPECT_EQ(hints.min_height, 60);
	EXPECT_EQ(hints.max_height, 60);
	std::string motif = Property(id, "_MOTIF_WM_HINTS");
	ASSERT_EQ(motif.size(), 5 * sizeof(long));
	// The second of the five longs holds the allowed functions, where 2 is resize, 4 is move and
	// 32 is close.
	long functions = reinterpret_cast<const long*>(motif.data())[1];
	EXPECT_EQ(functions & 32, 0) << "close offered";
	EXPECT_EQ(functions & 2, 0) << "resize offered";
	EXPECT_NE(functions & 4, 0) << "move not offered";
}

TEST_F(Backend, RectsAndLinesLightExactPixels)
{
	BRect frame(0, 0, 99, 79);
	DisplayWindow* window = Canvas(frame);
	Painter& painter = window->GetPainter();
	painter.SetHighColor({ 255, 0, 0, 255 });
	painter.FillRect(BRect(10, 10, 25, 25));
	painter.SetHighColor({ 0, 0, 255, 255 });
	painter.StrokeLine(BPoint(30, 5), BPoint(40, 5));
	painter.StrokeLine(BPoint(50, 2), BPoint(50, 6));
	painter.StrokeRect(BRect(60, 10, 70, 20));
	testlib::Image shot = Shot(window);
	ASSERT_FALSE(shot.Empty());

	// The scan goes two pixels beyond the 16 x 16 square on each side, so a fill one pixel too
	// large fails too.
	for (int y = 8; y <= 27; y++) {
		for (int x = 8; x <= 27; x++) {
			bool inside = x >= 10 && x <= 25 && y >= 10 && y <= 25;
			ASSERT_EQ(shot.At(x, y), inside ? kRed : kWhite) << x << "," << y;
		}
	}
	// Both end points belong to a line, which makes 11 blue pixels from 30 to 40. The rows above
	// and below must stay pure white, which a line smeared over two rows would break.
	for (int x = 28; x <= 42; x++) {
		EXPECT_EQ(shot.At(x, 5), x >= 30 && x <= 40 ? kBlue : kWhite) << x;
		EXPECT_EQ(shot.At(x, 4), kWhite) << x;
		EXPECT_EQ(shot.At(x, 6), kWhite) << x;
	}
	for (int y = 0; y <= 8; y++)
		EXPECT_EQ(shot.At(50, y), y >= 2 && y <= 6 ? kBlue : kWhite) << y;
	// The outline is one pixel thick and lies on the rect's own edges. Its inside and the ring
	// around it stay white.
	for (int x = 59; x <= 71; x++) {
		for (int y = 9; y <= 21; y++) {
			bool edge = (x == 60 || x == 70) && y >= 10 && y <= 20;
			edge = edge || ((y == 10 || y == 20) && x >= 60 && x <= 70);
			ASSERT_EQ(shot.At(x, y), edge ? kBlue : kWhite) << x << "," << y;
		}
	}
}

TEST_F(Backend, ClippingAndOriginConfineDrawing)
{
	DisplayWindow* window = Canvas(BRect(0, 0, 59, 59));
	Painter& painter = window->GetPainter();
	painter.PushState();
	painter.SetOrigin(BPoint(20, 20));
	// The clip is given in the moved coordinates, so 0 to 9 becomes 20 to 29 in the window. The
	// fill below reaches from 0 to 59 there, and only the clip holds it back.
	painter.ClipToRect(BRect(0, 0, 9, 9));
	painter.SetHighColor({ 255, 0, 0, 255 });
	painter.FillRect(BRect(-20, -20, 39, 39));
	painter.PopState();
	painter.SetHighColor({ 0, 0, 0, 255 });
	// Drawn after PopState to show that both origin and clip are restored. With the old origin
	// this pixel would land at (20, 20).
	painter.FillRect(BRect(0, 0, 0, 0));
	testlib::Image shot = Shot(window);
	// Row 0 and column 0 are left out because the black pixel lies at their corner; it is checked
	// on its own below.
	for (int y = 1; y < 60; y++) {
		for (int x = 1; x < 60; x++) {
			bool inside = x >= 20 && x <= 29 && y >= 20 && y <= 29;
			ASSERT_EQ(shot.At(x, y), inside ? kRed : kWhite) << x << "," << y;
		}
	}
	EXPECT_EQ(shot.At(0, 0), kBlack);
}

TEST_F(Backend, IconsDrawOverOrCopyTheirTransparentPixels)
{
	DisplayWindow* window = Canvas(BRect(0, 0, 59, 29));
	const uint8 T = B_TRANSPARENT_MAGIC_CMAP8;
	BScreen screen;
	uint8 red = screen.IndexForColor(255, 0, 0), blue = screen.IndexForColor(0, 0, 255);
	// 3 x 2 with rows padded to 4.
	const uint8 icon[] = { red, T, blue, 0, T, red, T, 0 };
	PixelBuffer pixels{ icon, 4, 3, 2, B_CMAP8 };
	Painter& painter = window->GetPainter();
	painter.SetHighColor({ 0, 255, 0, 255 });
	painter.FillRect(BRect(0, 0, 59, 29));
	// Black is what transparent pixels must become in copy mode, while in over mode the green
	// below stays. The two colours tell the modes apart.
	painter.SetLowColor({ 0, 0, 0, 255 });
	painter.SetDrawingMode(B_OP_OVER);
	painter.DrawPixels(pixels, BRect(0, 0, 2, 1), BRect(10, 10, 12, 11));
	painter.SetDrawingMode(B_OP_COPY);
	painter.DrawPixels(pixels, BRect(0, 0, 2, 1), BRect(20, 10, 22, 11));
	// Twice the size: each pixel becomes 2 x 2.
	painter.DrawPixels(pixels, BRect(0, 0, 2, 1), BRect(30, 10, 35, 13));
	testlib::Image shot = Shot(window);

	const uint32_t kGreen = 0x00ff00;
	uint32_t over[2][3] = { { kRed, kGreen, kBlue }, { kGreen, kRed, kGreen } };
	uint32_t copy[2][3] = { { kRed, kBlack, kBlue }, { kBlack, kRed, kBlack } };
	for (int y = 0; y < 2; y++) {
		for (int x = 0; x < 3; x++) {
			EXPECT_EQ(shot.At(10 + x, 10 + y), over[y][x]) << x << "," << y;
			EXPECT_EQ(shot.At(20 + x, 10 + y), copy[y][x]) << x << "," << y;
		}
	}
	// Halving the offset finds the source pixel: screen (33, 12) is offset (3, 2), so copy[1][1],
	// which is red.
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 6; x++)
			EXPECT_EQ(shot.At(30 + x, 10 + y), copy[y / 2][x / 2]) << x << "," << y;
	}
	// Just right of the icons, where the padding byte of each row would show if it were drawn.
	EXPECT_EQ(shot.At(13, 10), kGreen);
	EXPECT_EQ(shot.At(36, 10), kGreen);
}

TEST_F(Backend, StringsSitOnTheirBaselineAndMeasureWhatTheyDraw)
{
	DisplayWindow* window = Canvas(BRect(0, 0, 199, 59));
	FontDescription font;
	font.size = 20;
	Painter& painter = window->GetPainter();
	painter.SetFont(font);
	painter.SetHighColor({ 0, 0, 0, 255 });
	float escapement = painter.DrawString("HELLO", BPoint(10, 30));
	float width = MeasureString(font, "HELLO");
	EXPECT_EQ(escapement, width);
	EXPECT_GT(width, 40);
	testlib::Image shot = Shot(window);

	// The starting values lie outside the window, so the first dark pixel replaces them all. If
	// nothing was drawn, bottom stays -1 and the check below fails.
	int left = 1000, right = -1, top = 1000, bottom = -1;
	for (int y = 0; y < 60; y++) {
		for (int x = 0; x < 200; x++) {
			// The text is black on white, so one channel is enough. Pale edge pixels from
			// smoothing do not count as ink.
			if ((shot.At(x, y) & 0xff) < 128) {
				left = std::min(left, x);
				right = std::max(right, x);
				top = std::min(top, y);
				bottom = std::max(bottom, y);
			}
		}
	}
	// These capitals have nothing below the baseline, so their lowest ink is on the baseline's own
	// row.
	EXPECT_EQ(bottom, 30);
	EXPECT_GE(left, 10);
	EXPECT_LE(left, 13);
	EXPECT_LE(right, 10 + int(width));
	EXPECT_GE(right, 10 + int(width) - 5);
	FontMetrics metrics = MeasureFont(font);
	EXPECT_GE(metrics.ascent, float(30 - top));
	EXPECT_GT(metrics.descent, 0);

	FontDescription bold = font;
	bold.bold = true;
	EXPECT_GT(MeasureString(bold, "HELLO"), width);
	EXPECT_GT(MeasureString(font, "HELLO WORLD"), width);
	EXPECT_EQ(MeasureString(font, ""), 0);
}

TEST_F(Backend, ClicksArriveWithWindowAndScreenPoints)
{
	WindowSpec spec;
	spec.frame = BRect(200, 200, 399, 299);
	DisplayWindow* window = MakeWindow(spec);
	ShowAndWait(window);
	ASSERT_EQ(testlib::Xdotool("mousemove 250 230 click --repeat 2 --delay 40 1"), 0);

	std::vector<DisplayEvent> presses, releases;
	// Ends at the second release, by which time both presses have been read. A timeout shows up in
	// the size checks below.
	Pump({ fConnection.get() }, [&](DisplayConnection*, const DisplayEvent& event) {
		if (event.type == DisplayEvent::kMouseDown)
			presses.push_back(event);
		if (event.type == DisplayEvent::kMouseUp)
			releases.push_back(event);
		return releases.size() == 2;
	});
	ASSERT_EQ(presses.size(), 2u);
	ASSERT_EQ(releases.size(), 2u);
	for (const DisplayEvent& press : presses) {
		EXPECT_EQ(press.window, window->Id());
		// The window's corner is at (200, 200), so screen (250, 230) is (50, 30) inside it.
		EXPECT_EQ(press.where, BPoint(50, 30));
		EXPECT_EQ(press.screenWhere, BPoint(250, 230));
		EXPECT_EQ(press.buttons, uint32(B_PRIMARY_MOUSE_BUTTON));
	}
	EXPECT_EQ(presses[0].clicks, 1);
	EXPECT_EQ(presses[1].clicks, 2);
	// A release reports the buttons still held after it, here none.
	EXPECT_EQ(releases[0].buttons, 0u);

	ASSERT_EQ(testlib::Xdotool("mousemove 260 240 click 3"), 0);
	DisplayEvent right;
	ASSERT_TRUE(WaitFor([](const DisplayEvent& e) { return e.type == DisplayEvent::kMouseDown; },
		&right));
	EXPECT_EQ(right.buttons, uint32(B_SECONDARY_MOUSE_BUTTON));
	// Another button starts a new count, even right after a double click.
	EXPECT_EQ(right.clicks, 1);
}

TEST_F(Backend, KeysBecomeBeOSBytesAndModifiers)
{
	WindowSpec spec;
	spec.frame = BRect(200, 200, 299, 249);
	DisplayWindow* window = MakeWindow(spec);
	ShowAndWait(window);
	// The test sets the focus itself, so that the keys go to this window. X refuses focus to a
	// window that is not viewable, hence ShowAndWait first.
	XSetInputFocus(ProbeDisplay(), Window(window->Id()), RevertToParent, CurrentTime);
	XSync(ProbeDisplay(), False);

	struct Case {
		const char* key;
		std::string bytes;
		uint32 modifiers;
		int32 rawKey;  // 0: not checked
	} cases[] = {
		{ "Escape", "\x1b", 0, 0 },
		{ "Return", "\n", 0, 0 },
		{ "KP_Enter", "\n", 0, 0 },
		{ "Left", "\x1c", 0, 0 },
		{ "Right", "\x1d", 0, 0 },
		{ "Up", "\x1e", 0, 0 },
		{ "Down", "\x1f", 0, 0 },
		{ "BackSpace", "\x08", 0, 0 },
		{ "Delete", "\x7f", 0, 0 },
		{ "a", "a", 0, 0 },
		{ "shift+a", "A", B_SHIFT_KEY, 0 },
		{ "ctrl+a", "\x01", B_CONTROL_KEY, 0 },
		{ "alt+x", "x", B_COMMAND_KEY, 0 },
		{ "F2", "\x10", 0, B_F2_KEY },
	};
	for (const Case& c : cases) {
		ASSERT_EQ(testlib::Xdotool(std::string("key ") + c.key), 0) << c.key;
		DisplayEvent key;
		// This takes the first key down event, so a modifier's own press must not arrive as one:
		// for "shift+a" the first must already carry "A".
		ASSERT_TRUE(WaitFor([](const DisplayEvent& e) { return e.type == DisplayEvent::kKeyDown; },
			&key)) << c.key;
		EXPECT_EQ(key.bytes, c.bytes) << c.key;
		// The mask keeps other modifier bits, such as those of lock keys, out of the comparison.
		EXPECT_EQ(key.modifiers & (B_SHIFT_KEY | B_CONTROL_KEY | B_COMMAND_KEY), c.modifiers)
			<< c.key;
		// Function keys share the byte 0x10, so only the raw key tells F2 from the others.
		if (c.rawKey != 0) {
			EXPECT_EQ(key.rawKey, c.rawKey) << c.key;
		}
		EXPECT_EQ(key.window, window->Id());
	}
}

TEST_F(Backend, WindowManagerRequestsAndMovesBecomeEvents)
{
	WindowSpec spec;
	spec.frame = BRect(50, 60, 149, 109);
	DisplayWindow* window = MakeWindow(spec);
	ShowAndWait(window);

	XMoveResizeWindow(ProbeDisplay(), Window(window->Id()), 70, 80, 120, 40);
	XSync(ProbeDisplay(), False);
	DisplayEvent moved;
	// Frame events with another left edge, such as one from showing the window, are passed over. X
	// gives a size in pixels and BRect the last pixel: 70 + 120 - 1 = 189 and 80 + 40 - 1 = 119.
	ASSERT_TRUE(WaitFor([](const DisplayEvent& e) {
		return e.type == DisplayEvent::kFrameChanged && e.rect.left == 70; }, &moved));
	EXPECT_EQ(moved.rect, BRect(70, 80, 189, 119));
	EXPECT_EQ(window->Frame(), BRect(70, 80, 189, 119));

	XEvent close = {};
	close.xclient.type = ClientMessage;
	close.xclient.window = Window(window->Id());
	close.xclient.message_type = XInternAtom(ProbeDisplay(), "WM_PROTOCOLS", False);
	close.xclient.format = 32;
	close.xclient.data.l[0] = long(XInternAtom(ProbeDisplay(), "WM_DELETE_WINDOW", False));
	// With an empty event mask the server sends the event to the client that created the window,
	// which is the backend's connection.
	XSendEvent(ProbeDisplay(), Window(window->Id()), False, NoEventMask, &close);
	XSync(ProbeDisplay(), False);
	DisplayEvent request;
	ASSERT_TRUE(WaitFor([](const DisplayEvent& e) {
		return e.type == DisplayEvent::kCloseRequested; }, &request));
	EXPECT_EQ(request.window, window->Id());

	// Sizes here are one less than the pixel count, so 59 x 29 gives 60 x 30 pixels. The test
	// pumps no events before it asks for Frame().
	window->ResizeTo(59, 29);
	window->MoveTo(BPoint(5, 6));
	fConnection->Sync();
	XWindowAttributes attributes;
	ASSERT_TRUE(XGetWindowAttributes(ProbeDisplay(), Window(window->Id()), &attributes));
	EXPECT_EQ(attributes.width, 60);
	EXPECT_EQ(attributes.height, 30);
	EXPECT_EQ(window->Frame(), BRect(5, 6, 64, 35));
}

TEST_F(Backend, PopUpWithGrabSeesClicksOutsideIt)
{
	WindowSpec spec;
	spec.frame = BRect(100, 100, 179, 159);
	spec.kind = WindowSpec::kPopUp;
	DisplayWindow* menu = MakeWindow(spec);
	ShowAndWait(menu);
	XWindowAttributes attributes;
	ASSERT_TRUE(XGetWindowAttributes(ProbeDisplay(), Window(menu->Id()), &attributes));
	EXPECT_TRUE(attributes.override_redirect);
	// X grants a pointer grab only on a viewable window, so the menu has to be on screen by now.
	ASSERT_EQ(menu->GrabInput(), B_OK);

	ASSERT_EQ(testlib::Xdotool("mousemove 900 700 click 1"), 0);
	DisplayEvent outside;
	ASSERT_TRUE(WaitFor([](const DisplayEvent& e) { return e.type == DisplayEvent::kMouseDown; },
		&outside));
	// The point is far outside the menu, and the click is reported to it only because of the grab.
	EXPECT_EQ(outside.window, menu->Id());
	EXPECT_EQ(outside.screenWhere, BPoint(900, 700));
	EXPECT_FALSE(menu->Frame().Contains(outside.screenWhere));
	menu->ReleaseInput();
}

TEST_F(Backend, ScreenIsTheServersScreen)
{
	BScreen screen;
	EXPECT_TRUE(screen.IsValid());
	EXPECT_EQ(screen.Frame(), BRect(0, 0, 1023, 767));
	EXPECT_EQ(screen.ColorSpace(), B_RGB32);
	EXPECT_EQ(beep(), B_OK);
}

// In a child, so that the once-only message is the child's first.
TEST(NoDisplay, OpeningFailsWithOneLineAndNothingCrashes)
{
	int errors[2];
	ASSERT_EQ(pipe(errors), 0);
	pid_t child = fork();
	if (child == 0) {
		setenv("DISPLAY", ":9876", 1);
		dup2(errors[1], STDERR_FILENO);
		status_t first = B_OK, second = B_OK;
		// The second attempt runs only if the first failed, and must fail again without another
		// message.
		bool failed = OpenDisplayConnection(&first) == nullptr
			&& OpenDisplayConnection(&second) == nullptr;
		BScreen screen;
		bool ok = failed && first == B_ERROR && second == B_ERROR && !screen.IsValid()
			&& screen.Frame() == BRect(0, 0, -1, -1) && beep() != B_OK;
		// _exit keeps the child from running on into the rest of the test program and its exit
		// handlers.
		_exit(ok ? 0 : 1);
	}
	// While the parent holds its own copy of the write end, read would never report the end of the
	// output.
	close(errors[1]);
	std::string output;
	char buffer[256];
	ssize_t count;
	auto deadline = std::chrono::steady_clock::now() + testlib::kWaitTimeout;
	while (testlib::ReadableBy(errors[0], deadline)
		&& (count = read(errors[0], buffer, sizeof(buffer))) > 0)
		output.append(buffer, count);
	close(errors[0]);
	int status = 0;
	EXPECT_TRUE(testlib::ReapWithin(child, &status)) << "the child without a display hung";
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	// Exactly one line, although two openings, the screen and the beep all went without a display.
	EXPECT_EQ(output, "cannot open display :9876\n");
}

} // namespace
} // namespace display_test
