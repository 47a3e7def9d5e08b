// What libbe exports. Each image carries a C++ runtime of its own, so a
// standard-library type in an exported signature (or a template instance
// of the runtime exported with it) is a type crossing from one image to
// another: none may be there. Read from libbe's dynamic symbol table.
#include <OS.h>

#include <gtest/gtest.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

std::string LibbePath()
{
	Dl_info info = {};
	if (dladdr(reinterpret_cast<void*>(&find_thread), &info) == 0 || info.dli_fname == nullptr)
		return "";
	return info.dli_fname;
}

// The demangled names of the symbols the library defines and exports.
std::vector<std::string> ExportedSymbols(const std::string& path)
{
	std::vector<std::string> names;
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	struct stat st;
	if (fd < 0 || fstat(fd, &st) != 0)
		return names;
	void* mapped = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
	close(fd);
	if (mapped == MAP_FAILED)
		return names;
	const uint8_t* base = static_cast<const uint8_t*>(mapped);
	const auto* header = reinterpret_cast<const Elf64_Ehdr*>(base);
	const auto* sections = reinterpret_cast<const Elf64_Shdr*>(base + header->e_shoff);
	for (int i = 0; i < header->e_shnum; i++) {
		if (sections[i].sh_type != SHT_DYNSYM)
			continue;
		const char* strings = reinterpret_cast<const char*>(base + sections[sections[i].sh_link].sh_offset);
		const auto* symbols = reinterpret_cast<const Elf64_Sym*>(base + sections[i].sh_offset);
		size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
		for (size_t j = 1; j < count; j++) {
			const Elf64_Sym& symbol = symbols[j];
			int binding = ELF64_ST_BIND(symbol.st_info);
			if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)
				|| ELF64_ST_VISIBILITY(symbol.st_other) != STV_DEFAULT) {
				continue;
			}
			const char* name = strings + symbol.st_name;
			int status = 0;
			char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
			names.push_back(status == 0 ? demangled : name);
			free(demangled);
		}
	}
	munmap(mapped, size_t(st.st_size));
	return names;
}

} // namespace

TEST(LibbeExports, NoStandardLibraryTypeCrossesIntoOtherImages)
{
	std::string path = LibbePath();
	ASSERT_NE(path, "") << "libbe was not found among the loaded images";
	std::vector<std::string> names = ExportedSymbols(path);
	ASSERT_GT(names.size(), 500u) << "the dynamic symbols of " << path << " were not read";
	bool exportsTheApi = false;
	std::string crossing;
	for (const std::string& name : names) {
		exportsTheApi |= name == "BMessage::Unflatten(char const*)";
		if (name.find("std::") != std::string::npos)
			crossing += "\n  " + name;
	}
	EXPECT_TRUE(exportsTheApi) << "the public API went missing with the hidden symbols";
	EXPECT_EQ(crossing, "") << "exported with a standard-library type:";
}
