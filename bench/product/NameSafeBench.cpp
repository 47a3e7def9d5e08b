// NameSafe on the longest name a folder can have, made of nothing but the
// bytes that need a backslash: the worst case of a quoting. Target: 1 µs.
#include "Nookwrangler.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_NameSafeWorstName(benchmark::State& state)
{
	std::string name(255, '\0');
	for (size_t i = 0; i < name.size(); i++)
		name[i] = "\\\"$`"[i % 4];
	for (auto _ : state) {
		BString text(name.c_str());
		Nookwrangler::NameSafe(&text);
		benchmark::DoNotOptimize(text.String());
	}
	state.counters["target_ns"] = 1000;
}
BENCHMARK(BM_NameSafeWorstName);

// The baseline: copying the same name into a BString, which every quoting
// pays as well.
void BM_CopyNameOnly(benchmark::State& state)
{
	std::string name(255, '$');
	for (auto _ : state) {
		BString text(name.c_str());
		benchmark::DoNotOptimize(text.String());
	}
}
BENCHMARK(BM_CopyNameOnly);

} // namespace

BENCHMARK_MAIN();
