// Reachability in the browser: a page sees no network interfaces, only what
// the browser believes (navigator.onLine). Outside a browser (node) there is
// no such belief, and the answer is false, as for interfaces that cannot be
// read.
#include <emscripten.h>

#include "runtime/platform/Reachability.h"

namespace rt {

namespace {

// clang-format off
EM_JS(int, browserOnLine, (), {
  return (typeof navigator !== 'undefined' && navigator.onLine === true) ? 1 : 0;
});
// clang-format on

}  // namespace

bool Reachability::probeInterfaces() { return browserOnLine() != 0; }

}  // namespace rt
