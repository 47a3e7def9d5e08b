// Flatten + Unflatten of the settings message (a point and five small
// fields), against the 1 us per round trip the settings path may take.
#include <Message.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr double kTargetNanoseconds = 1000;

BMessage settings_message()
{
	BMessage message('sett');
	message.AddPoint("winloc", BPoint(200, 200));
	message.AddBool("do_move", true);
	message.AddInt8("do_open", 3);
	message.AddBool("do_clobber", false);
	message.AddBool("do_keep_position", true);
	message.AddBool("do_clean_up", false);
	return message;
}

void FlattenUnflattenSettings(benchmark::State& state)
{
	BMessage original = settings_message();
	std::vector<char> buffer(size_t(original.FlattenedSize()));
	for (auto _ : state) {
		ssize_t size = original.FlattenedSize();
		original.Flatten(buffer.data(), size);
		BMessage copy;
		copy.Unflatten(buffer.data());
		benchmark::DoNotOptimize(copy.what);
	}
	state.counters["target_ns"] = kTargetNanoseconds;
}

BENCHMARK(FlattenUnflattenSettings)
	->Repetitions(9)
	->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
