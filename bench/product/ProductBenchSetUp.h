// The start every product benchmark makes: the private display, and the
// application's settings in a scratch folder of their own, which the
// programs started afterwards find through XDG_CONFIG_HOME.
#ifndef PRODUCT_BENCH_SET_UP_H
#define PRODUCT_BENCH_SET_UP_H

#include <Point.h>

#include <string>
#include <vector>

namespace bench {

// The settings folder; empty, with the reason on standard error, when the
// display does not start.
std::string StartProductBench();

// A Templates folder holding these (empty) templates, and a settings
// record as the window leaves it, with the window at winloc, so that
// start-up reads one.
void StoreProductSettings(const std::string& settings_folder,
	const std::vector<std::string>& templates, BPoint winloc);

} // namespace bench

#endif // PRODUCT_BENCH_SET_UP_H
