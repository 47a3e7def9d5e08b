// The interface colours of the grey look, and tinting.
#include <InterfaceDefs.h>

#include <math.h>

// Looks up the interface colour for a role and shifts colours toward white or black. ui_color
// searches a constant table; tint_color sends red, green and blue through TintChannel, each on its
// own, and keeps alpha. A tint of 1 changes nothing, 0 gives white and 2 gives black.
const float B_LIGHTEN_MAX_TINT = 0.0f;
const float B_LIGHTEN_2_TINT = 0.385f;
const float B_LIGHTEN_1_TINT = 0.590f;
const float B_NO_TINT = 1.0f;
const float B_DARKEN_1_TINT = 1.147f;
const float B_DARKEN_2_TINT = 1.295f;
const float B_DARKEN_3_TINT = 1.407f;
const float B_DARKEN_4_TINT = 1.555f;
const float B_DARKEN_MAX_TINT = 2.0f;
const float B_DISABLED_LABEL_TINT = B_DARKEN_3_TINT;
const float B_HIGHLIGHT_BACKGROUND_TINT = B_DARKEN_2_TINT;
const float B_DISABLED_MARK_TINT = B_LIGHTEN_2_TINT;

namespace {

struct UiColor {
	color_which which;
	rgb_color color;
};

// ui_color returns the first match, so the order would matter only for a role listed twice.
constexpr UiColor kUiColors[] = {
	{ B_PANEL_BACKGROUND_COLOR, { 216, 216, 216, 255 } },
	{ B_MENU_BACKGROUND_COLOR, { 216, 216, 216, 255 } },
	{ B_WINDOW_TAB_COLOR, { 255, 203, 0, 255 } },
	{ B_KEYBOARD_NAVIGATION_COLOR, { 0, 0, 229, 255 } },
	{ B_DESKTOP_COLOR, { 51, 102, 152, 255 } },
	{ B_MENU_SELECTION_BACKGROUND_COLOR, { 152, 152, 152, 255 } },
	{ B_MENU_ITEM_TEXT_COLOR, { 0, 0, 0, 255 } },
	{ B_MENU_SELECTED_ITEM_TEXT_COLOR, { 0, 0, 0, 255 } },
	{ B_MENU_SELECTED_BORDER_COLOR, { 96, 96, 96, 255 } },
	{ B_PANEL_TEXT_COLOR, { 0, 0, 0, 255 } },
	{ B_DOCUMENT_BACKGROUND_COLOR, { 255, 255, 255, 255 } },
	{ B_DOCUMENT_TEXT_COLOR, { 0, 0, 0, 255 } },
	{ B_CONTROL_BACKGROUND_COLOR, { 245, 245, 245, 255 } },
	{ B_CONTROL_TEXT_COLOR, { 0, 0, 0, 255 } },
	{ B_CONTROL_BORDER_COLOR, { 152, 152, 152, 255 } },
	{ B_CONTROL_HIGHLIGHT_COLOR, { 102, 152, 203, 255 } },
	{ B_NAVIGATION_PULSE_COLOR, { 0, 0, 0, 255 } },
	{ B_SHINE_COLOR, { 255, 255, 255, 255 } },
	{ B_SHADOW_COLOR, { 0, 0, 0, 255 } },
	{ B_TOOLTIP_BACKGROUND_COLOR, { 255, 255, 221, 255 } },
	{ B_TOOLTIP_TEXT_COLOR, { 0, 0, 0, 255 } },
	{ B_WINDOW_TEXT_COLOR, { 0, 0, 0, 255 } },
	{ B_WINDOW_INACTIVE_TAB_COLOR, { 232, 232, 232, 255 } },
	{ B_WINDOW_INACTIVE_TEXT_COLOR, { 80, 80, 80, 255 } },
};

uint8 TintChannel(uint8 value, float tint)
{
	// Below 1 the channel covers part of its distance to 255, otherwise it is scaled toward 0. For
	// 216, a tint of 0.590 gives 216 + 39 * 0.41 = 231.99, so 232; 1.147 gives 216 * 0.853 =
	// 184.2, so 184.
	float result = tint < 1.0f ? value + (255 - value) * (1.0f - tint) : value * (2.0f - tint);
	// Tints outside 0 to 2 overshoot, and converting an out-of-range float to uint8 is undefined,
	// hence the clamp before the cast.
	return uint8(fminf(255.0f, fmaxf(0.0f, roundf(result))));
}

} // namespace

rgb_color ui_color(color_which which)
{
	for (const UiColor& entry : kUiColors) {
		if (entry.which == which)
			return entry.color;
	}
	// A role missing from the table gets opaque black, which a caller cannot tell from a listed
	// black.
	return { 0, 0, 0, 255 };
}

rgb_color tint_color(rgb_color color, float tint)
{
	return { TintChannel(color.red, tint), TintChannel(color.green, tint),
		TintChannel(color.blue, tint), color.alpha };
}
