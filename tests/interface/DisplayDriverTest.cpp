// The display driver, and the Xlib, cairo and font libraries behind it,
// come into a program only when something needs the display: a command
// that never draws maps none of them. What the driver module shows the
// dynamic linker is its entry point alone.
#include <gtest/gtest.h>

#include <FindDirectory.h>
#include <Font.h>
#include <Path.h>

#include <elf.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// The names the ELF file's dynamic symbol table defines (global or weak),
// or the reason it could not be read.
std::vector<std::string> ExportedSymbols(const std::string& path, std::string* error)
{
	std::ifstream file(path, std::ios::binary);
	std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	std::vector<std::string> names;
	if (image.size() < sizeof(Elf64_Ehdr) || image.compare(0, 4, ELFMAG) != 0
		|| image[EI_CLASS] != ELFCLASS64) {
		*error = "not a 64-bit ELF file: " + path;
		return names;
	}
	auto at = [&image](size_t offset) { return image.data() + offset; };
	const Elf64_Ehdr* header = reinterpret_cast<const Elf64_Ehdr*>(at(0));
	const Elf64_Shdr* sections = reinterpret_cast<const Elf64_Shdr*>(at(header->e_shoff));
	for (int i = 0; i < header->e_shnum; i++) {
		if (sections[i].sh_type != SHT_DYNSYM)
			continue;
		const Elf64_Sym* symbols = reinterpret_cast<const Elf64_Sym*>(at(sections[i].sh_offset));
		const char* strings = at(sections[sections[i].sh_link].sh_offset);
		size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
		for (size_t j = 0; j < count; j++) {
			int binding = ELF64_ST_BIND(symbols[j].st_info);
			if (symbols[j].st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK))
				names.push_back(strings + symbols[j].st_name);
		}
		return names;
	}
	*error = "no dynamic symbol table in " + path;
	return names;
}

} // namespace

TEST(DisplayDriver, ExportsItsEntryPointAlone)
{
	BPath driver;
	ASSERT_EQ(find_directory(B_BEOS_LIB_DIRECTORY, &driver), B_OK);
	ASSERT_EQ(driver.Append("libbe_x11.so"), B_OK);
	std::string error;
	std::vector<std::string> exported = ExportedSymbols(driver.Path(), &error);
	ASSERT_TRUE(error.empty()) << error;
	EXPECT_EQ(exported, std::vector<std::string>{"be_display_driver"});
}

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
