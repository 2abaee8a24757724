// Every benchmark sums up its per-iteration times the same way: the median,
// the 99th and 99.9th percentiles and the slowest, as counters named by the
// figure and the unit (median_us, p99_us, p999_us, max_us; or _ms). The
// worst frames are what a player notices, so the tail is always reported.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bench {

// The value at quantile q (0..1) of sorted values, by nearest rank.
inline double quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0;
  size_t i = size_t(q * double(sorted.size()));
  return sorted[std::min(sorted.size() - 1, i)];
}

// `unit` is "us" or "ms": the unit the values are in.
inline void reportTimes(benchmark::State& state, std::vector<double> values,
                        const std::string& unit) {
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  state.counters["median_" + unit] = quantile(values, 0.5);
  state.counters["p99_" + unit] = quantile(values, 0.99);
  state.counters["p999_" + unit] = quantile(values, 0.999);
  state.counters["max_" + unit] = values.back();
  state.counters["samples"] = double(values.size());
}

}  // namespace bench
