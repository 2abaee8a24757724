// The windowed loop in the browser: a page may not loop (nothing would be
// drawn and no event would arrive), so the browser calls one turn of the
// loop per display frame and the turn returns to it. The waits the desktop
// loop would sleep are the time between those calls.
//
// runWindowed does not return here: emscripten_set_main_loop ends main with
// a JavaScript exception, so the World and everything else its callers keep
// in their frames stay where they are. Their memory does not stay reserved,
// though: on the way out each call that can throw puts the stack pointer
// back, and every later call from the page (the loop's turns, SDL's input
// and audio callbacks) would build its frame on top of theirs. So once main
// has ended, before the page can call anything, the stack pointer is moved
// back below them for good.
#include <emscripten.h>
#include <emscripten/stack.h>

#include <cstdint>

#include "runtime/loop/windowed_loop.h"

namespace rt {

namespace {

// clang-format off
EM_JS(void, keepStackPointerAt, (uintptr_t sp), {
  addOnPostRun(function() { stackRestore(sp); });
});
// clang-format on

void turnOnce(void* arg) {
  auto* loop = static_cast<WindowedLoop*>(arg);
  int waitMs = 0;
  if (!loop->turn(&waitMs)) {
    emscripten_cancel_main_loop();
    delete loop;
    return;
  }
  loop->idleStep();
}

}  // namespace

int runWindowed(World& world, const WindowedLoopOptions& given) {
  // The renderer's warm-up draws into the frame it expects the next one to
  // paint over; a page shows whatever a turn drew, so it is left out here.
  WindowedLoopOptions o = given;
  o.warmUpRenderer = false;
  std::unique_ptr<WindowedLoop> loop = WindowedLoop::open(world, o);
  if (!loop) return 1;
  // A little below this frame too, for what is still on it.
  keepStackPointerAt(emscripten_stack_get_current() - 256);
  emscripten_set_main_loop_arg(turnOnce, loop.release(), 0, 1);
  return 0;  // not reached
}

}  // namespace rt
