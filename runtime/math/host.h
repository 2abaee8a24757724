// What the machine the game runs on can do, for the few places where the
// runtime works differently on it. The browser build has no threads (that
// would need shared memory, which a page gets only with cross-origin
// isolation), and WebGL refuses to block on a fence.
#pragma once

#include <cstdint>

namespace rt::host {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreads = false;
#else
inline constexpr bool kThreads = true;
#endif

#if defined(__EMSCRIPTEN__)
inline constexpr uint64_t kMaxFenceWaitNanos = 0;
#else
inline constexpr uint64_t kMaxFenceWaitNanos = 1'000'000'000;  // a second
#endif

}  // namespace rt::host
