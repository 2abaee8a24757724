// The windowed loop on the desktop: the frame driver on the SDL backend,
// turned by the program, sleeping on the event queue for as long as each
// turn allows.
#include "runtime/loop/windowed_loop.h"

namespace rt {

int runWindowed(World& world, const WindowedLoopOptions& o) {
  std::unique_ptr<FrameDriver> driver =
      FrameDriver::start(world, o, [&] { return openSdlBackend(world, o.window); });
  if (!driver) return 1;
  driver->run();
  if (o.ended) o.ended();
  return 0;
}

}  // namespace rt
