#include "interface/x11/Fonts.h"

#include "interface/x11/Utf8.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <unistd.h>

#include <map>
#include <mutex>
#include <string_view>
#include <tuple>

namespace be::interface::x11 {

namespace {

std::mutex sFontLock;

// The system fonts' families, where distributions install them. Opening
// these directly spares a program fontconfig's start-up (parsing its whole
// configuration and mapping every cache), which costs more than all the rest
// of bringing up a window; any other family, or a system without the files,
// goes through fontconfig.
struct KnownFamily {
	std::string_view family;
	const char* regular;
	const char* bold;
};

constexpr KnownFamily kKnownFamilies[] = {
	{ "DejaVu Sans", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf" },
	{ "DejaVu Sans Mono", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf" },
};

constexpr const char* kKnownFolders[] = {
	"/usr/share/fonts/truetype/dejavu/",
	"/usr/share/fonts/dejavu/",
	"/usr/share/fonts/TTF/",
};

constexpr float kUnhintedBelow = 7.5f;

struct Face {
	cairo_font_face_t* face = nullptr;
	bool direct = false;   // opened from its file, without fontconfig
};

std::string KnownFile(const std::string& family, bool bold)
{
	for (const KnownFamily& known : kKnownFamilies) {
		if (known.family != family)
			continue;
		for (const char* folder : kKnownFolders) {
			std::string path = std::string(folder) + (bold ? known.bold : known.regular);
			if (access(path.c_str(), R_OK) == 0)
				return path;
		}
	}
	return std::string();
}

// Faces live as long as the process, so the library and faces are never
// freed.
cairo_font_face_t* OpenFile(const std::string& path)
{
	static FT_Library library = nullptr;
	if (library == nullptr && FT_Init_FreeType(&library) != 0) {
		library = nullptr;
		return nullptr;
	}
	FT_Face face;
	if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
		return nullptr;
	return cairo_ft_font_face_create_for_ft_face(face, 0);
}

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

Face FindFace(const std::string& family, bool bold)
{
	std::string path = KnownFile(family, bold);
	if (!path.empty()) {
		if (cairo_font_face_t* face = OpenFile(path))
			return { face, true };
	}
	return { MatchFace(family, bold), false };
}

const Face& CachedFace(const std::string& family, bool bold)
{
	// Never destroyed, like the faces: the display's preparation thread may
	// still be making one while static objects go at exit.
	static auto& faces = *new std::map<std::pair<std::string, bool>, Face>;
	auto key = std::make_pair(family, bold);
	auto found = faces.find(key);
	if (found != faces.end())
		return found->second;
	return faces[key] = FindFace(family, bold);
}

cairo_scaled_font_t* MakeScaledFont(const Face& face, float size)
{
	cairo_matrix_t fontMatrix, identity;
	cairo_matrix_init_scale(&fontMatrix, size, size);
	cairo_matrix_init_identity(&identity);
	cairo_font_options_t* options = cairo_font_options_create();
	// Whole-pixel advances, so that measuring and drawing agree exactly.
	cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
	cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
	// Set here, a window's surface cannot change it when drawing; DejaVu's
	// instructions are poor below 7.5 pixels.
	if (face.direct) {
		cairo_font_options_set_hint_style(options,
			size < kUnhintedBelow ? CAIRO_HINT_STYLE_NONE : CAIRO_HINT_STYLE_FULL);
	}
	cairo_scaled_font_t* font = cairo_scaled_font_create(face.face, &fontMatrix, &identity,
		options);
	cairo_font_options_destroy(options);
	return font;
}

} // namespace

cairo_scaled_font_t* ScaledFont(const be_display_font& font)
{
	static auto& fonts = *new std::map<std::tuple<std::string, bool, float>, cairo_scaled_font_t*>;
	std::lock_guard<std::mutex> lock(sFontLock);
	std::string family = font.family != nullptr ? font.family : "";
	auto key = std::make_tuple(family, font.bold, font.size);
	auto found = fonts.find(key);
	if (found != fonts.end())
		return found->second;
	return fonts[key] = MakeScaledFont(CachedFace(family, font.bold), font.size);
}

void WarmFont(const be_display_font& font)
{
	char printable[0x7f - 0x20];
	for (int i = 0; i < int(sizeof(printable)) - 1; i++)
		printable[i] = char(0x21 + i);
	printable[sizeof(printable) - 1] = '\0';
	cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
	cairo_t* context = cairo_create(scratch);
	cairo_set_scaled_font(context, ScaledFont(font));
	cairo_move_to(context, 0, 0);
	cairo_show_text(context, printable);
	cairo_destroy(context);
	cairo_surface_destroy(scratch);
}

float MeasureString(const be_display_font& font, const char* text)
{
	std::string repaired;
	cairo_text_extents_t extents;
	cairo_scaled_font_text_extents(ScaledFont(font), ValidUtf8(text, &repaired), &extents);
	return float(extents.x_advance);
}

be_display_font_metrics MeasureFont(const be_display_font& font)
{
	cairo_font_extents_t extents;
	cairo_scaled_font_extents(ScaledFont(font), &extents);
	be_display_font_metrics metrics;
	metrics.ascent = float(extents.ascent);
	metrics.descent = float(extents.descent);
	metrics.leading = float(extents.height - extents.ascent - extents.descent);
	if (metrics.leading < 0)
		metrics.leading = 0;
	return metrics;
}

} // namespace be::interface::x11
