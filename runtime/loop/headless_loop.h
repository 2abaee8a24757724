// The headless backend of the frame driver: the same game frames without a
// window or GL, as fast as the CPU allows (tests, soak runs, benchmarks), and
// the offscreen capture that renders the last of them into a PNG with no
// display at all.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace rt {

class World;

struct HeadlessLoopOptions {
  int64_t frames = 0;  // frames to run; 0: until the game calls World::quit()
  // Asked before each frame: the loop ends after a frame that began with it
  // true (start-up measurements). Empty: never.
  std::function<bool(const World&)> lastFrameIf;
};

// Runs the frames; returns the number run.
int64_t runHeadless(World& world, const HeadlessLoopOptions& options);

struct CaptureOptions {
  std::string path;    // the PNG to write
  int64_t frames = 1;  // game frames to run before the capture (0: the scene as built)
  int width = 1080;    // pixels
  int height = 1920;
};

// Renders frame `frames` offscreen (SDL's offscreen video driver and the
// system's EGL; Mesa's software rasteriser without a GPU) and writes it as a
// PNG. The screen has the capture's size from the first frame on, so the
// interface lays out as it will be drawn. 0 on success; 1 with the reason in
// the World's log when no GL context can be made or the file cannot be written.
int runCapture(World& world, const CaptureOptions& options);

}  // namespace rt
