// BFont and the system fonts. Measuring goes through the backend's font
// machinery, which needs no display.
#include <Font.h>

#include "interface/FontDescription.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>

namespace {

// Keeps a font as a plain value of family, style, size and a few drawing attributes, and hands
// measuring to the backend. StringWidth and GetHeight first turn the BFont into a FontDescription,
// for which font_description fills in only family, size and bold. SetFamilyAndStyle and SetFace
// each rewrite both the style name and the face, so that the two agree on bold. The be_plain_font,
// be_bold_font and be_fixed_font pointers lead into one shared set of fonts.
const char* const kSansFamily = "DejaVu Sans";
const char* const kMonoFamily = "DejaVu Sans Mono";

// Matches anywhere in the name and in any case, so "Bold Oblique" and "SemiBold" both count as
// bold.
bool style_is_bold(const char* style)
{
	return strcasestr(style, "bold") != nullptr;
}

BFont make_font(const char* family, const char* style, float size)
{
	BFont font;
	font.SetFamilyAndStyle(family, style);
	font.SetSize(size);
	return font;
}

// Made on first use, so that no other static's constructor sees them
// half-built.
struct SystemFonts {
	BFont plain = make_font(kSansFamily, "Book", 10);
	BFont bold = make_font(kSansFamily, "Bold", 10);
	BFont fixed = make_font(kMonoFamily, "Book", 12);
};

const SystemFonts& system_fonts()
{
	// Allocated and never deleted, so the three font pointers stay good while other statics are
	// destroyed at exit.
	static SystemFonts* fonts = new SystemFonts;
	return *fonts;
}

void copy_name(char* target, const char* source)
{
	// strncpy writes no terminator when the source fills the whole length, hence the next line.
	// The target needs B_FONT_FAMILY_LENGTH + 1 bytes, also when it holds a style.
	strncpy(target, source, B_FONT_FAMILY_LENGTH);
	target[B_FONT_FAMILY_LENGTH] = '\0';
}

} // namespace

const BFont* be_plain_font = &system_fonts().plain;
const BFont* be_bold_font = &system_fonts().bold;
const BFont* be_fixed_font = &system_fonts().fixed;

namespace be::interface {

FontDescription font_description(const BFont& font)
{
	FontDescription spec;
	font_family family;
	font_style style;
	font.GetFamilyAndStyle(&family, &style);
	spec.family = family;
	spec.size = font.Size();
	spec.bold = (font.Face() & B_BOLD_FACE) != 0 || style_is_bold(style);
	return spec;
}

} // namespace be::interface

// The values of be_plain_font.
BFont::BFont()
	:
	fSize(10),
	fShear(90),
	fRotation(0),
	fSpacing(B_CHAR_SPACING),
	fFace(B_REGULAR_FACE),
	fFlags(0)
{
	copy_name(fFamily, kSansFamily);
	copy_name(fStyle, "Book");
}

BFont::BFont(const BFont& font) = default;

BFont::BFont(const BFont* font)
	:
	BFont()
{
	// A null pointer leaves the defaults set by the delegated constructor.
	if (font != nullptr)
		*this = *font;
}

BFont& BFont::operator=(const BFont& font) = default;

bool BFont::operator==(const BFont& font) const
{
	return strcmp(fFamily, font.fFamily) == 0 && strcmp(fStyle, font.fStyle) == 0
		&& fSize == font.fSize && fShear == font.fShear && fRotation == font.fRotation
		&& fSpacing == font.fSpacing && fFace == font.fFace && fFlags == font.fFlags;
}

bool BFont::operator!=(const BFont& font) const
{
	return !(*this == font);
}

status_t BFont::SetFamilyAndStyle(const font_family family, const font_style style)
{
	if (family != nullptr)
		copy_name(fFamily, family);
	if (style != nullptr) {
		copy_name(fStyle, style);
		// The whole face is replaced, not just the bold bit: "Bold Oblique" gives B_BOLD_FACE
		// alone.
		fFace = style_is_bold(style) ? B_BOLD_FACE : B_REGULAR_FACE;
	}
	return B_OK;
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	if (family != nullptr)
		copy_name(*family, fFamily);
	if (style != nullptr)
		copy_name(*style, fStyle);
}

void BFont::SetSize(float size)
{
	// A size of zero or less is ignored and the old one stays.
	fSize = size > 0 ? size : fSize;
}

float BFont::Size() const { return fSize; }
void BFont::SetShear(float shear) { fShear = shear; }
float BFont::Shear() const { return fShear; }
void BFont::SetRotation(float rotation) { fRotation = rotation; }
float BFont::Rotation() const { return fRotation; }
void BFont::SetSpacing(uint8 spacing) { fSpacing = spacing; }
uint8 BFont::Spacing() const { return fSpacing; }
void BFont::SetFlags(uint32 flags) { fFlags = flags; }
uint32 BFont::Flags() const { return fFlags; }
uint16 BFont::Face() const { return fFace; }

void BFont::SetFace(uint16 face)
{
	fFace = face;
	// The style name is rebuilt from the bold bit alone, so an earlier "Oblique" becomes "Book";
	// other bits survive only in fFace.
	copy_name(fStyle, (face & B_BOLD_FACE) != 0 ? "Bold" : "Book");
}

float BFont::StringWidth(const char* string) const
{
	if (string == nullptr)
		return 0;
	return be::interface::MeasureString(be::interface::font_description(*this), string);
}

float BFont::StringWidth(const char* string, int32 length) const
{
	if (string == nullptr || length <= 0)
		return 0;
	// The length counts bytes and need not reach a terminator: "Hello" with length 3 measures
	// "Hel". The copy supplies the terminator the other overload relies on.
	return StringWidth(std::string(string, strnlen(string, size_t(length))).c_str());
}

void BFont::GetHeight(font_height* height) const
{
	if (height == nullptr)
		return;
	be::interface::FontMetrics metrics = be::interface::MeasureFont(be::interface::font_description(*this));
	height->ascent = metrics.ascent;
	height->descent = metrics.descent;
	height->leading = metrics.leading;
}

void BFont::PrintToStream() const
{
	printf("BFont { \"%s\" \"%s\" %.1f }\n", fFamily, fStyle, fSize);
}
