// The quoting loop: a path of every byte but NUL (255 bytes), with a
// backslash inserted before each character a shell treats specially, one
// Insert call each. Baseline: the same loop on std::string.
#include <String.h>

#include <benchmark/benchmark.h>

#include <string.h>

#include <string>

namespace {

const char kSpecial[] = "\\'\"$`!*?[]{}()<>|&;# \t\n~";

// What the loop tests each byte with; a table, so the figure is about the
// string and not about strchr.
struct Special {
	bool bytes[256] = {};
	Special()
	{
		for (const char* c = kSpecial; *c != '\0'; c++)
			bytes[uint8(*c)] = true;
	}
	bool operator()(char c) const { return bytes[uint8(c)]; }
} const kIsSpecial;

std::string AllBytes()
{
	std::string bytes;
	for (int c = 1; c < 256; c++)
		bytes += char(c);
	return bytes;
}

void BM_BStringQuoteLoop(benchmark::State& state)
{
	const std::string source = AllBytes();
	for (auto _ : state) {
		BString string(source.c_str());
		for (int32 i = string.Length() - 1; i >= 0; i--) {
			if (kIsSpecial(string.ByteAt(i)))
				string.Insert('\\', 1, i);
		}
		benchmark::DoNotOptimize(string.String());
	}
}
BENCHMARK(BM_BStringQuoteLoop);

void BM_StdStringQuoteLoop(benchmark::State& state)
{
	const std::string source = AllBytes();
	for (auto _ : state) {
		std::string string(source);
		for (int i = int(string.size()) - 1; i >= 0; i--) {
			if (kIsSpecial(string[size_t(i)]))
				string.insert(size_t(i), 1, '\\');
		}
		benchmark::DoNotOptimize(string.data());
	}
}
BENCHMARK(BM_StdStringQuoteLoop);

void BM_BStringCharacterEscape(benchmark::State& state)
{
	const std::string source = AllBytes();
	for (auto _ : state) {
		BString string(source.c_str());
		string.CharacterEscape(kSpecial, '\\');
		benchmark::DoNotOptimize(string.String());
	}
}
BENCHMARK(BM_BStringCharacterEscape);

} // namespace

BENCHMARK_MAIN();
