// The windowed loop on the desktop: the program turns it, sleeping on the
// event queue for as long as each turn allows.
#include <SDL2/SDL.h>

#include "runtime/loop/windowed_loop.h"

namespace rt {

int runWindowed(World& world, const WindowedLoopOptions& o) {
  std::unique_ptr<WindowedLoop> loop = WindowedLoop::open(world, o);
  if (!loop) return 1;
  int waitMs = 0;
  while (loop->turn(&waitMs))
    if (waitMs > 0) SDL_WaitEventTimeout(nullptr, waitMs);
  return 0;
}

}  // namespace rt
