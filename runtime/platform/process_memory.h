// How much memory this process holds, for soak runs and benchmarks that
// watch it over a long session.
#pragma once

#include <cstdint>

namespace rt {

// The resident set (pages in RAM) in KiB, or -1 where the system does not
// tell (no /proc).
int64_t residentMemoryKb();

}  // namespace rt
