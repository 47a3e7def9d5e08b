/*
 * Gives the benchmark programs their environment in two steps that run in this order: the first
 * starts the display and names the settings folder, the second fills that folder with template
 * directories and one settings record.
 */
#include "ProductBenchSetUp.h"

#include "ScratchHome.h"
#include "SettingsRecord.h"
#include "Xvfb.h"

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace bench {

std::string StartProductBench()
{
	std::string error;
	if (!testlib::StartXvfb(&error)) {
		fprintf(stderr, "%s\n", error.c_str());
		return "";
	}
	std::string settings_folder = testlib::MakeScratchDir("settings");
	setenv("XDG_CONFIG_HOME", settings_folder.c_str(), 1);
	return settings_folder;
}

void StoreProductSettings(const std::string& settings_folder,
	const std::vector<std::string>& templates, BPoint winloc)
{
	const std::string product = settings_folder + "/Quorvex/Nookwrangler";
	// Creating a template also creates the product folder above it, which the ofstream below
	// needs, since it makes no directories itself.
	for (const std::string& name : templates)
		std::filesystem::create_directories(product + "/Templates/" + name);
	std::ofstream(product + "/settings", std::ios::binary)
		<< FlattenedSettings(winloc, true, 3, false, true, false);
}

} // namespace bench
