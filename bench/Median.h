// Median - the figure a benchmark reports for a set of timed runs.
//
// The middle run is steadier than the mean on a shared machine, where one
// run in a few meets another build or a slow page-in.
#ifndef BENCH_MEDIAN_H
#define BENCH_MEDIAN_H

#include <algorithm>
#include <vector>

namespace bench {

// The middle of the values (the upper middle one for an even count), or -1
// when there are none, so that a benchmark whose runs all failed reports a
// figure that cannot pass for a time.
inline double Median(std::vector<double> values)
{
	if (values.empty())
		return -1;
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

} // namespace bench

#endif
