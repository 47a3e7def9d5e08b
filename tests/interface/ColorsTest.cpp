/*
 * Checks tint_color on one grey with no, partial and full tints, and ui_color on a few standard
 * interface colours. The tint table compares whole rgb_color values, so a changed alpha fails as
 * well as a wrong channel.
 */
#include <InterfaceDefs.h>

#include <gtest/gtest.h>

namespace {

TEST(Colors, TintsLightenAndDarkenByTheirAmount)
{
	rgb_color grey = { 216, 216, 216, 255 };
	struct Case {
		float tint;
		uint8 expected;
	} cases[] = {
		{ B_NO_TINT, 216 },
		{ B_LIGHTEN_MAX_TINT, 255 },
		{ B_DARKEN_MAX_TINT, 0 },
		{ B_DARKEN_1_TINT, 184 },
		{ B_DARKEN_2_TINT, 152 },
		{ B_LIGHTEN_1_TINT, 232 },
	};
	for (const Case& c : cases) {
		rgb_color tinted = tint_color(grey, c.tint);
		EXPECT_EQ(tinted, (rgb_color{ c.expected, c.expected, c.expected, 255 }))
			<< "tint " << c.tint << " gave " << int(tinted.red);
	}
	// An alpha other than 255 shows that tinting carries it through.
	rgb_color half = tint_color({ 100, 0, 200, 77 }, B_DARKEN_MAX_TINT);
	EXPECT_EQ(half.alpha, 77);
}

TEST(Colors, TheGreyLook)
{
	EXPECT_EQ(ui_color(B_PANEL_BACKGROUND_COLOR), (rgb_color{ 216, 216, 216, 255 }));
	EXPECT_EQ(ui_color(B_MENU_BACKGROUND_COLOR), (rgb_color{ 216, 216, 216, 255 }));
	EXPECT_EQ(ui_color(B_MENU_ITEM_TEXT_COLOR), (rgb_color{ 0, 0, 0, 255 }));
	rgb_color selection = ui_color(B_MENU_SELECTION_BACKGROUND_COLOR);
	EXPECT_LT(selection.red, 216);
	// A number cast to the enum must give opaque black.
	EXPECT_EQ(ui_color(color_which(999)), (rgb_color{ 0, 0, 0, 255 }));
}

} // namespace
