// A BMenuItem subclass that draws a 16 x 16 bitmap at ContentLocation()
// and its label after it, as the product's icon items do: the menu must
// measure the item by GetContentSize and draw the base label at the pen.
#include "MenuTestSupport.h"

#include <Bitmap.h>
#include <Font.h>
#include <MenuItem.h>
#include <PopUpMenu.h>

#include <math.h>

#include <memory>

using namespace menu_test;

namespace {

const BPoint kWhere(200, 150);
constexpr float kIconSide = 16;
constexpr float kLabelShift = 20;
const rgb_color kIconColor = {255, 0, 0, 255};

class IconItem : public BMenuItem {
public:
	IconItem(const char* label)
		:
		BMenuItem(label, nullptr),
		fIcon(BRect(0, 0, kIconSide - 1, kIconSide - 1), B_RGB32)
	{
		uint32* bits = static_cast<uint32*>(fIcon.Bits());
		for (int32 i = 0; i < fIcon.BitsLength() / 4; i++)
			bits[i] = 0xffff0000;  // opaque red, B_RGB32 as B, G, R, A bytes
	}

	BPoint Content() const { return ContentLocation(); }

protected:
	void GetContentSize(float* width, float* height) override
	{
		BMenuItem::GetContentSize(width, height);
		if (width != nullptr)
			*width += kLabelShift;
		if (height != nullptr)
			*height = fmaxf(*height, kIconSide);
	}

	void DrawContent() override
	{
		Menu()->DrawBitmap(&fIcon, ContentLocation());
		Menu()->MovePenBy(kLabelShift, 0);
		BMenuItem::DrawContent();
	}

private:
	BBitmap fIcon;
};

// Where a plain item's content starts, for comparison.
class PlainItem : public BMenuItem {
public:
	PlainItem(const char* label) : BMenuItem(label, nullptr) {}
	BPoint Content() const { return ContentLocation(); }
};

class IconItemTest : public DisplayTest {};

} // namespace

TEST_F(IconItemTest, IconWhereAskedLabelAfterItHeightFromContentSize)
{
	BPopUpMenu menu("icons");
	// Labels without descenders: their lowest dark row is the baseline.
	IconItem* icon = new IconItem("HEX");
	PlainItem* plain = new PlainItem("HEX");
	menu.AddItem(icon);
	menu.AddItem(plain);
	float width, height;
	menu.GetPreferredSize(&width, &height);

	BFont font;
	menu.GetFont(&font);
	font_height metrics;
	font.GetHeight(&metrics);
	float labelHeight = ceilf(metrics.ascent + metrics.descent + metrics.leading);
	ASSERT_LT(labelHeight, kIconSide) << "the icon must be the taller content";

	// The item grows by what the icon adds to the content height.
	EXPECT_EQ(icon->Frame().Height() - plain->Frame().Height(), kIconSide - labelHeight);
	EXPECT_EQ(icon->Frame().left, plain->Frame().left);
	EXPECT_GE(width, icon->Frame().Width()) << "the menu is as wide as its widest item";

	testlib::Image shot;
	// Read before Go(): the open menu belongs to its window's thread.
	BPoint iconAt = icon->Content() + kWhere;
	BMenuItem* chosen = RunDriven<BMenuItem*>(
		[&] {
			// The window may reach the screen once in its plain background
			// before the menu draws: wait for the icon itself.
			BRect iconArea(iconAt, iconAt + BPoint(kIconSide - 1, kIconSide - 1));
			EXPECT_TRUE(WaitForArea(iconArea, Rgb(kIconColor), &shot));
			Key("Escape");
		},
		[&] { return menu.Go(kWhere, false, true); });
	EXPECT_EQ(chosen, nullptr);
	ASSERT_FALSE(shot.Empty());

	BPoint content = icon->Content() + kWhere;
	uint32_t red = Rgb(kIconColor);
	for (int y = -1; y <= int(kIconSide); y++) {
		for (int x = -1; x <= int(kIconSide); x++) {
			bool inside = x >= 0 && y >= 0 && x < kIconSide && y < kIconSide;
			uint32_t pixel = shot.At(int(content.x) + x, int(content.y) + y);
			EXPECT_EQ(pixel == red, inside) << "icon pixel " << x << "," << y;
		}
	}

	BRect iconRow = icon->Frame().OffsetByCopy(kWhere.x, kWhere.y);
	BRect plainRow = plain->Frame().OffsetByCopy(kWhere.x, kWhere.y);
	BRect iconLabel = DarkBox(shot, iconRow.InsetByCopy(1, 1));
	BRect plainLabel = DarkBox(shot, plainRow.InsetByCopy(1, 1));
	ASSERT_TRUE(iconLabel.IsValid() && plainLabel.IsValid());
	BPoint plainContent = plain->Content() + kWhere;
	// The label starts where the pen was moved to, as far right of the
	// plain label's start as the shift.
	EXPECT_GE(iconLabel.left, content.x + kIconSide);
	EXPECT_EQ(iconLabel.left - content.x, plainLabel.left - plainContent.x + kLabelShift);
	EXPECT_EQ(iconLabel.Width(), plainLabel.Width());
	// The baseline follows the content height: lower by what the icon adds.
	EXPECT_EQ((iconLabel.bottom - content.y) - (plainLabel.bottom - plainContent.y),
		kIconSide - labelHeight);
}

TEST_F(IconItemTest, MarksTicksAndSelectionAreDrawn)
{
	BPopUpMenu menu("marks", false, false);
	PlainItem* marked = new PlainItem("I");
	PlainItem* unmarked = new PlainItem("I");
	PlainItem* selected = new PlainItem("I");
	menu.AddItem(marked);
	menu.AddItem(unmarked);
	menu.AddItem(selected);
	marked->SetMarked(true);
	float width, height;
	menu.GetPreferredSize(&width, &height);

	testlib::Image shot;
	uint32_t selection = Rgb(ui_color(B_MENU_SELECTION_BACKGROUND_COLOR));
	// Read before Go(): the open menu belongs to its window's thread.
	BRect row = selected->Frame().OffsetByCopy(kWhere.x, kWhere.y);
	RunDriven<BMenuItem*>(
		[&] {
			MoveTo(BPoint(row.right - 3, row.top + 4));
			BRect spare(row.right - 3, row.top + 2, row.right - 2, row.bottom - 2);
			EXPECT_TRUE(WaitForArea(spare, selection, &shot)) << "the selected item is not highlighted";
			Key("Escape");
		},
		[&] { return menu.Go(kWhere, false, true); });
	ASSERT_FALSE(shot.Empty());

	// The tick lives in the mark column, left of the content.
	auto markColumn = [&](BMenuItem* item, BPoint content) {
		BRect frame = item->Frame().OffsetByCopy(kWhere.x, kWhere.y);
		return BRect(frame.left + 1, frame.top + 1, content.x + kWhere.x - 2, frame.bottom - 1);
	};
	EXPECT_TRUE(DarkBox(shot, markColumn(marked, marked->Content())).IsValid());
	EXPECT_FALSE(DarkBox(shot, markColumn(unmarked, unmarked->Content())).IsValid());
	BRect unselectedRow = unmarked->Frame().OffsetByCopy(kWhere.x, kWhere.y);
	EXPECT_EQ(shot.At(int(unselectedRow.right - 3), int(unselectedRow.top + 4)),
		Rgb(ui_color(B_MENU_BACKGROUND_COLOR)));
}
