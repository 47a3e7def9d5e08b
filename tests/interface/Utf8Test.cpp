// What the driver hands cairo: well-formed UTF-8 passes as it is, anything
// else shows U+FFFD for each maximal ill-formed part; and through the kit,
// measuring bad bytes neither fails nor spoils the font for later text.
#include "interface/x11/Utf8.h"

#include <gtest/gtest.h>

#include <Font.h>

#include <string>

namespace {

using be::interface::x11::ValidUtf8;

#define FFFD "\xef\xbf\xbd"

TEST(DriverText, IllFormedBytesBecomeReplacementCharacters)
{
	struct Case {
		const char* text;
		const char* shown;
	} cases[] = {
		{"", ""},
		{"plain ASCII", "plain ASCII"},
		{"\xc3\xbc" "ber \xe2\x82\xac \xf0\x9f\x98\x80", "\xc3\xbc" "ber \xe2\x82\xac \xf0\x9f\x98\x80"},
		{"a\xff" "b", "a" FFFD "b"},
		{"\xfe\xff", FFFD FFFD},
		{"latin-1 caf\xe9", "latin-1 caf" FFFD},
		{"cut \xe2\x82", "cut " FFFD},               // a sequence cut short: one
		{"\xe2\x82" "x", FFFD "x"},
		{"\x80", FFFD},                              // a lone continuation byte
		{"\xc0\xaf", FFFD FFFD},                     // overlong '/'
		{"\xed\xa0\x80", FFFD FFFD FFFD},            // a surrogate
		{"\xf4\x90\x80\x80", FFFD FFFD FFFD FFFD},   // past U+10FFFF
	};
	for (const Case& c : cases) {
		std::string storage;
		const char* shown = ValidUtf8(c.text, &storage);
		EXPECT_EQ(std::string(shown), c.shown) << c.text;
		if (std::string(c.text) == c.shown) {
			EXPECT_EQ(shown, c.text) << "well-formed text is not copied";
		}
	}
}

TEST(DriverText, BadBytesMeasureAsReplacementsAndSpoilNothing)
{
	float before = be_plain_font->StringWidth("HELLO");
	ASSERT_GT(before, 0);
	float bad = be_plain_font->StringWidth("a\xff" "b");
	EXPECT_EQ(bad, be_plain_font->StringWidth("a" FFFD "b"));
	EXPECT_GT(bad, be_plain_font->StringWidth("ab"));
	EXPECT_EQ(be_plain_font->StringWidth("HELLO"), before) << "the font still measures";
}

} // namespace
