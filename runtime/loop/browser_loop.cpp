// The windowed loop in the browser: a page may not loop (nothing would be
// drawn and no event would arrive), so the browser calls one turn of the
// loop per display frame and the turn returns to it. The waits the desktop
// loop would sleep are the time between those calls.
//
// runWindowed does not return here: emscripten_set_main_loop ends main with
// a JavaScript exception, so the World and everything else the caller keeps
// in its frame stay where they are. Their memory does not stay reserved,
// though: on the way out each call that can throw restores the stack
// pointer, and the browser's calls would start their frames on top of the
// caller's. So each turn runs with the stack pointer where runWindowed had
// it, below everything the caller keeps.
#include <emscripten.h>
#include <emscripten/stack.h>

#include <cstdint>

#include "runtime/loop/windowed_loop.h"

namespace rt {

namespace {

struct BrowserLoop {
  std::unique_ptr<WindowedLoop> loop;
  uintptr_t stackTop = 0;  // the stack pointer inside runWindowed
};

// Calls fn(arg) (fn: a void(void*) function) with the stack pointer at sp,
// then puts it back.
// clang-format off
EM_JS(void, callWithStackAt, (uintptr_t sp, uintptr_t fn, void* arg), {
  var saved = stackSave();
  stackRestore(sp);
  try {
    getWasmTableEntry(fn)(arg);
  } finally {
    stackRestore(saved);
  }
});
// clang-format on

void turnBelowCaller(void* arg) {
  auto* b = static_cast<BrowserLoop*>(arg);
  int waitMs = 0;
  if (!b->loop->turn(&waitMs)) {
    emscripten_cancel_main_loop();
    b->loop.reset();
  }
}

void turnOnce(void* arg) {
  auto* b = static_cast<BrowserLoop*>(arg);
  if (b->loop)
    callWithStackAt(b->stackTop, reinterpret_cast<uintptr_t>(&turnBelowCaller), b);
}

}  // namespace

int runWindowed(World& world, const WindowedLoopOptions& o) {
  std::unique_ptr<WindowedLoop> loop = WindowedLoop::open(world, o);
  if (!loop) return 1;
  auto* b = new BrowserLoop{std::move(loop), 0};
  // A little below the current frame, for what this function still has on it.
  b->stackTop = emscripten_stack_get_current() - 256;
  emscripten_set_main_loop_arg(turnOnce, b, 0, 1);
  return 0;  // not reached
}

}  // namespace rt
