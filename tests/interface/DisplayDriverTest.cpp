// The display driver, and the Xlib, cairo and font libraries behind it,
// come into a program only when something needs the display: a command
// that never draws maps none of them.
#include <gtest/gtest.h>

#include <Font.h>

#include <stdlib.h>

#include <fstream>
#include <string>

namespace {

bool Mapped(const std::string& library)
{
	std::ifstream maps("/proc/self/maps");
	std::string line;
	while (std::getline(maps, line)) {
		if (line.find("/" + library) != std::string::npos)
			return true;
	}
	return false;
}

} // namespace

TEST(DisplayDriver, IsLoadedWhenTheDisplayIsFirstNeeded)
{
	unsetenv("DISPLAY");
	for (const char* library : { "libbe_x11.so", "libX11.so", "libcairo.so", "libfreetype.so" })
		EXPECT_FALSE(Mapped(library)) << library << " mapped before any use";

	// Measuring text needs the fonts, which the driver has.
	EXPECT_GT(be_plain_font->StringWidth("Drop Folders here"), 0);
	for (const char* library : { "libbe_x11.so", "libcairo.so", "libfreetype.so" })
		EXPECT_TRUE(Mapped(library)) << library << " not mapped after measuring text";
}
