#include "interface/x11/Fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <tuple>

namespace be::interface::x11 {

namespace {

std::mutex sFontLock;

cairo_font_face_t* MatchFace(const std::string& family, bool bold)
{
	FcPattern* pattern = FcPatternCreate();
	FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
	// The family asked for, then any sans-serif face the system has.
	FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
	FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
	FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result;
	FcPattern* match = FcFontMatch(nullptr, pattern, &result);
	FcPatternDestroy(pattern);
	if (match == nullptr)
		return cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL,
			bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
	cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
	FcPatternDestroy(match);
	return face;
}

cairo_font_face_t* Face(const std::string& family, bool bold)
{
	static std::map<std::pair<std::string, bool>, cairo_font_face_t*> faces;
	auto key = std::make_pair(family, bold);
	auto found = faces.find(key);
	if (found != faces.end())
		return found->second;
	return faces[key] = MatchFace(family, bold);
}

cairo_scaled_font_t* MakeScaledFont(cairo_font_face_t* face, float size)
{
	cairo_matrix_t fontMatrix, identity;
	cairo_matrix_init_scale(&fontMatrix, size, size);
	cairo_matrix_init_identity(&identity);
	cairo_font_options_t* options = cairo_font_options_create();
	// Whole-pixel advances, so that measuring and drawing agree exactly.
	cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
	cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
	cairo_scaled_font_t* font = cairo_scaled_font_create(face, &fontMatrix, &identity, options);
	cairo_font_options_destroy(options);
	return font;
}

} // namespace

cairo_scaled_font_t* ScaledFont(const FontSpec& font)
{
	static std::map<std::tuple<std::string, bool, float>, cairo_scaled_font_t*> fonts;
	std::lock_guard<std::mutex> lock(sFontLock);
	auto key = std::make_tuple(font.family, font.bold, font.size);
	auto found = fonts.find(key);
	if (found != fonts.end())
		return found->second;
	return fonts[key] = MakeScaledFont(Face(font.family, font.bold), font.size);
}

} // namespace be::interface::x11

namespace be::interface {

float MeasureString(const FontSpec& font, const char* utf8)
{
	cairo_text_extents_t extents;
	cairo_scaled_font_text_extents(x11::ScaledFont(font), utf8, &extents);
	return float(extents.x_advance);
}

FontMetrics MeasureFont(const FontSpec& font)
{
	cairo_font_extents_t extents;
	cairo_scaled_font_extents(x11::ScaledFont(font), &extents);
	FontMetrics metrics;
	metrics.ascent = float(extents.ascent);
	metrics.descent = float(extents.descent);
	metrics.leading = float(extents.height - extents.ascent - extents.descent);
	if (metrics.leading < 0)
		metrics.leading = 0;
	return metrics;
}

} // namespace be::interface
