// Runs the game as the command line asks: offscreen capture, headless
// frames, or the windowed main loop.
#pragma once

#include "app/options.h"

namespace app {

// Frames a headless run without --frames goes on for: the demo never quits
// by itself, and a headless run must end.
inline constexpr int64_t kDefaultHeadlessFrames = 600;

// The process exit code.
int runApp(const AppOptions& options);

}  // namespace app
