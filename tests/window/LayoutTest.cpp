// Resizing modes, conversions and the view tree, without the screen's help
// except for the window's own frame.
#include "WindowFixture.h"

#include <Box.h>

namespace window_test {
namespace {

TEST(ResizingModes, HaveTheValuesProgramsRelyOn)
{
	// Horizontal and vertical rules sit in separate hex digits, so they combine with OR:
	// left-right is 0x0204 and top is 0x1010, together 0x1214.
	EXPECT_EQ(uint32(B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP), 0x1214u);
	EXPECT_EQ(uint32(B_FOLLOW_ALL_SIDES), 0x1234u);
	EXPECT_EQ(uint32(B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP), 0x2c000000u);
	EXPECT_EQ(uint32(B_NAVIGABLE), 0x02000000u);
	EXPECT_EQ(uint32(B_NOT_RESIZABLE | B_NOT_ZOOMABLE), 0x42u);
}

struct ModeCase {
	const char* name;
	uint32 mode;
	BRect after;   // the child's frame after the window grows by (40, 20)
};

TEST_F(WindowTest, ChildrenFollowTheirResizingModes)
{
	// BRect edges are inclusive, so this is 40 by 20 pixels. With growth of (40, 20), a child
	// following right and bottom moves by the full amount to (50, 30), and a centred one by half
	// of it to (30, 20).
	const BRect start(10, 10, 49, 29);
	const ModeCase cases[] = {
		{"none", B_FOLLOW_NONE, start},
		{"left top", B_FOLLOW_LEFT | B_FOLLOW_TOP, start},
		{"all sides", B_FOLLOW_ALL_SIDES, BRect(10, 10, 89, 49)},
		{"left right, top", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 10, 89, 29)},
		{"right bottom", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(50, 30, 89, 49)},
		{"top bottom", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, BRect(10, 10, 49, 49)},
		{"centred", B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(30, 20, 69, 39)},
	};
	// Keeps the last size FrameResized reported. The starting (-1, -1) cannot come from a real
	// resize here, so it means the hook was never called.
	struct Sized : BView {
		Sized(BRect frame, const char* name, uint32 mode)
			: BView(frame, name, mode, B_FRAME_EVENTS) {}
		void FrameResized(float width, float height) override { size = BPoint(width, height); }
		BPoint size = BPoint(-1, -1);
	};
	BWindow* window = Open<BWindow>(BRect(50, 600, 149, 649), "Modes", B_TITLED_WINDOW, 0);
	std::vector<Sized*> views;
	Locked(window, [&] {
		// Views are added in the order of the cases, and the checks below pair them by index.
		// Views 0 ("none") and 2 ("all sides") are also named by number, so a case inserted before
		// them shifts those checks.
		for (const ModeCase& test : cases) {
			views.push_back(new Sized(start, test.name, test.mode));
			window->AddChild(views.back());
		}
		// A grandchild follows its parent's change, not the window's.
		views[2]->AddChild(new BView(BRect(0, 0, 9, 9), "grandchild", B_FOLLOW_ALL_SIDES, 0));
	});
	Show(window);
	Locked(window, [&] {
		window->ResizeBy(40, 20);
		// The window was 100 by 50 pixels with bounds (0, 0, 99, 49), and the growth is added to
		// the right and bottom edges.
		EXPECT_EQ(window->Bounds(), BRect(0, 0, 139, 69));
		for (size_t i = 0; i < views.size(); i++) {
			EXPECT_EQ(views[i]->Frame(), cases[i].after) << cases[i].name;
		}
		// The parent grew by (40, 20) as well, so the grandchild's right and bottom edges go from
		// 9 and 9 to 49 and 29.
		EXPECT_EQ(views[2]->FindView("grandchild")->Frame(), BRect(0, 0, 49, 29));
		// Width and height are differences between edges, not pixel counts: 89 - 10 = 79 and 49 -
		// 10 = 39.
		EXPECT_EQ(views[2]->size, BPoint(79, 39)) << "FrameResized with B_FRAME_EVENTS";
		EXPECT_EQ(views[0]->size, BPoint(-1, -1)) << "not resized, not told";
	});
	// The probe is a separate X connection, so the window's own requests must have reached the
	// server before the probe asks for the size.
	Settle(window);
	XWindowAttributes attributes;
	ASSERT_TRUE(XGetWindowAttributes(Probe(), XWindowOf(window), &attributes));
	// X counts pixels where BRect gives the last coordinate, hence 139 + 1 and 69 + 1.
	EXPECT_EQ(attributes.width, 140);
	EXPECT_EQ(attributes.height, 70);
}

TEST_F(WindowTest, TreeAndConversions)
{
	BWindow* window = Open<BWindow>(BRect(100, 50, 299, 249), "Tree", B_TITLED_WINDOW, 0);
	BView* outer = new BView(BRect(10, 20, 109, 119), "outer", B_FOLLOW_NONE, 0);
	BView* inner = new BView(BRect(5, 6, 25, 26), "inner", B_FOLLOW_NONE, 0);
	BView* sibling = new BView(BRect(150, 150, 160, 160), "sibling", B_FOLLOW_NONE, 0);
	outer->AddChild(inner);
	EXPECT_EQ(inner->Window(), nullptr);
	// Adds the left top corner of each view on the way up: 1 + 5 + 10 = 16 and 1 + 6 + 20 = 27.
	EXPECT_EQ(inner->ConvertToScreen(BPoint(1, 1)), BPoint(16, 27)) << "no window: parents only";
	Locked(window, [&] {
		window->AddChild(outer);
		window->AddChild(sibling);
		EXPECT_EQ(inner->Window(), window);
		EXPECT_EQ(outer->Parent(), nullptr) << "the window's own top view is not shown";
		EXPECT_EQ(inner->Parent(), outer);
		EXPECT_EQ(window->CountChildren(), 2);
		EXPECT_EQ(window->ChildAt(1), sibling);
		EXPECT_EQ(outer->NextSibling(), sibling);
		EXPECT_EQ(window->FindView("inner"), inner);
		EXPECT_EQ(window->FindView("nothing"), nullptr);
		// In window coordinates inner covers (15, 26) to (35, 46). The first point falls inside
		// it, the second only inside outer, so the deepest view at a point is the one found.
		EXPECT_EQ(window->FindView(BPoint(16, 27)), inner);
		EXPECT_EQ(window->FindView(BPoint(12, 22)), outer);
		// The same sum as before the window was there, plus the window's corner: 16 + 100 and 27 +
		// 50.
		EXPECT_EQ(inner->ConvertToScreen(BPoint(1, 1)), BPoint(116, 77));
		EXPECT_EQ(inner->ConvertFromScreen(BPoint(116, 77)), BPoint(1, 1));
		EXPECT_EQ(inner->ConvertToScreen(BRect(0, 0, 2, 2)), BRect(115, 76, 117, 78));
		EXPECT_EQ(inner->ConvertToParent(BPoint(0, 0)), BPoint(5, 6));
		EXPECT_EQ(outer->ConvertFromParent(BRect(10, 20, 11, 21)), BRect(0, 0, 1, 1));

		inner->Hide();
		EXPECT_TRUE(inner->IsHidden());
		EXPECT_EQ(window->FindView(BPoint(16, 27)), outer) << "hidden views take no points";
		inner->Show();
		EXPECT_TRUE(outer->RemoveChild(inner));
		EXPECT_EQ(inner->Window(), nullptr);
		EXPECT_EQ(outer->CountChildren(), 0);
	});
	// A removed view belongs to the caller again, so quitting the window will not delete it.
	delete inner;
}

TEST_F(WindowTest, AttachAndDetachHooksRunInOrder)
{
	// Static because the member functions of a local struct cannot use the automatic variables of
	// the function around it. It outlives the test, so it is cleared for a repeated run.
	static std::vector<std::string> calls;
	calls.clear();
	struct Hooked : BView {
		Hooked(const char* name) : BView(BRect(0, 0, 9, 9), name, B_FOLLOW_NONE, 0) {}
		void AttachedToWindow() override { calls.push_back(std::string("attached ") + Name()); }
		void AllAttached() override { calls.push_back(std::string("all attached ") + Name()); }
		void DetachedFromWindow() override { calls.push_back(std::string("detached ") + Name()); }
	};
	BWindow* window = Open<BWindow>(BRect(10, 10, 50, 50), "Hooks", B_TITLED_WINDOW, 0);
	Hooked* parent = new Hooked("parent");
	// The child joins while the parent has no window, so no hook runs until the parent itself is
	// added.
	parent->AddChild(new Hooked("child"));
	Locked(window, [&] {
		window->AddChild(parent);
		window->RemoveChild(parent);
	});
	// AttachedToWindow goes from parent to child. AllAttached and DetachedFromWindow go from child
	// to parent, so a parent hears them after its children.
	EXPECT_EQ(calls, (std::vector<std::string>{"attached parent", "attached child",
		"all attached child", "all attached parent", "detached child", "detached parent"}));
	delete parent;
}

} // namespace
} // namespace window_test
